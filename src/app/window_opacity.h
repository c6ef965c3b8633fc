#pragma once

#include <QString>

// Whether the window system lets a program make its own window translucent, as the fades
// do. Only the X11, Windows and macOS plugins of Qt implement it; on every other platform
// (Wayland, offscreen, the framebuffer ones) Qt ignores the request with a warning on the
// standard error, so there the window is shown at full opacity instead.
bool windowOpacityAdjustable(const QString& platformName);
