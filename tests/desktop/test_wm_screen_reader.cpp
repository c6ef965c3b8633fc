// The window as a screen reader gets it over AT-SPI, the desktop's accessibility bus: the
// real program on a desktop of the test's own (openbox), Qt's bridge on, and this test as
// the screen reader, a client of libatspi. A topic row reports the focus once; the back
// arrow is named where it leads and says so when that changes; Escape in a group goes back;
// the last screen's two "Quitter" are told apart; the service's message is read without the
// line breaks that place it lower.
#include "support/eligibility_answer.h"
#include "support/fake_services.h"
#include "support/window_manager_fixture.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <atspi/atspi.h>
#include <functional>

using namespace kestal::test;

namespace {

constexpr int AppearMs = 30000;
constexpr int ChangeMs = 5000;
const QString Application = QStringLiteral("Application Kestal Orvane");

// Waits for `done`, serving libatspi's bus connection and this program's events meanwhile.
bool waitFor(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
        QTest::qWait(20);
    }
    return true;
}

// An object of the tree, held while the test reads it.
struct Node {
    AtspiAccessible* object = nullptr;
    QString role;
    QString name;
    bool focused = false;
    bool showing = false;
};

QString taken(gchar* text) {
    const QString copy = QString::fromUtf8(text != nullptr ? text : "");
    g_free(text);
    return copy;
}

Node read(AtspiAccessible* object) {
    Node node;
    node.object = object;
    node.role = taken(atspi_accessible_get_role_name(object, nullptr));
    node.name = taken(atspi_accessible_get_name(object, nullptr));
    if (AtspiStateSet* states = atspi_accessible_get_state_set(object)) {
        node.focused = atspi_state_set_contains(states, ATSPI_STATE_FOCUSED) != FALSE;
        node.showing = atspi_state_set_contains(states, ATSPI_STATE_SHOWING) != FALSE;
        g_object_unref(states);
    }
    return node;
}

// The program's shown objects, in tree order; each holds a reference, dropped by release.
class Tree {
public:
    explicit Tree(AtspiAccessible* application) {
        g_object_ref(application);
        walk(application, 0);
    }
    ~Tree() {
        for (const Node& node : nodes_)
            g_object_unref(node.object);
    }
    Tree(const Tree&) = delete;
    Tree& operator=(const Tree&) = delete;

    const std::vector<Node>& nodes() const { return nodes_; }
    const Node* find(const QString& role, const QString& name) const {
        for (const Node& node : nodes_)
            if (node.role == role && node.name == name)
                return &node;
        return nullptr;
    }
    QStringList focused() const {
        QStringList found;
        for (const Node& node : nodes_)
            if (node.focused)
                found << node.role + " " + node.name;
        return found;
    }
    QStringList named(const QString& role) const {
        QStringList found;
        for (const Node& node : nodes_)
            if (node.role == role)
                found << node.name;
        return found;
    }

private:
    void walk(AtspiAccessible* object, int depth) {
        const Node node = read(object);
        if (depth > 0 && !node.showing) {
            g_object_unref(object);
            return;
        }
        nodes_.push_back(node);
        const gint children = atspi_accessible_get_child_count(object, nullptr);
        for (gint i = 0; i < children && depth < 4; ++i)
            if (AtspiAccessible* child = atspi_accessible_get_child_at_index(object, i, nullptr))
                walk(child, depth + 1);
    }
    std::vector<Node> nodes_;
};

AtspiAccessible* findApplication() {
    AtspiAccessible* desktop = atspi_get_desktop(0);
    AtspiAccessible* found = nullptr;
    const gint count = atspi_accessible_get_child_count(desktop, nullptr);
    for (gint i = 0; i < count && found == nullptr; ++i) {
        AtspiAccessible* application = atspi_accessible_get_child_at_index(desktop, i, nullptr);
        if (application == nullptr)
            continue;
        if (taken(atspi_accessible_get_name(application, nullptr)) == Application)
            found = application;
        else
            g_object_unref(application);
    }
    g_object_unref(desktop);
    return found;
}

// Runs the press action of a button, as a screen reader's user does.
bool press(const Node* node) {
    if (node == nullptr)
        return false;
    AtspiAction* action = atspi_accessible_get_action_iface(node->object);
    if (action == nullptr)
        return false;
    bool pressed = false;
    const gint count = atspi_action_get_n_actions(action, nullptr);
    for (gint i = 0; i < count && !pressed; ++i)
        if (taken(atspi_action_get_action_name(action, i, nullptr))
                .compare(QStringLiteral("press"), Qt::CaseInsensitive) == 0)
            pressed = atspi_action_do_action(action, i, nullptr) != FALSE;
    g_object_unref(action);
    return pressed;
}

// The name changes the program announced, as "role name".
QStringList& announcedNames() {
    static QStringList names;
    return names;
}

// The listener owns each event it is given.
void nameChanged(const AtspiEvent* event) {
    if (event->source != nullptr) {
        const Node source = read(event->source);
        announcedNames() << source.role + " " + source.name;
    }
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-const-cast): the library hands it out const
    g_boxed_free(atspi_event_get_type(), const_cast<AtspiEvent*>(event));
}

bool pressKey(const DesktopSession& session, const QString& key) {
    QProcess press;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), session.display());
    press.setProcessEnvironment(environment);
    press.start(QStandardPaths::findExecutable(QStringLiteral("xdotool")),
                {QStringLiteral("key"), key});
    return press.waitForFinished(10000) && press.exitCode() == 0;
}

} // namespace

