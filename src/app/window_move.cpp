#include "app/window_move.h"

bool PointerCanBePolled(const QString& platformName) {
    return !platformName.startsWith(QLatin1String("wayland"));
}
