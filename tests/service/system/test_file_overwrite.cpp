// Writing over a file where its bytes lie, on each system: the new text from the first byte, the
// file cut to what is kept, nothing written where it would grow or where the entry is not a
// file of the user's; and the file held open for reading, which tells a folder from a file.
#include "service/system/atomic_write.h"
#include "service/system/file_handle.h"
#include "service/system/file_overwrite.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using kestal::sys::FileAccess;
using kestal::sys::FileHandle;
using kestal::sys::overwriteInPlace;

namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
}

bool writeAll(const QString& path, const QByteArray& text) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text) == text.size();
}

std::string native(const QString& path) {
    return QDir::toNativeSeparators(path).toStdString();
}

const QByteArray Remembered = "[General]\nID=4242\nName=Jeanne\nStore=12\n";

} // namespace

class TestFileOverwrite : public QObject {
    Q_OBJECT

private slots:
    void overwrites_data();
    void overwrites();
    void refusesWhatIsNotTheUsersFile();
    void holdsAFileToRead();
};

void TestFileOverwrite::overwrites_data() {
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<int>("keep");
    QTest::addColumn<QByteArray>("after");

    // The new text padded with blanks to the old size, then cut after the text.
    const QByteArray forgotten = "[General]\nID=\nName=\nStore=12\n";
    QTest::newRow("padded, then cut")
        << forgotten + QByteArray(Remembered.size() - forgotten.size(), ' ')
        << int(forgotten.size()) << forgotten;
    QTest::newRow("as long as the file")
        << QByteArray(Remembered.size(), '#') << int(Remembered.size())
        << QByteArray(Remembered.size(), '#');
    QTest::newRow("everything cut") << QByteArray("x") << 0 << QByteArray();
}

void TestFileOverwrite::overwrites() {
    QFETCH(QByteArray, contents);
    QFETCH(int, keep);
    QFETCH(QByteArray, after);
    QTemporaryDir dir;
    const QString path = dir.filePath("settings.ini");
    QVERIFY(writeAll(path, Remembered));

    std::string why;
    QVERIFY2(overwriteInPlace(native(path), contents.toStdString(), std::size_t(keep), why),
             why.c_str());
    QCOMPARE(readAll(path), after);
    // Nothing beside it: the file itself was written.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"settings.ini"});
}

void TestFileOverwrite::refusesWhatIsNotTheUsersFile() {
    QTemporaryDir dir;
    const QString path = dir.filePath("settings.ini");
    QVERIFY(writeAll(path, Remembered));
    std::string why;

    // Longer than the file: it would grow, which asks the disk for room.
    QVERIFY(!overwriteInPlace(native(path), Remembered.toStdString() + "more", 3, why));
    QVERIFY(!why.empty());
    // Keeping more than what is written would keep old bytes after the new text.
    QVERIFY(!overwriteInPlace(native(path), "ID=", 10, why));
    QCOMPARE(readAll(path), Remembered);

    QVERIFY(!overwriteInPlace(native(dir.filePath("missing.ini")), "", 0, why));
    QVERIFY(!QFile::exists(dir.filePath("missing.ini")));
    QVERIFY(QDir(dir.path()).mkdir("folder.ini"));
    QVERIFY(!overwriteInPlace(native(dir.filePath("folder.ini")), "", 0, why));
#ifndef _WIN32
    // (a link on Windows is a reparse point that Wine does not make)
    QVERIFY(QFile::link(path, dir.filePath("link.ini")));
    QVERIFY(!overwriteInPlace(native(dir.filePath("link.ini")), "x", 1, why));
    QCOMPARE(readAll(path), Remembered);
#endif
}

void TestFileOverwrite::holdsAFileToRead() {
    QTemporaryDir dir;
    const QString path = dir.filePath("settings.ini");
    QVERIFY(writeAll(path, Remembered));

    const FileHandle file = FileHandle::openPath(native(path));
    QVERIFY2(file.isOpen(), file.error().c_str());
    QCOMPARE(file.access().kind, FileAccess::Kind::Regular);
    QCOMPARE(file.access().owner, FileAccess::Owner::User);
    std::string bytes;
    // A limit far above the size reads the file; one below it reads that much.
    QVERIFY(file.readAll(std::size_t(1) << 30, bytes));
    QCOMPARE(QByteArray::fromStdString(bytes), Remembered);
    QVERIFY(file.readAll(5, bytes));
    QCOMPARE(bytes, std::string("[Gene"));
    QVERIFY(file.readAt(10, 7, bytes));
    QCOMPARE(bytes, std::string("ID=4242"));
#ifndef _WIN32
    // The file may be replaced while it is held (as another copy of the program saves its
    // settings), and what is held is still the old one. (Wine refuses to replace a file that
    // is held, whatever the share mode it was opened with: there the read holds the file only
    // as long as it reads.)
    std::string why;
    QVERIFY2(kestal::sys::writeAndReplace(native(path), ".new", "new", why), why.c_str());
    QCOMPARE(readAll(path), QByteArray("new"));
    QVERIFY(file.readAll(1024, bytes));
    QCOMPARE(QByteArray::fromStdString(bytes), Remembered);
#endif

    const FileHandle folder = FileHandle::openPath(native(dir.path()));
    QVERIFY2(folder.isOpen(), folder.error().c_str());
    QCOMPARE(folder.access().kind, FileAccess::Kind::Folder);
    QCOMPARE(FileHandle::openPath(native(dir.filePath("missing"))).failure(),
             FileHandle::Failure::Missing);
}

QTEST_GUILESS_MAIN(TestFileOverwrite)
#include "test_file_overwrite.moc"
