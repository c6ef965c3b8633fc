#include "controls/single_line_validator.h"

#include <algorithm>

namespace {

bool isLineBreak(QChar c) {
    return c == u'\r' || c == u'\n';
}

} // namespace

// The field takes the text as changed here, with the cursor where the same characters
// are; every text is acceptable once its line breaks are out.
QValidator::State SingleLineValidator::validate(QString& input, int& pos) const {
    const auto breaksBeforeCursor = std::count_if(
        input.cbegin(), input.cbegin() + qBound(0, pos, int(input.size())), isLineBreak);
    input.removeIf(isLineBreak);
    pos -= int(breaksBeforeCursor);
    return Acceptable;
}
