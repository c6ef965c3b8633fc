#pragma once

#include <QString>

// Whether the text holds only characters of code 32 or below (or nothing): what is left once
// they are trimmed from both ends is empty. It reads the text where it is, without a copy,
// as it is also asked of the password.
bool isBlankText(const QString& text);
