#pragma once

#include <QRectF>

class QPainter;

namespace kestal::draw {

// The logo: a tilted red badge with a white "O", seen slightly from above so its darker
// side shows. Drawn inside `box`, keeping its own proportions (5 wide for 4 high).
void paintBadge(QPainter& painter, const QRectF& box);

} // namespace kestal::draw
