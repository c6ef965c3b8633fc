#pragma once

#include <QString>

// What the window system under Qt's platform plugin `platformName` lets a program do with its
// own window. Qt offers no way to ask a plugin, so each answer names the plugins known to
// give it.

// Whether a program may read the pointer's place on the screen and move its own window
// there. Wayland does neither: the compositor moves the window instead.
bool pointerCanBePolled(const QString& platformName);

// Whether a program may make its own window translucent, as the fades do. Only the X11,
// Windows and macOS plugins of Qt implement it; on every other platform (Wayland, offscreen,
// the framebuffer ones) Qt ignores the request with a warning on the standard error, so there
// the window is shown at full opacity instead. One not listed merely shows the window without
// its fade, where one wrongly listed would print a warning at every step of it.
bool windowOpacityAdjustable(const QString& platformName);

// Sends what the program has asked of the window system so far now, rather than whenever
// the platform plugin next sends its requests: a step of a fade is due at its tick.
void sendWindowSystemRequests();

// Whether the window system keeps a stack of windows that a raise changes. Qt's plugins that
// draw into memory keep none and warn at every raise(); any other may have one, so it is
// asked: a raise that does nothing costs nothing.
bool windowsAreStacked(const QString& platformName);
