#include "app/window_move.h"

bool pointerCanBePolled(const QString& platformName) {
    return !platformName.startsWith(QLatin1String("wayland"));
}
