#pragma once

#include <QImage>
#include <QString>
#include <vector>

namespace kestal::draw {

// Writes `sizes` (square pictures of at most 256 pixels a side) as one Windows icon file, each
// kept as a PNG picture inside it, as Windows has read them since Vista. Throws when the file
// cannot be written.
void writeIconFile(const std::vector<QImage>& sizes, const QString& path);

} // namespace kestal::draw
