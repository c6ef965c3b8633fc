// The press effect of the image buttons: the picture moves one pixel right and down while
// a mouse button is held on it, and back on release, wherever the pointer is then.
#include "window/form1.h"

void TForm1::imgQuitterButtonMouseDown(const MouseEvent& e) {
    auto* image = static_cast<QWidget*>(e.Sender);
    image->move(image->x() + 1, image->y() + 1);
}

void TForm1::imgQuitterButtonMouseUp(const MouseEvent& e) {
    auto* image = static_cast<QWidget*>(e.Sender);
    image->move(image->x() - 1, image->y() - 1);
}
