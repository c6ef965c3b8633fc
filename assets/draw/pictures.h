#pragma once

#include "canvas.h"

// One entry point per family of pictures; each returns its files ready to be written.
namespace kestal::draw {

Pictures backgroundPictures();
Pictures loaderPictures();
Pictures buttonPictures();
Pictures windowIconPictures();
Pictures topicIconPictures();

} // namespace kestal::draw
