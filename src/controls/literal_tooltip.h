#pragma once

#include <QString>

class QEvent;
class QWidget;

// A tooltip shows its text exactly as written. Qt shows one that looks like markup as rich
// text: a title of the service's holding <img src="..."> would have the picture it names read
// from the disk (all of /dev/zero, until the memory ran out) and tags drawn as styles. Such a
// text goes to Qt escaped, inside markup of its own that keeps its spaces and line breaks;
// any other goes as it is, which Qt shows as plain text.
QString literalToolTip(const QString& text);

// For the controls' event(): shows the tooltip of `control` so when `event` asks for it; true
// when the event was a tooltip's.
bool showLiteralToolTip(QWidget* control, QEvent* event);
