#pragma once

#include <QString>

// Whether the window system lets a program read the pointer's place on the screen and move
// its own window there. Wayland does neither: the compositor moves the window instead.
bool pointerCanBePolled(const QString& platformName);
