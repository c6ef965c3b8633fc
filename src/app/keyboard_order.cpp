// The keyboard's way through the window: the fields, then each screen's actions in reading
// order, then the log-out icon and the close cross. Hidden controls are skipped by Tab.
#include "app/form1.h"

#include <QApplication>

void TForm1::setKeyboardOrder() {
    QWidget* const order[] = {Edit1,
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
    for (std::size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);
}

// A control that is hidden while it has the focus would pass it on to the next one in the
// chain, which may be a quit or log-out control that a second Enter then runs. The window
// keeps the focus itself instead; Tab goes on from there.
bool TForm1::focusNextPrevChild(bool next) {
    const QWidget* focused = QApplication::focusWidget();
    if (focused && focused != this && !focused->isVisible() && isAncestorOf(focused)) {
        setFocus(Qt::OtherFocusReason);
        return true;
    }
    return QWidget::focusNextPrevChild(next);
}
