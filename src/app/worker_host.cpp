// The window's side of the worker: starting one with copies of what its chain needs, and
// the steps it hands over to the main thread.
#include "app/form1.h"
#include "service/call_thread.h"
#include "service/endpoints.h"
#include "service/request_password.h"
#include "service/transport_setup.h"

namespace {
QString fromUtf8(const std::string& text) {
    return QString::fromStdString(text);
}
} // namespace

kestal::CallContext TForm1::MakeCallContext() const {
    kestal::CallContext context;
    context.Edit1Text = Edit1->text().toStdString();
    context.Edit2Text = Edit2->text().toStdString();
    context.UserID = UserID.toStdString();
    context.Salt = Salt.toStdString();
    context.SelectedCompetence = SelectedCompetence.toStdString();
    context.endpoints = kestal::EndpointsFor(RecetteMode);
    context.transport = kestal::TransportFor(UseProxy, IniPropStorage1.file());
    context.ConfigDir = ConfigDir.toLocal8Bit().toStdString();
    context.KeySuffix = kestal::KeySuffix();
    context.Groups = LevelGroups;
    return context;
}

void TForm1::StartCallThread(const QString& operation) {
    kestal::CallContext context = MakeCallContext();
    // Only a login sends the password; no other worker holds a copy of it.
    if (operation != QLatin1String("LoginEC"))
        context.Edit2Text.clear();
    CallThread = new TCallThread(true, operation.toStdString(), std::move(context), *this);
    CallThread->Start();
}

void TForm1::ShowLoader() {
    LoaderAnim->show();
}

void TForm1::HideLoader() {
    LoaderAnim->hide();
}

void TForm1::ShowActionText(const std::string& actionText) {
    ActionText = fromUtf8(actionText);
    ThreadActionLabel->setCaption(ActionText);
}

void TForm1::ShowMessageText(const std::string& messageText) {
    MessageText = fromUtf8(messageText);
    MessageLabel->setCaption(MessageText);
    MessageLabel->show();
    repaint();
}

void TForm1::ShowRetryButton(const std::string& retryAction) {
    RetryAction = fromUtf8(retryAction);
    imgReessayerButton->show();
}

void TForm1::ShowQuitButton() {
    imgQuitterButton->show();
}

void TForm1::BuildCompetenceMenu(const std::vector<kestal::TopicEntry>& topics) {
    Competences.clear();
    Competences.reserve(static_cast<qsizetype>(topics.size()));
    for (const kestal::TopicEntry& topic : topics) {
        TCompetenceItem item;
        item.ParentIndex = topic.ParentIndex;
        item.Level = topic.Level;
        item.IconFile = fromUtf8(topic.IconFile);
        item.Title = fromUtf8(topic.Title);
        item.Code = fromUtf8(topic.Code);
        Competences.push_back(item);
    }
    BuildCompetenceMenu();
}

void TForm1::AcceptLogin(const kestal::LoginIdentity& identity) {
    const QString name =
        fromUtf8(identity.civilite) + QStringLiteral(". ") + fromUtf8(identity.nom);
    Label2->setCaption(QStringLiteral("Bienvenue ") + name + QStringLiteral(" !"));
    ChangeUser->show();
    IniPropStorage1.WriteString("ID", fromUtf8(identity.id));
    IniPropStorage1.WriteString("Name", name);
    IniPropStorage1.Save();
    ShowLogin(false);
}

void TForm1::MarkEmailRejected() {
    Edit1->setFontColor(QColor(255, 0, 0));
}

void TForm1::SetMessageBlack() {
    MessageLabel->setFontColor(Qt::black);
}

void TForm1::ShowReturnLoginButton() {
    imgReturnLoginButton->show();
}

void TForm1::AppendVersionDot() {
    VersionLabel->setCaption(VersionLabel->text() + '.');
}

void TForm1::MirrorState(const kestal::CallState& state) {
    UserID = fromUtf8(state.UserID);
    Salt = fromUtf8(state.Salt);
    PhoneNumber = fromUtf8(state.PhoneNumber);
    RequestStartTime = state.RequestStartTime;
    JSONRoot = fromUtf8(state.JSONRoot);
    ParsedTitle = fromUtf8(state.ParsedTitle);
    ParsedCode = fromUtf8(state.ParsedCode);
    ParsedLevel = state.ParsedLevel;
    LevelGroups = state.Groups;
}