class TestWmScreenReader : public QObject {
    Q_OBJECT
private slots:
    void whatTheScreenReaderGets() {
        DesktopSession session(WindowManager::Openbox);
        QString why;
        QVERIFY2(session.start(why), qPrintable(why));
        X11Spy spy(session.display());
        QVERIFY(spy.isValid());
        const QProcessEnvironment desktop = session.clientEnvironment();
        // This test reads the desktop's accessibility bus, found through its session bus.
        qputenv("DBUS_SESSION_BUS_ADDRESS",
                desktop.value(QStringLiteral("DBUS_SESSION_BUS_ADDRESS")).toLocal8Bit());
        qputenv("DISPLAY", session.display().toLocal8Bit());
        QVERIFY(atspi_init() >= 0);

        FakeServices services;
        const std::string icons = services.callbackUrl("/icons/");
        services.eligibilityAnswer = eligibleAnswer({
            groupLine(icons + "commande", "Ma commande", 0),
            groupLine(icons + "retour", "Retour et échange", 1),
            topicLine("RET", icons + "retour", "Retourner un article", 2),
            topicLine("SUIVI", icons + "suivi", "Suivre ma commande", 1),
            topicLine("FACT", icons + "facture", "Ma facture", 0),
        });
        ProgramUser user;
        QVERIFY(user.isValid());
        QVERIFY(user.rememberCustomer());
        QProcessEnvironment environment = desktop;
        // No screen reader runs to switch the bridge on: the test is the screen reader.
        environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        QProcess program;
        const StoppedAtEnd programStopped{program};
        user.start(program, environment);
        const xcb_window_t window = waitForClientWindow(spy, program);
        QVERIFY2(window != XCB_NONE,
                 qPrintable(QString::fromLocal8Bit(program.readAllStandardError())));

        AtspiAccessible* application = nullptr;
        QVERIFY2(waitFor([&] { return (application = findApplication()) != nullptr; }, AppearMs),
                 "the program is not on the accessibility bus");
        auto tree = [&] { return std::make_unique<Tree>(application); };
        QVERIFY2(waitFor([&] { return tree()->find("push button", "Ma commande"); }, AppearMs),
                 "no topic menu");
        AtspiEventListener* listener = atspi_event_listener_new_simple(nameChanged, nullptr);
        QVERIFY(atspi_event_listener_register(listener, "object:property-change:accessible-name",
                                              nullptr));
        QVERIFY(waitFor([&] { return spy.activeWindow() == window; }, ChangeMs));

        // Tab: the first row has the focus, and only it says so.
        QVERIFY(pressKey(session, QStringLiteral("Tab")));
        QVERIFY(waitFor([&] { return !tree()->focused().isEmpty(); }, ChangeMs));
        QTest::qWait(300);
        QCOMPARE(tree()->focused(), QStringList{"push button Ma commande"});

        // Into the group, then the group inside it: the back arrow's name follows, announced.
        QVERIFY(press(tree()->find("push button", "Ma commande")));
        QVERIFY(
            waitFor([&] { return tree()->find("push button", "Revenir à l'accueil"); }, ChangeMs));
        announcedNames().clear();
        QVERIFY(press(tree()->find("push button", "Retour et échange")));
        const QString inner = QStringLiteral("Revenir au menu \"Ma commande\"");
        QVERIFY(
            waitFor([&] { return announcedNames().contains("push button " + inner); }, ChangeMs));
        QVERIFY(tree()->find("push button", inner));

        // Escape goes back to the group of the level above.
        QVERIFY(pressKey(session, QStringLiteral("Escape")));
        // The screen changes while the tree is read: each check is made on one reading that
        // shows the whole new screen.
        std::unique_ptr<Tree> reading;
        QVERIFY2(waitFor(
                     [&] {
                         reading = tree();
                         return reading->find("push button", "Revenir à l'accueil") &&
                                reading->find("push button", "Suivre ma commande");
                     },
                     ChangeMs),
                 qPrintable(reading->named("push button").join(", ")));

        // A topic, the call-back asked for: the service's message and the last screen.
        QVERIFY(press(reading->find("push button", "Suivre ma commande")));
        QVERIFY(waitFor([&] { return tree()->find("push button", "Rappelez-moi !"); }, ChangeMs));
        QVERIFY(press(tree()->find("push button", "Rappelez-moi !")));
        QVERIFY2(waitFor(
                     [&] {
                         reading = tree();
                         return reading->find("push button", "Quitter") &&
                                reading->named("label").contains("Demande enregistrée");
                     },
                     AppearMs),
                 qPrintable(reading->named("push button").join(", ") + " / " +
                            reading->named("label").join(" | ").replace('\n', "\\n")));
        const QStringList buttons = reading->named("push button");
        QCOMPARE(buttons.count("Quitter"), 1);
        QCOMPARE(buttons.count("Fermer la fenêtre"), 1);

        atspi_event_listener_deregister(listener, "object:property-change:accessible-name",
                                        nullptr);
        g_object_unref(listener);
        g_object_unref(application);
        atspi_exit();
    }
};

QTEST_GUILESS_MAIN(TestWmScreenReader)
#include "test_wm_screen_reader.moc"
