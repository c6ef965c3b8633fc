#pragma once

#include <QMessageBox>
#include <QPixmap>

// The style's message box pictures are drawn for 100 % only: at 150 % a 32-pixel picture is
// stretched over 48 device pixels and blurred. The boxes' pictures are drawn here instead, at
// the size and scale the box asks for, so they are sharp at every scale.

// The picture of a box of that kind, 32 x 32 logical pixels at `ratio`; an empty one for
// NoIcon.
QPixmap dialogIcon(QMessageBox::Icon icon, qreal ratio);

// Gives `box` its kind's picture from dialogIcon, at the scale of the screen it shows on. Its
// kind (QMessageBox::icon) stays as it was set.
void drawIconSharp(QMessageBox& box);
