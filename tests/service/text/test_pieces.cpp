// The one splitter at a separator, with the three rules its callers name.
#include "service/text/pieces.h"

#include <QtTest>

using namespace kestal;

Q_DECLARE_METATYPE(kestal::Pieces)

class TestPieces : public QObject {
    Q_OBJECT

private slots:
    void pieces_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<char>("separator");
        QTest::addColumn<Pieces>("which");
        QTest::addColumn<QByteArrayList>("pieces");
        auto row = [](const char* name, QByteArray text, char separator, Pieces which,
                      QByteArrayList pieces) {
            QTest::newRow(name) << text << separator << which << pieces;
        };
        row("all: empty text", "", ',', Pieces::All, {""});
        row("all: one piece", "abc", ',', Pieces::All, {"abc"});
        row("all: empty pieces kept", ",a,,b,", ',', Pieces::All, {"", "a", "", "b", ""});
        row("all: separator only", ",", ',', Pieces::All, {"", ""});
        row("all: host labels", "www.orvane.fr", '.', Pieces::All, {"www", "orvane", "fr"});
        row("not empty: empty text", "", ';', Pieces::NotEmpty, {});
        row("not empty: topic words", "KES1;null;Title;1", ';', Pieces::NotEmpty,
            {"KES1", "null", "Title", "1"});
        row("not empty: empty pieces dropped", ";;a;;b;", ';', Pieces::NotEmpty, {"a", "b"});
        row("not empty: separators only", ";;;", ';', Pieces::NotEmpty, {});
        row("not empty: URL path", "http://host/icons/x.png", '/', Pieces::NotEmpty,
            {"http:", "host", "icons", "x.png"});
        row("terminated: empty text", "", '\n', Pieces::Terminated, {});
        row("terminated: last line ended", "a\nb\n", '\n', Pieces::Terminated, {"a", "b"});
        row("terminated: last line not ended", "a\nb", '\n', Pieces::Terminated, {"a", "b"});
        row("terminated: empty lines kept", "\na\n\nb\n\n", '\n', Pieces::Terminated,
            {"", "a", "", "b", ""});
        row("terminated: one line break", "\n", '\n', Pieces::Terminated, {""});
        row("terminated: CR stays in the line", "a\r\nb\r\n", '\n', Pieces::Terminated,
            {"a\r", "b\r"});
        row("NUL bytes are plain bytes", QByteArray("a\0b,c", 5), ',', Pieces::All,
            {QByteArray("a\0b", 3), "c"});
    }
    void pieces() {
        QFETCH(QByteArray, text);
        QFETCH(char, separator);
        QFETCH(Pieces, which);
        QFETCH(QByteArrayList, pieces);
        const std::string_view view(text.constData(), static_cast<std::size_t>(text.size()));
        QByteArrayList visited;
        forEachPiece(view, separator, which, [&](std::string_view piece) {
            QVERIFY(piece.data() >= view.data() &&
                    piece.data() + piece.size() <= view.data() + view.size());
            visited << QByteArray(piece.data(), static_cast<qsizetype>(piece.size()));
        });
        QCOMPARE(visited, pieces);
    }
};

QTEST_GUILESS_MAIN(TestPieces)
#include "test_pieces.moc"
