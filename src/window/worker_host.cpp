// The window's side of the worker: starting one with copies of what its chain needs, and
// the steps it hands over to the main thread.
#include "service/callback/request_password.h"
#include "service/settings/endpoints.h"
#include "service/settings/transport_setup.h"
#include "service/system/wipe.h"
#include "service/text/blanks.h"
#include "service/work_meter.h"
#include "service/worker/call_thread.h"
#include "window/form1.h"

namespace {

QString fromUtf8(const std::string& text) {
    return QString::fromStdString(text);
}

// The password as the login worker takes it: copied straight into wiped memory, and the
// one conversion buffer on the way wiped too.
kestal::SecretText passwordOf(const TEdit* field) {
    QByteArray utf8 = field->text().toUtf8();
    kestal::SecretText password(std::string_view(utf8.constData(), std::size_t(utf8.size())));
    kestal::sys::wipeMemory(utf8.data(), std::size_t(utf8.size()));
    return password;
}

} // namespace

kestal::CallContext TForm1::makeCallContext(kestal::Action operation) const {
    kestal::CallContext context;
    context.session = session;
    context.sessions = sessions_;
    // The address goes without blanks at its ends, as browsers send an e-mail field; the
    // password goes as typed, blanks and all.
    context.email = std::string(kestal::trimBlanks(Edit1->text().toStdString()));
    // Only a login sends the password; no other worker reads it or holds a copy.
    if (operation == kestal::Action::LoginEC)
        context.password = passwordOf(Edit2);
    context.userId = UserID.toStdString();
    context.salt = Salt.toStdString();
    context.selectedCompetence = SelectedCompetence.toStdString();
    context.endpoints = kestal::endpointsFor(RecetteMode);
    context.transport = kestal::transportFor(UseProxy, IniPropStorage1.file());
    context.configDir = configDirPath_;
    context.keySuffix = kestal::keySuffix();
    context.levelGroups = LevelGroups;
    return context;
}

void TForm1::startCallThread(kestal::Action operation) {
    CallThread = new TCallThread(true, operation, makeCallContext(operation), *this);
    CallThread->Start();
}

// The delayed start of a remembered customer belongs to the session that greeted them.
void TForm1::startSession() {
    StartDelayedTimer->stop();
    releaseCompetenceControls();
    static_cast<CustomerState&>(*this) = CustomerState{};
    session = sessions_->startNext();
}

void TForm1::ShowLoader() {
    loaderShownFor_ = session;
    LoaderAnim->show();
}

void TForm1::hideLoaderOf(std::uint64_t ended) {
    if (ended != session && ended == loaderShownFor_)
        LoaderAnim->hide();
}

void TForm1::HideLoader() {
    LoaderAnim->hide();
}

void TForm1::ShowActionText(kestal::Action step) {
    ActionText = QString::fromLatin1(kestal::actionName(step));
    ThreadActionLabel->setCaption(ActionText);
}

void TForm1::ShowMessageText(const std::string& messageText) {
    MessageText = fromUtf8(messageText);
    MessageLabel->setCaption(MessageText);
    MessageLabel->show();
}

void TForm1::ShowRetryButton(kestal::Action retryAction) {
    RetryAction = QString::fromLatin1(kestal::actionName(retryAction));
    imgReessayerButton->show();
}

void TForm1::ShowQuitButton() {
    imgQuitterButton->show();
}

// A new list replaces the earlier one, whose rows go, and the menu starts again at its top.
void TForm1::BuildCompetenceMenu(const std::vector<kestal::TopicEntry>& topics) {
    const kestal::MeasuredWork measured(kestal::Work::MenuBuild);
    releaseCompetenceControls();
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

void TForm1::acceptLogin(const kestal::LoginIdentity& identity) {
    const QString name =
        fromUtf8(identity.civilite) + QStringLiteral(". ") + fromUtf8(identity.nom);
    Label2->setCaption(QStringLiteral("Bienvenue ") + name + QStringLiteral(" !"));
    ChangeUser->show();
    IniPropStorage1.WriteString("ID", fromUtf8(identity.id));
    IniPropStorage1.WriteString("Name", name);
    IniPropStorage1.Save();
    ShowLogin(false);
    // The password has done its work: it stays in no field once the customer is in, nor in the
    // field's undo history, which clear() would leave it in and setText() empties.
    Edit2->setText(QString());
}

void TForm1::markEmailRejected() {
    Edit1->setFontColor(QColor(255, 0, 0));
}

void TForm1::setMessageBlack() {
    MessageLabel->setFontColor(Qt::black);
}

void TForm1::showReturnLoginButton() {
    imgReturnLoginButton->show();
}

void TForm1::appendVersionDot() {
    VersionLabel->setCaption(VersionLabel->text() + '.');
}

void TForm1::mirrorState(const kestal::StateChange& change) {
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
