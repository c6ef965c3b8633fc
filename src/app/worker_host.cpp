// The window's side of the worker: starting one with copies of what its chain needs, and
// the steps it hands over to the main thread.
#include "app/form1.h"
#include "service/call_thread.h"
#include "service/endpoints.h"
#include "service/request_password.h"
#include "service/transport_setup.h"
#include "service/work_meter.h"

#include <string.h>

namespace {
QString fromUtf8(const std::string& text) {
    return QString::fromStdString(text);
}
} // namespace

namespace {

// The password as the login worker takes it: copied straight into wiped memory, and the
// one conversion buffer on the way wiped too.
kestal::SecretText passwordOf(const TEdit* field) {
    QByteArray utf8 = field->text().toUtf8();
    kestal::SecretText password(std::string_view(utf8.constData(), std::size_t(utf8.size())));
    ::explicit_bzero(utf8.data(), std::size_t(utf8.size()));
    return password;
}

} // namespace

kestal::CallContext TForm1::MakeCallContext(const QString& operation) const {
    kestal::CallContext context;
    context.Session = Session;
    context.Edit1Text = Edit1->text().toStdString();
    // Only a login sends the password; no other worker reads it or holds a copy.
    if (operation == QLatin1String("LoginEC"))
        context.Edit2Text = passwordOf(Edit2);
    context.UserID = UserID.toStdString();
    context.Salt = Salt.toStdString();
    context.SelectedCompetence = SelectedCompetence.toStdString();
    context.endpoints = kestal::EndpointsFor(RecetteMode);
    context.transport = kestal::TransportFor(UseProxy, IniPropStorage1.file());
    context.ConfigDir = configDirPath_;
    context.KeySuffix = kestal::KeySuffix();
    context.Groups = LevelGroups;
    return context;
}

void TForm1::StartCallThread(const QString& operation) {
    CallThread = new TCallThread(true, operation.toStdString(), MakeCallContext(operation), *this);
    CallThread->Start();
}

void TForm1::StartSession() {
    ReleaseCompetenceControls();
    const std::uint64_t next = Session + 1;
    static_cast<TCustomerState&>(*this) = TCustomerState{};
    Session = next;
}

void TForm1::ShowLoader() {
    loaderShownFor_ = Session;
    LoaderAnim->show();
}

void TForm1::HideLoaderOf(std::uint64_t session) {
    if (session != Session && session == loaderShownFor_)
        LoaderAnim->hide();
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

// A new list replaces the earlier one, whose rows go, and the menu starts again at its top.
void TForm1::BuildCompetenceMenu(const std::vector<kestal::TopicEntry>& topics) {
    const kestal::MeasuredWork measured(kestal::Work::MenuBuild);
    ReleaseCompetenceControls();
    Competences.clear();
    MenuPath = {};
    SelectedCompetence.clear();
    MenuTitle.clear();
    for (QWidget* control : std::initializer_list<QWidget*>{
             BackComp, MessageLabel, imgNonMerciButton, imgRappelezMoiButton})
        control->hide();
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

void TForm1::MirrorState(const kestal::StateChange& change) {
    auto apply = [](QString& field, const std::optional<std::string>& value) {
        if (value)
            field = fromUtf8(*value);
    };
    apply(UserID, change.UserID);
    apply(Salt, change.Salt);
    apply(PhoneNumber, change.PhoneNumber);
    apply(JSONRoot, change.JSONRoot);
    apply(ParsedTitle, change.ParsedTitle);
    apply(ParsedCode, change.ParsedCode);
    RequestStartTime = change.RequestStartTime.value_or(RequestStartTime);
    ParsedLevel = change.ParsedLevel.value_or(ParsedLevel);
    LevelGroups = change.Groups.value_or(LevelGroups);
}
