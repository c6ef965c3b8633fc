// The window's dialogs: the error box of an input check, and a question with French button
// captions titled with the window's caption.
#include "screens/dialog_icon.h"
#include "screens/dialog_state.h"
#include "screens/dialog_title.h"
#include "screens/login_texts.h"
#include "window/form1.h"

#include <QPushButton>

namespace {

// The buttons in the order the dialog creates them, with their result codes.
struct ButtonKind {
    QMessageBox::StandardButton button;
    int result;
};

constexpr ButtonKind ButtonOrder[] = {
    {QMessageBox::Yes, 6},    {QMessageBox::No, 7},      {QMessageBox::Ok, 1},
    {QMessageBox::Cancel, 2}, {QMessageBox::Abort, 3},   {QMessageBox::Retry, 4},
    {QMessageBox::Ignore, 5}, {QMessageBox::NoToAll, 9}, {QMessageBox::YesToAll, 10},
    {QMessageBox::Help, 0},   {QMessageBox::Close, 11},
};

} // namespace

void TForm1::showErrorBox(const QString& text) {
    QMessageBox box(QMessageBox::Critical, texts::ErrorBoxTitle, text, QMessageBox::Ok, this);
    drawIconSharp(box);
    keepTitleWhole(box);
    keepNormalState(box);
    box.exec();
}

int TForm1::MyMessageDialog(const QString& Msg, QMessageBox::Icon DlgType,
                            const QList<QMessageBox::StandardButton>& Buttons,
                            const QStringList& Captions) {
    QMessageBox dialog(DlgType, windowTitle(), Msg, QMessageBox::NoButton, this);
    QList<QPair<QAbstractButton*, int>> made;
    QList<QMessageBox::StandardButton> wanted = Buttons;
    if (wanted.isEmpty() || wanted == QList<QMessageBox::StandardButton>{QMessageBox::Help})
        wanted << QMessageBox::Ok;
    for (const ButtonKind& kind : ButtonOrder)
        if (wanted.contains(kind.button))
            made.append({dialog.addButton(kind.button), kind.result});
    for (qsizetype i = 0; i < made.size() && i < Captions.size(); ++i)
        made[i].first->setText(Captions[i]);
    if (wanted.contains(QMessageBox::Yes))
        dialog.setDefaultButton(QMessageBox::Yes);
    if (wanted.contains(QMessageBox::Cancel))
        dialog.setEscapeButton(QMessageBox::Cancel);
    else if (wanted.contains(QMessageBox::No))
        dialog.setEscapeButton(QMessageBox::No);
    drawIconSharp(dialog);
    keepTitleWhole(dialog);
    keepNormalState(dialog);
    dialog.exec();
    for (const auto& [button, result] : made)
        if (dialog.clickedButton() == button)
            return result;
    return 2;
}
