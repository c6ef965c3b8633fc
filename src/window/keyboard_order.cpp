// The keyboard's way through the window: the fields, then each screen's actions in reading
// order, then the log-out icon and the close cross. Hidden controls are skipped by Tab.
#include "controls/screen_focus.h"
#include "window/form1.h"

#include <QKeyEvent>
#include <algorithm>

std::vector<QWidget*> TForm1::keyboardOrder() const {
    return {Edit1,
            Edit2,
            imgValiderLoginButton,
            MDPOubli,
            imgValiderForgetPasswordButton,
            imgReturnLoginButton,
            BackComp,
            imgNonMerciButton,
            imgRappelezMoiButton,
            imgReessayerButton,
            imgQuitterButton,
            ChangeUser,
            Label5};
}

void TForm1::setKeyboardOrder() {
    const std::vector<QWidget*> order = keyboardOrder();
    for (std::size_t i = 0; i + 1 < order.size(); ++i)
        setTabOrder(order[i], order[i + 1]);
    screenFocus_ = new ScreenFocus(this, [this] { return focusLandings(); });
    for (QWidget* control : order)
        screenFocus_->watch(control);
}

// Where a screen change may put the focus, in Tab order, the topic rows after the back
// arrow: not the log-out icon nor the close cross, and not the button that asks for the
// call, so that an Enter meant for the screen before never asks for one.
std::vector<QWidget*> TForm1::focusLandings() const {
    std::vector<QWidget*> landings = keyboardOrder();
    std::erase_if(landings, [this](const QWidget* control) {
        return control == imgRappelezMoiButton || control == ChangeUser || control == Label5;
    });
    const auto rows = std::find(landings.begin(), landings.end(), BackComp) + 1;
    std::vector<QWidget*> captions;
    for (const TCompetenceItem& item : Competences)
        captions.push_back(item.CaptionLabel);
    landings.insert(rows, captions.begin(), captions.end());
    return landings;
}

// Escape leaves a topic group, or a chosen topic, as the back arrow does. The controls pass
// on the keys they do not use, so it works wherever the focus is in the menu.
void TForm1::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier &&
        visible(BackComp)) {
        event->accept();
        if (!event->isAutoRepeat())
            OnCompetenceClick(BackComp);
        return;
    }
    QWidget::keyPressEvent(event);
}
