#pragma once

#include <QString>

namespace kestal::screenshots {

// Takes the window through every screen against the local stand-in services and saves a
// picture of each into `outputDir`. Throws TourError when a screen does not come.
void takeTour(const QString& outputDir);

} // namespace kestal::screenshots
