// The request a second start hands to the running copy: written, read back, and refused
// whenever it is anything but a whole request.
#include "desktop/activation_request.h"

#include <QTest>

// QTest::addColumn and QFETCH carry a request through QVariant, which needs the type declared
// before the tables below use it.
Q_DECLARE_METATYPE(ActivationRequest)

using namespace std::string_literals;

namespace {

// Exactly as long as a token may be, so the rows that append one "b" are over the limit by a
// single byte.
const std::string LongToken(MaxActivationTokenBytes, 'a');

} // namespace

// Each test function runs once per row of the table that its _data function fills. The tables
// cover the text form in both directions, the search for a request's end, the tokens taken from
// the environment, and the two helpers for startup identifiers. In an ActivationRequest the first
// string is the Wayland token and the second the startup identifier.
class TestActivationRequest : public QObject {
    Q_OBJECT
private slots:
    void written_data() {
        QTest::addColumn<ActivationRequest>("request");
        QTest::addColumn<QByteArray>("text");
        // An empty token gets no line at all, so a request without tokens is the first line and
        // the blank line that ends it.
        QTest::newRow("no token") << ActivationRequest{} << QByteArray("activate\n\n");
        QTest::newRow("Wayland") << ActivationRequest{"kwin-42_ab.c", ""}
                                 << QByteArray("activate\nXDG_ACTIVATION_TOKEN=kwin-42_ab.c\n\n");
        QTest::newRow("X11") << ActivationRequest{"", "launcher-1234-host-kestal-0_TIME5678"}
                             << QByteArray(
                                    "activate\n"
                                    "DESKTOP_STARTUP_ID=launcher-1234-host-kestal-0_TIME5678\n"
                                    "\n");
        QTest::newRow("both") << ActivationRequest{"w t", "x"}
                              << QByteArray("activate\nXDG_ACTIVATION_TOKEN=w t\n"
                                            "DESKTOP_STARTUP_ID=x\n\n");
    }
    void written() {
        QFETCH(ActivationRequest, request);
        QFETCH(QByteArray, text);
        const std::string written = activationRequestText(request);
        QCOMPARE(QByteArray::fromStdString(written), text);
        // The end is counted past the closing blank line, so for a lone request it equals the
        // length of the text.
        QCOMPARE(activationRequestEnd(written), written.size());
        const auto read = readActivationRequest(written);
        QVERIFY(read.has_value());
        QVERIFY(*read == request);
    }

