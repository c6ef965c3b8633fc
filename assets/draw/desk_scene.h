#pragma once

class QPainter;

namespace kestal::draw {

// The bottom-left corner of the background: a man in a red shirt at a white all-in-one
// computer, his hand on a mouse. The panel is painted over most of it afterwards, so only
// its left edge and the strip below the panel are seen.
void paintDeskScene(QPainter& painter);

} // namespace kestal::draw
