#pragma once

#include <QString>

// The text without the characters of code 32 or below at either end.
QString trimBlanks(const QString& text);
