// The update question on Wayland (Weston's headless back-end), as the program asks it of the
// compositor: a remembered customer, a version service that announces a newer version for
// Linux, and the question the delayed start shows. The program's own requests, which the
// Wayland library writes out (WAYLAND_DEBUG), say that the question is a toplevel of the
// main window's (xdg_toplevel.set_parent), so that a compositor that places dialogs on their
// window can, of one fixed size (its least and greatest sizes the same), wide enough for its
// whole title in the title bar that Qt draws itself where the compositor draws none. And a
// question minimised by that title bar's button, which Wayland cannot show again, shown again
// by the program on a new toplevel, its answer still awaited.
#include "screens/dialog_state.h"
#include "support/display_server.h"
#include "support/fake_http_server.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QWindow>
#include <cstdio>

using namespace kestal::test;

namespace {

constexpr int QuestionMs = 30000;
// The title bar's title, whole in Qt 6.4's own bar (screens/dialog_title.cpp).
constexpr int WholeTitleWidth = 370;

// What the program asked of one xdg_toplevel.
struct Toplevel {
    QString id;
    QString parent;
    QString title;
    QSize minimum;
    QSize maximum;
};

// The toplevels in the order they were made, read from the Wayland library's log of the
// requests sent ("-> xdg_toplevel@24.set_title(...)").
std::vector<Toplevel> toplevelsOf(const QString& log) {
    static const QRegularExpression request(
        QStringLiteral(R"(-> (xdg_toplevel@\d+)\.(set_parent|set_title|set_min_size|)"
                       R"(set_max_size)\((.*)\))"));
    static const QRegularExpression made(
        QStringLiteral(R"(-> xdg_surface@\d+\.get_toplevel\(new id (xdg_toplevel@\d+)\))"));
    std::vector<Toplevel> toplevels;
    auto of = [&](const QString& id) -> Toplevel& {
        for (auto it = toplevels.rbegin(); it != toplevels.rend(); ++it)
            if (it->id == id)
                return *it;
        toplevels.push_back({id, {}, {}, {}, {}});
        return toplevels.back();
    };
    for (const QString& line : log.split('\n')) {
        if (const auto m = made.match(line); m.hasMatch()) {
            toplevels.push_back({m.captured(1), {}, {}, {}, {}});
            continue;
        }
        const auto m = request.match(line);
        if (!m.hasMatch())
            continue;
        Toplevel& toplevel = of(m.captured(1));
        const QString what = m.captured(2);
        const QString arguments = m.captured(3);
        const QStringList numbers = arguments.split(QStringLiteral(", "));
        if (what == QLatin1String("set_parent"))
            toplevel.parent = arguments;
        else if (what == QLatin1String("set_title"))
            toplevel.title = arguments.mid(1, arguments.size() - 2);
        else if (numbers.size() == 2)
            (what == QLatin1String("set_min_size") ? toplevel.minimum : toplevel.maximum) =
                QSize(numbers[0].toInt(), numbers[1].toInt());
    }
    return toplevels;
}

// Set in the environment of this program started again as the Wayland client of a test.
constexpr char MinimisedQuestion[] = "KESTAL_TEST_MINIMISED_QUESTION";
constexpr int QuestionShownMs = 10000;
constexpr int PutRightMs = 1000;

// The client's side: a window and its question, the question minimised as the title bar's
// button does once it is shown; a moment later, what became of it, then "Non" pressed and
// what the question answered.
int askAndMinimise(int argc, char** argv) {
    QApplication application(argc, argv);
    // The window the question belongs to, as the program's.
    QWidget window(nullptr, Qt::FramelessWindowHint);
    window.resize(400, 300);
    window.show();
    QMessageBox question(QMessageBox::Question, QStringLiteral("Application Kestal Orvane"),
                         QStringLiteral("Une nouvelle version est disponible !"),
                         QMessageBox::Yes | QMessageBox::No, &window);
    keepNormalState(question);
    QTimer::singleShot(0, &question, [&question] {
        if (!QTest::qWaitFor(
                [&] {
                    return question.windowHandle() != nullptr &&
                           question.windowHandle()->isExposed();
                },
                QuestionShownMs)) {
            std::printf("never shown\n");
            question.reject();
            return;
        }
        question.windowHandle()->setWindowStates(Qt::WindowMinimized);
        QTest::qWait(PutRightMs);
        std::printf("states %d shown %d\n", int(question.windowHandle()->windowStates()),
                    int(question.isVisible()));
        question.button(QMessageBox::No)->click();
    });
    const int answer = question.exec();
    std::printf("answered %s\n", answer == QMessageBox::No ? "Non" : "something else");
    std::fflush(stdout);
    return 0;
}

} // namespace

