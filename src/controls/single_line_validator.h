#pragma once

#include <QValidator>

// A single-line field holds no line break, whatever is typed, pasted or dropped into it:
// as browsers do for their single-line fields, line breaks (CR and LF) are taken out on
// the way in. An address or a password copied from a mail or a password manager often
// ends with one; kept, it would be sent inside the credentials and refuse the right ones.
class SingleLineValidator : public QValidator {
    Q_OBJECT
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override;
};
