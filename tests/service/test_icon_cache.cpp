// The icon cache keeps PNG pictures only, and a failed write leaves nothing behind.
#include "service/icon_cache.h"

#include <QtTest>
#include <unistd.h>

using namespace kestal;

namespace {

// P is not a hex digit, so the escape \x89 ends before it and the literal holds exactly eight
// bytes.
const QByteArray kSignature("\x89PNG\r\n\x1a\n", 8);

// Hidden files are listed too, so a temporary file whose name starts with a dot would not go
// unseen.
QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

} // namespace

class TestIconCache : public QObject {
    Q_OBJECT

private slots:
    void isPng_data();
    void isPng();
    void storesPngOnly_data();
    void storesPngOnly();
    void unwritableFolder_data();
    void unwritableFolder();
};

void TestIconCache::isPng_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("png");
    // The length is given because the text starts with NUL bytes, at which the array would
    // otherwise end.
    QTest::newRow("signature and data") << kSignature + QByteArray("\0\0\0\rIHDR", 8) << true;
    QTest::newRow("signature alone") << kSignature << true;
    // One byte short of the signature must be refused, without reading past the end.
    QTest::newRow("signature cut short") << kSignature.left(7) << false;
    QTest::newRow("empty") << QByteArray() << false;
    // What a transfer in text mode leaves: CR LF has become LF, and seven bytes remain.
    QTest::newRow("line ends translated") << QByteArray("\x89PNG\n\x1a\n", 7) << false;
    QTest::newRow("HTML page") << QByteArray("<html>404</html>") << false;
    QTest::newRow("GIF") << QByteArray("GIF89a\x01\x00\x01\x00", 10) << false;
}

void TestIconCache::isPng() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, png);
    QCOMPARE(IsPng(bytes.toStdString()), png);
}

void TestIconCache::storesPngOnly_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("stored");
    // The filler is no real picture: the signature alone decides what is stored.
    QTest::newRow("PNG") << kSignature + QByteArray(5000, '\x7f') << true;
    QTest::newRow("HTML error page") << QByteArray("<html>502 Bad Gateway</html>") << false;
    QTest::newRow("empty download") << QByteArray() << false;
}

void TestIconCache::storesPngOnly() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, stored);
    QTemporaryDir dir;
    const QString path = dir.filePath("0123456789abcdef0123456789abcdef.png");
    QCOMPARE(StoreIcon(path.toStdString(), bytes.toStdString()), stored);
    // Only the icon itself may remain: no temporary file in the folder.
    QCOMPARE(filesIn(dir.path()),
             stored ? QStringList{"0123456789abcdef0123456789abcdef.png"} : QStringList{});
    if (stored) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // All 5008 bytes must arrive, not just the signature.
        QCOMPARE(file.readAll(), bytes);
    }
}

void TestIconCache::unwritableFolder_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("folder without write permission") << "read-only";
    QTest::newRow("folder missing") << "missing";
    QTest::newRow("folder is a file") << "file";
}

// The missing case needs no branch below: the folder is simply not made.
void TestIconCache::unwritableFolder() {
    QFETCH(QString, kind);
    QTemporaryDir dir;
    QString folder = dir.filePath("cache");
    if (kind == "read-only") {
        // The super-user can write in spite of the mode, so StoreIcon would succeed and the test
        // would fail for no reason.
        if (::geteuid() == 0)
            QSKIP("permissions do not bind the super-user");
        QVERIFY(QDir(dir.path()).mkdir("cache"));
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    } else if (kind == "file") {
        QFile file(folder);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    const QString path = folder + "/icon.png";
    // The bytes pass as PNG, so a refusal can only come from the folder.
    QVERIFY(!StoreIcon(path.toStdString(), (kSignature + "data").toStdString()));
    QVERIFY(!QFileInfo::exists(path));
    if (kind == "read-only") {
        QCOMPARE(filesIn(folder), QStringList{});
        // Write permission comes back so that QTemporaryDir can clear the folder away.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
}

// Runs the tests with a QCoreApplication, so they need no display.
QTEST_GUILESS_MAIN(TestIconCache)
#include "test_icon_cache.moc"
