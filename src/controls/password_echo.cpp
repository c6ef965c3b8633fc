/*
 * Gives a line edit a style of its own that replaces the password character and leaves other hints
 * to the proxied style.
 */
#include "controls/password_echo.h"

#include <QLineEdit>
#include <QProxyStyle>

namespace {

class StarEchoStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_LineEdit_PasswordCharacter)
            return '*';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

void echoPasswordAsStars(QLineEdit* field) {
    field->setEchoMode(QLineEdit::Password);
    auto* style = new StarEchoStyle;
    // setStyle takes no ownership; as the field's child, the style is deleted with it.
    style->setParent(field);
    field->setStyle(style);
}
