#include "controls/accessible_control.h"

#include "controls/controls.h"
#include "controls/user_input_hold.h"

#include <QAccessibleWidget>

namespace {

class AccessibleControl : public QAccessibleWidget {
public:
    AccessibleControl(QWidget* control, ControlEvents& events, QAccessible::Role passiveRole)
        : QAccessibleWidget(control, passiveRole), events_(events), passiveRole_(passiveRole) {}

    QAccessible::Role role() const override {
        return events_.activatable ? QAccessible::Button : passiveRole_;
    }

    QString text(QAccessible::Text t) const override {
        if (t != QAccessible::Name)
            return QAccessibleWidget::text(t);
        if (!widget()->accessibleName().isEmpty())
            return widget()->accessibleName();
        if (!widget()->toolTip().isEmpty())
            return widget()->toolTip();
        const auto* label = qobject_cast<const QLabel*>(widget());
        return label ? label->text() : QString();
    }

    // A picture that hands the focus to another control (a topic's icon to its text) is not
    // a stop of its own: the focus is reported once, by the control that takes it.
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        if (widget()->focusProxy() != nullptr) {
            state.focusable = false;
            state.focused = false;
        }
        return state;
    }

    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        if (events_.activatable)
            names.prepend(pressAction());
        return names;
    }

    void doAction(const QString& actionName) override {
        if (actionName == pressAction() && events_.activatable && events_.OnClick &&
            widget()->isVisible()) {
            // A press asked for by a screen reader is the customer's input too.
            if (!UserInputHold::inputHeldFor(widget()))
                events_.OnClick(widget());
        } else
            QAccessibleWidget::doAction(actionName);
    }

private:
    ControlEvents& events_;
    QAccessible::Role passiveRole_;
};

QAccessibleInterface* accessibleControlFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("TImage"))
        if (auto* image = qobject_cast<TImage*>(object))
            return new AccessibleControl(image, *image, QAccessible::Graphic);
    // A label that only shows text keeps Qt's own interface (it names its field).
    if (className == QLatin1String("TLabel"))
        if (auto* label = qobject_cast<TLabel*>(object); label && label->activatable)
            return new AccessibleControl(label, *label, QAccessible::StaticText);
    return nullptr;
}

} // namespace

void installAccessibleControls() {
    static const bool installed = [] {
        QAccessible::installFactory(accessibleControlFactory);
        return true;
    }();
    (void)installed;
}