class TestWaylandDialogs : public QObject {
    Q_OBJECT
private slots:
    void updateQuestionBesideTheWindow() {
        ProgramUser user;
        QVERIFY(user.isValid());
        DisplayServer server(WindowSystem::Wayland, user);
        QVERIFY2(server.installed(), "weston is not installed (scripts/deps installs it)");
        QVERIFY2(server.start(), qPrintable(server.errors()));

        FakeHttpServer version;
        version.setHandler([](const RecordedRequest&) {
            return Reply(200, "LastVersion:9.9\r\nURLLinux:https://dl.example/kestal.deb\r\n");
        });
        FakeHttpServer callback;
        callback.setHandler([](const RecordedRequest&) {
            Reply silent;
            silent.kind = Reply::Kind::Silent;
            return silent;
        });
        QVERIFY(user.rememberCustomer());

        QProcessEnvironment environment = server.clientEnvironment();
        environment.insert("WAYLAND_DEBUG", "client");
        environment.insert("KESTAL_ACCOUNT_URL", "https://127.0.0.1:9/request");
        environment.insert("KESTAL_VERSION_URL",
                           QString::fromStdString(version.url("/CheckDesktopVersion")));
        environment.insert("KESTAL_CALLBACK_URL", QString::fromStdString(callback.url("/button")));
        environment.insert("KESTAL_DOWNLOAD_HOSTS", "dl.example");
        QProcess program;
        program.setProcessChannelMode(QProcess::MergedChannels);
        user.start(program, environment);
        QString log;
        std::vector<Toplevel> toplevels;
        const bool asked = QTest::qWaitFor(
            [&] {
                log += QString::fromUtf8(program.readAll());
                toplevels = toplevelsOf(log);
                return toplevels.size() >= 2 && !toplevels[1].title.isEmpty() &&
                       toplevels[1].maximum.isValid();
            },
            QuestionMs);
        ProgramUser::stop(program);
        QVERIFY2(asked, qPrintable(QStringLiteral("%1 toplevels; the log's end: %2")
                                       .arg(toplevels.size())
                                       .arg(log.right(1500))));
        const Toplevel& window = toplevels[0];
        const Toplevel& question = toplevels[1];
        qInfo().noquote() << "window" << window.id << "title" << window.title;
        qInfo().noquote() << "question" << question.id << "parent" << question.parent << "title"
                          << question.title << "size" << question.minimum << question.maximum;
        QCOMPARE(question.parent, window.id);
        QCOMPARE(question.title, QStringLiteral("Application Kestal Orvane"));
        QCOMPARE(question.minimum, question.maximum);
        QVERIFY(question.maximum.width() >= WholeTitleWidth);
    }

    void minimisedQuestionShownAgain() {
        ProgramUser user;
        QVERIFY(user.isValid());
        DisplayServer server(WindowSystem::Wayland, user);
        QVERIFY2(server.installed(), "weston is not installed (scripts/deps installs it)");
        QVERIFY2(server.start(), qPrintable(server.errors()));
        QProcessEnvironment environment = user.environment(server.clientEnvironment());
        environment.insert("WAYLAND_DEBUG", "client");
        environment.insert(MinimisedQuestion, "1");
        QProcess client;
        client.setProcessEnvironment(environment);
        client.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(client.waitForFinished(QuestionShownMs + PutRightMs + 10000));
        const QString said = QString::fromLocal8Bit(client.readAllStandardOutput());
        const QString log = QString::fromLocal8Bit(client.readAllStandardError());
        qInfo().noquote() << said.trimmed().replace('\n', " | ");
        const std::vector<Toplevel> toplevels = toplevelsOf(log);
        QVERIFY(!toplevels.empty());
        QStringList questionParents;
        for (const Toplevel& toplevel : toplevels)
            if (toplevel.title == QStringLiteral("Application Kestal Orvane"))
                questionParents << toplevel.parent;
        QVERIFY2(said.contains(QStringLiteral("states 0 shown 1")), qPrintable(said));
        QVERIFY2(said.contains(QStringLiteral("answered Non")), qPrintable(said));
        // Shown again: a toplevel of the window's made anew for the question, as the
        // compositor never shows the minimised one again.
        QCOMPARE(questionParents, QStringList(2, toplevels.front().id));
    }
};

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsSet(MinimisedQuestion))
        return askAndMinimise(argc, argv);
    QCoreApplication application(argc, argv);
    TestWaylandDialogs test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_wayland_dialogs.moc"