    void refused_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("unfinished") << QByteArray("activate\nXDG_ACTIVATION_TOKEN=a\n");
        QTest::newRow("other first line") << QByteArray("activat\n\n");
        QTest::newRow("carriage return") << QByteArray("activate\r\n\r\n");
        QTest::newRow("unknown name") << QByteArray("activate\nDISPLAY=:0\n\n");
        QTest::newRow("empty token") << QByteArray("activate\nXDG_ACTIVATION_TOKEN=\n\n");
        // Both lines would be accepted the other way round; the order alone makes this request
        // invalid.
        QTest::newRow("names in the other order")
            << QByteArray("activate\nDESKTOP_STARTUP_ID=x\nXDG_ACTIVATION_TOKEN=w\n\n");
        QTest::newRow("name twice")
            << QByteArray("activate\nXDG_ACTIVATION_TOKEN=a\nXDG_ACTIVATION_TOKEN=b\n\n");
        QTest::newRow("control byte") << QByteArray("activate\nDESKTOP_STARTUP_ID=a\tb\n\n");
        QTest::newRow("delete byte") << QByteArray("activate\nDESKTOP_STARTUP_ID=a\x7f\n\n");
        // The s suffix keeps the bytes after the NUL. A plain literal would be cut at "ID=a", and
        // the row would then be refused merely as unfinished.
        QTest::newRow("NUL byte") << QByteArray::fromStdString(
            "activate\nDESKTOP_STARTUP_ID=a\0b\n\n"s);
        QTest::newRow("token too long")
            << QByteArray::fromStdString("activate\nXDG_ACTIVATION_TOKEN=" + LongToken + "b\n\n");
        // The first ten bytes are a whole request by themselves; what follows them makes the
        // reader refuse the text.
        QTest::newRow("more after the end") << QByteArray("activate\n\nactivate\n\n");
    }
    void refused() {
        QFETCH(QByteArray, text);
        // The view is built from pointer and size, so that an embedded NUL reaches the reader.
        QVERIFY(!readActivationRequest(std::string_view(text.constData(), text.size())));
    }

    void longestTokenTravels() {
        // Both tokens at their limit at once give the longest request there can be, which must
        // still fit the limit for the whole text. Raising the token limit alone could break this.
        const ActivationRequest request{LongToken, LongToken};
        const std::string text = activationRequestText(request);
        QVERIFY(text.size() <= MaxActivationRequestBytes);
        QVERIFY(readActivationRequest(text) == request);
    }

    void end_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("end");
        // -1 stands for npos, as the conversion in end() shows.
        QTest::newRow("nothing yet") << QByteArray() << -1;
        QTest::newRow("first line") << QByteArray("activate\n") << -1;
        QTest::newRow("whole") << QByteArray("activate\n\n") << 10;
        // 9 bytes for "activate\n", 4 for "A=b\n" and 1 for the blank line make 14; "xyz" is not
        // counted. The name A does not matter here, since only the reader judges names.
        QTest::newRow("whole and more") << QByteArray("activate\nA=b\n\nxyz") << 14;
    }
    void end() {
        QFETCH(QByteArray, text);
        QFETCH(int, end);
        const std::size_t found =
            activationRequestEnd(std::string_view(text.constData(), text.size()));
        QCOMPARE(found == std::string_view::npos ? -1 : static_cast<int>(found), end);
    }

    // The environment's tokens; one that could not travel is left out.
    void fromEnvironment_data() {
        QTest::addColumn<QByteArray>("wayland");
        QTest::addColumn<QByteArray>("startup");
        QTest::addColumn<ActivationRequest>("request");
        QTest::newRow("none") << QByteArray() << QByteArray() << ActivationRequest{};
        QTest::newRow("both") << QByteArray("w") << QByteArray("s") << ActivationRequest{"w", "s"};
        // Written out unchecked, this value would add a second line that reads as a startup
        // identifier. The whole token is dropped rather than cut at the break, and the other token
        // is kept.
        QTest::newRow("line break left out") << QByteArray("w\nDESKTOP_STARTUP_ID=forged")
                                             << QByteArray("s") << ActivationRequest{"", "s"};
        QTest::newRow("too long left out")
            << QByteArray::fromStdString(LongToken + "b") << QByteArray() << ActivationRequest{};
    }
    void fromEnvironment() {
        QFETCH(QByteArray, wayland);
        QFETCH(QByteArray, startup);
        QFETCH(ActivationRequest, request);
        // An empty column means the variable is unset, not set to an empty value. Unsetting also
        // clears whatever the test itself was started with.
        const auto set = [](const char* name, const QByteArray& value) {
            if (value.isEmpty())
                qunsetenv(name);
            else
                qputenv(name, value);
        };
        set("XDG_ACTIVATION_TOKEN", wayland);
        set("DESKTOP_STARTUP_ID", startup);
        const ActivationRequest read = activationRequestFromEnvironment();
        // Cleared before the check, because a failing QVERIFY returns at once and would leave the
        // variables set for later tests.
        qunsetenv("XDG_ACTIVATION_TOKEN");
        qunsetenv("DESKTOP_STARTUP_ID");
        QVERIFY(read == request);
    }

    // The time a launcher puts at the end of the identifier, and nothing else taken for it.
    void startupTime_data() {
        QTest::addColumn<QByteArray>("id");
        QTest::addColumn<qint64>("time"); // -1: none
        QTest::newRow("launcher") << QByteArray("launcher-1234-host-kestal-0_TIME5678") << 5678LL;
        // The marker may also occur earlier in the identifier; the last one counts, giving 22 and
        // not 1.
        QTest::newRow("the last marker") << QByteArray("a_TIME1_TIME22") << 22LL;
        // 4294967295 is the largest 32-bit unsigned value; the "too large" row is one above it.
        QTest::newRow("largest") << QByteArray("x_TIME4294967295") << 4294967295LL;
        // Zero is a time that was found, distinct from finding none.
        QTest::newRow("zero") << QByteArray("x_TIME0") << 0LL;
        QTest::newRow("too large") << QByteArray("x_TIME4294967296") << -1LL;
        // The value would be just 1, so it is the number of digits that is refused, not the size.
        QTest::newRow("eleven digits") << QByteArray("x_TIME00000000001") << -1LL;
        QTest::newRow("no digits") << QByteArray("x_TIME") << -1LL;
        QTest::newRow("more after it") << QByteArray("x_TIME12-host") << -1LL;
        QTest::newRow("no marker") << QByteArray("launcher-1234") << -1LL;
        QTest::newRow("lower case") << QByteArray("x_time12") << -1LL;
    }
    void startupTime() {
        QFETCH(QByteArray, id);
        QFETCH(qint64, time);
        const auto read = startupTimestamp(id.toStdString());
        // -1 expects no value, while 0 and above expect one. The value is compared only if there
        // is one, so an empty result is never dereferenced.
        QCOMPARE(read.has_value(), time >= 0);
        if (read)
            QCOMPARE(qint64(*read), time);
    }

    void startupRemoval_data() {
        QTest::addColumn<QByteArray>("id");
        QTest::addColumn<QByteArray>("message");
        QTest::newRow("plain") << QByteArray("l-1_TIME5") << QByteArray("remove: ID=l-1_TIME5");
        QTest::newRow("blank") << QByteArray("a b") << QByteArray("remove: ID=\"a b\"");
        // Without the C++ escapes the identifier is a"b\c. It is put in quotes, and its own quote
        // and backslash each get a backslash in front, giving "a\"b\\c".
        QTest::newRow("quote and backslash")
            << QByteArray("a\"b\\c") << QByteArray("remove: ID=\"a\\\"b\\\\c\"");
    }
    void startupRemoval() {
        QFETCH(QByteArray, id);
        QFETCH(QByteArray, message);
        QCOMPARE(QByteArray::fromStdString(startupRemovalMessage(id.toStdString())), message);
    }
};

// The guiless main creates a QCoreApplication, so these tests run without a display.
QTEST_GUILESS_MAIN(TestActivationRequest)
#include "test_activation_request.moc"
