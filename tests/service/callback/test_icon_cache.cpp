// The icon cache keeps small, whole PNG pictures only, a failed write leaves nothing
// behind, and an icon that failed is remembered for the rest of the run.
#include "service/callback/icon_cache.h"
#include "service/settings/folder_lock.h"
#include "support/folder_rights.h"
#include "support/png_pictures.h"

#include <QtTest>

using namespace kestal;

namespace {

const QByteArray Signature("\x89PNG\r\n\x1a\n", 8);

QByteArray png(unsigned width, unsigned height) {
    return QByteArray::fromStdString(test::pngPicture(width, height));
}

// Every file of the folder but the lock file that its writers share.
QStringList filesIn(const QString& folder) {
    QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    files.removeOne(kestal::FolderLock::LockFileName);
    return files;
}

} // namespace

class TestIconCache : public QObject {
    Q_OBJECT

private slots:
    void usableIcon_data();
    void usableIcon();
    void storesPngOnly_data();
    void storesPngOnly();
    void unwritableFolder_data();
    void unwritableFolder();
    void failuresAreRememberedPerPath();
};

void TestIconCache::usableIcon_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("usable");
    const QByteArray icon = png(33, 30);
    QByteArray badChecksum = icon;
    badChecksum[badChecksum.indexOf("IDAT") + 6] ^= 0x55;
    QTest::newRow("33 x 30 picture") << icon << true;
    QTest::newRow("256 x 256, the largest") << png(256, 256) << true;
    QTest::newRow("257 wide") << png(257, 1) << false;
    QTest::newRow("257 high") << png(1, 257) << false;
    QTest::newRow("declares 5000 x 5000")
        << QByteArray::fromStdString(test::withDeclaredSize(icon.toStdString(), 5000, 5000))
        << false;
    QTest::newRow("declares 0 x 30")
        << QByteArray::fromStdString(test::withDeclaredSize(icon.toStdString(), 0, 30)) << false;
    QTest::newRow("cut in the middle") << icon.left(icon.size() / 2) << false;
    QTest::newRow("cut before the end chunk") << icon.left(icon.indexOf("IEND") - 4) << false;
    QTest::newRow("damaged pixel data") << badChecksum << false;
    QTest::newRow("signature and header only")
        << Signature + QByteArray("\0\0\0\rIHDR", 8) << false;
    QTest::newRow("signature alone") << Signature << false;
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("HTML page") << QByteArray("<html>404</html>") << false;
    QTest::newRow("GIF") << QByteArray("GIF89a\x01\x00\x01\x00", 10) << false;
}

void TestIconCache::usableIcon() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, usable);
    QCOMPARE(isUsableIcon(bytes.toStdString()), usable);
}

void TestIconCache::storesPngOnly_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("stored");
    QTest::newRow("PNG") << png(33, 30) << true;
    QTest::newRow("PNG signature only") << Signature + QByteArray(5000, '\x7f') << false;
    QTest::newRow("HTML error page") << QByteArray("<html>502 Bad Gateway</html>") << false;
    QTest::newRow("empty download") << QByteArray() << false;
}

void TestIconCache::storesPngOnly() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, stored);
    QTemporaryDir dir;
    const QString path = dir.filePath("0123456789abcdef0123456789abcdef.png");
    QCOMPARE(storeIcon(path.toStdString(), bytes.toStdString()), stored);
    // Only the icon itself may remain: no temporary file in the folder.
    QCOMPARE(filesIn(dir.path()),
             stored ? QStringList{"0123456789abcdef0123456789abcdef.png"} : QStringList{});
    if (stored) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), bytes);
    }
}

void TestIconCache::unwritableFolder_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("folder without write permission") << "read-only";
    QTest::newRow("folder missing") << "missing";
    QTest::newRow("folder is a file") << "file";
}

void TestIconCache::unwritableFolder() {
    QFETCH(QString, kind);
    QTemporaryDir dir;
    QString folder = dir.filePath("cache");
    if (kind == "read-only") {
        if (const char* why = test::folderRightsDoNotBind())
            QSKIP(why);
        QVERIFY(QDir(dir.path()).mkdir("cache"));
        QVERIFY(test::makeFolderUnwritable(folder));
    } else if (kind == "file") {
        QFile file(folder);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    const QString path = folder + "/icon.png";
    QVERIFY(!storeIcon(path.toStdString(), png(33, 30).toStdString()));
    QVERIFY(!QFileInfo::exists(path));
    if (kind == "read-only") {
        QCOMPARE(filesIn(folder), QStringList{});
        test::makeFolderWritable(folder);
    }
}

void TestIconCache::failuresAreRememberedPerPath() {
    const std::string path = "/nowhere/a/0123456789abcdef0123456789abcdef.png";
    QVERIFY(!iconFailed(path));
    markIconFailed(path);
    QVERIFY(iconFailed(path));
    QVERIFY(!iconFailed("/nowhere/b/0123456789abcdef0123456789abcdef.png"));
}

QTEST_GUILESS_MAIN(TestIconCache)
#include "test_icon_cache.moc"
