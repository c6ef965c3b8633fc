#include "app/blank_text.h"

#include <algorithm>

bool isBlankText(const QString& text) {
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() <= 0x20; });
}
