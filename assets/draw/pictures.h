#pragma once

#include "canvas.h"

// One entry point per family of pictures; each returns its files ready to be written. The
// window's pictures are drawn at `scale` 1 and 2; the topic icons come from the service at
// their one size, and the application icon has a file per size instead.
namespace kestal::draw {

Pictures backgroundPictures(int scale);
Pictures loaderPictures(int scale);
Pictures buttonPictures(int scale);
Pictures windowIconPictures(int scale);
Pictures topicIconPictures();
Pictures applicationIconPictures();
// The application icon at the sizes Windows shows (Explorer, the Start menu, the task bar).
std::vector<QImage> windowsIconSizes();

} // namespace kestal::draw
