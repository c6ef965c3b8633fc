// What a service sends (topic titles, the back arrow's hint made of one, messages, the
// customer's name) is shown exactly as written wherever the window shows it: in its labels,
// in its tooltips and in what screen readers are told. Nothing of it is read as markup, so a
// picture it names is never read from the disk.
#include "support/client_fixture.h"
#include "support/menu_fixture.h"
#include "support/temp_config_dir.h"
#include "window/form1.h"

#include <QAccessible>
#include <QApplication>
#include <QTextDocument>
#include <QtTest>
#include <sys/inotify.h>
#include <unistd.h>

using kestal::test::TempConfigDir;

namespace {

// Stands for the path of a picture whose opening the test watches.
const QString WatchedPicture = QStringLiteral("%WATCHED%");

// Whether anything opens the file while it lives.
class OpenWatch {
public:
    explicit OpenWatch(const QString& path)
        : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)),
          watch_(::inotify_add_watch(fd_, QFile::encodeName(path).constData(), IN_OPEN)) {}
    ~OpenWatch() { ::close(fd_); }
    OpenWatch(const OpenWatch&) = delete;
    OpenWatch& operator=(const OpenWatch&) = delete;

    bool valid() const { return fd_ >= 0 && watch_ >= 0; }
    bool opened() const {
        alignas(inotify_event) char events[4096];
        return ::read(fd_, events, sizeof events) > 0;
    }

private:
    int fd_;
    int watch_;
};

// The text a label shows, as Qt reads its format.
QString shownText(const QLabel* label) {
    const bool rich = label->textFormat() == Qt::RichText ||
                      (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
    if (!rich)
        return label->text();
    QTextDocument document;
    document.setHtml(label->text());
    return document.toPlainText();
}

// The tooltip that the pointer resting on `control` brings up, as it is shown.
QLabel* shownToolTip(QWidget* control) {
    const QPoint place(5, 5);
    QHelpEvent help(QEvent::ToolTip, place, control->mapToGlobal(place));
    QApplication::sendEvent(control, &help);
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->inherits("QTipLabel") && window->isVisible())
            return qobject_cast<QLabel*>(window);
    return nullptr;
}

QString accessible(QWidget* control, QAccessible::Text text) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(control);
    return face ? face->text(text) : QString();
}

void save(QWidget* window, const QString& name) {
    window->grab().save(QString(KESTAL_SCREENSHOT_DIR) + '/' + name + ".png");
}

} // namespace

class TestServerTexts : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QVERIFY(picture_.open());
        picture_.write("GIF89a");
        picture_.close();
    }

    void titles_data() {
        QTest::addColumn<QString>("title");
        QTest::newRow("bold") << "<b>x</b>";
        QTest::newRow("picture of a file") << "<img src=\"" + WatchedPicture + "\">";
        QTest::newRow("endless picture") << "<img src=\"/dev/zero\">";
        QTest::newRow("large red text") << "<font size=7 color=red>Promo</font>";
        QTest::newRow("an escaped tag") << "&lt;b&gt;";
        QTest::newRow("an ampersand") << "Retours & échanges";
    }
    // A group's title in its row, in the menu's title and in the back arrow's hint one level
    // further down.
    void titles() {
        QFETCH(QString, title);
        title.replace(WatchedPicture, picture_.fileName());
        const OpenWatch watch(picture_.fileName());
        QVERIFY(watch.valid());
        TempConfigDir dir;
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.PhoneNumber = "0612345678";
        kestal::test::buildMenu(
            form, {{-1, 0, title, ""}, {0, 1, "Sous-groupe", ""}, {1, 2, "Sujet", "C1"}});
        const TCompetenceItem& group = form.Competences[0];
        QCOMPARE(shownText(group.CaptionLabel), title);
        QCOMPARE(accessible(group.CaptionLabel, QAccessible::Name), title);
        QCOMPARE(accessible(group.IconImage, QAccessible::Name), title);

        kestal::test::click(group.CaptionLabel);
        QCOMPARE(shownText(form.CompChooseLabel), title);
        kestal::test::click(form.Competences[1].CaptionLabel);
        const QString hint = "Revenir au menu \"" + title + "\"";
        QCOMPARE(form.BackComp->toolTip(), hint);
        QCOMPARE(accessible(form.BackComp, QAccessible::Name), hint);
        QCOMPARE(accessible(form.BackComp, QAccessible::Description), hint);
        QLabel* tip = shownToolTip(form.BackComp);
        QVERIFY(tip);
        QCOMPARE(shownText(tip), hint);
        save(tip, QStringLiteral("tooltip_%1").arg(QTest::currentDataTag()).replace(' ', '_'));
        QVERIFY2(!watch.opened(), "the picture named in a title was read");
    }

    // The customer's name in the greeting and a service's message in the message label.
    void messagesAndNames_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("bold") << "<b>x</b>";
        QTest::newRow("picture of a file") << "<img src=\"" + WatchedPicture + "\">";
    }
    void messagesAndNames() {
        QFETCH(QString, text);
        text.replace(WatchedPicture, picture_.fileName());
        const OpenWatch watch(picture_.fileName());
        QVERIFY(watch.valid());
        TempConfigDir dir;
        dir.writeConfig("[Config]\nID=1234\nName=" + text + "\n");
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(shownText(form.Label2), "Bonjour " + text);
        QCOMPARE(accessible(form.Label2, QAccessible::Name), "Bonjour " + text);
        form.ShowMessageText(("\n" + text).toStdString());
        QCOMPARE(shownText(form.MessageLabel), "\n" + text);
        // Screen readers get the message without the line breaks that place it lower.
        QCOMPARE(accessible(form.MessageLabel, QAccessible::Name), text);
        form.grab();
        QVERIFY2(!watch.opened(), "the picture named in a text was read");
    }

private:
    QTemporaryFile picture_;
};

QTEST_MAIN(TestServerTexts)
#include "test_server_texts.moc"
