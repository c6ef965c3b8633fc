#pragma once

class QLineEdit;

// The password field echoes one "*" per character, whatever the style would draw.
void echoPasswordAsStars(QLineEdit* field);
