// The one control-byte test, for both sets its callers name.
#include "service/text/control_bytes.h"

#include <QtTest>

using namespace kestal;

class TestControlBytes : public QObject {
    Q_OBJECT

private slots:
    void bytes_data() {
        QTest::addColumn<int>("byte");
        QTest::addColumn<bool>("c0AndDelete");
        QTest::addColumn<bool>("c0Only");
        auto row = [](const char* name, int byte, bool c0AndDelete, bool c0Only) {
            QTest::newRow(name) << byte << c0AndDelete << c0Only;
        };
        row("NUL", 0x00, true, true);
        row("tab", 0x09, true, true);
        row("line feed", 0x0A, true, true);
        row("carriage return", 0x0D, true, true);
        row("escape", 0x1B, true, true);
        row("unit separator, the last C0 code", 0x1F, true, true);
        row("space", 0x20, false, false);
        row("tilde", 0x7E, false, false);
        row("DEL", 0x7F, true, false);
        row("first byte above ASCII", 0x80, false, false);
        row("a C1 code's second UTF-8 byte", 0x85, false, false);
        row("UTF-8 lead byte", 0xC3, false, false);
        row("0xFF", 0xFF, false, false);
    }
    void bytes() {
        QFETCH(int, byte);
        QFETCH(bool, c0AndDelete);
        QFETCH(bool, c0Only);
        const char c = static_cast<char>(byte);
        QCOMPARE(isControlByte(c), c0AndDelete);
        QCOMPARE(isControlByte(c, ControlSet::C0AndDelete), c0AndDelete);
        QCOMPARE(isControlByte(c, ControlSet::C0Only), c0Only);
    }

    void texts_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("c0AndDelete");
        QTest::addColumn<bool>("c0Only");
        QTest::newRow("empty") << QByteArray() << false << false;
        QTest::newRow("plain") << QByteArray("M. Dupont") << false << false;
        QTest::newRow("accents") << QByteArray("Ren\xC3\xA9") << false << false;
        QTest::newRow("line break at the end") << QByteArray("Dupont\n") << true << true;
        QTest::newRow("NUL inside") << QByteArray("Du\0pont", 7) << true << true;
        QTest::newRow("DEL at the start") << QByteArray("\x7F"
                                                        "Dupont")
                                          << true << false;
    }
    void texts() {
        QFETCH(QByteArray, text);
        QFETCH(bool, c0AndDelete);
        QFETCH(bool, c0Only);
        const std::string_view view(text.constData(), static_cast<std::size_t>(text.size()));
        QCOMPARE(holdsControlByte(view), c0AndDelete);
        QCOMPARE(holdsControlByte(view, ControlSet::C0Only), c0Only);
    }
};

QTEST_GUILESS_MAIN(TestControlBytes)
#include "test_control_bytes.moc"
