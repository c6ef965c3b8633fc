// The process's own access list on Windows: once its memory is kept private, no process of the
// user may read or write its memory, start a thread in it or take its handles, and the user's
// tools may still wait for it, ask its name and end it (the installer ends a running copy).
#include "service/system/process_privacy.h"

#include <QtTest>
#include <windows.h>

namespace {

bool runsUnderWine() {
    HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

} // namespace

class TestProcessPrivacyWin : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void refused_data();
    void refused();
    void granted_data();
    void granted();
};

void TestProcessPrivacyWin::initTestCase() {
    // Opened by its number, as another process would: the pseudo-handle of the process itself
    // is granted everything whatever the list says.
    QVERIFY(kestal::sys::keepMemoryPrivate());
}

void TestProcessPrivacyWin::refused_data() {
    QTest::addColumn<unsigned>("rights");
    QTest::newRow("read its memory") << unsigned(PROCESS_VM_READ);
    QTest::newRow("write its memory") << unsigned(PROCESS_VM_WRITE | PROCESS_VM_OPERATION);
    QTest::newRow("start a thread in it") << unsigned(PROCESS_CREATE_THREAD);
    QTest::newRow("take its handles") << unsigned(PROCESS_DUP_HANDLE);
    QTest::newRow("change its list") << unsigned(WRITE_DAC);
}

void TestProcessPrivacyWin::refused() {
    QFETCH(unsigned, rights);
    if (rights == WRITE_DAC && runsUnderWine())
        QSKIP("Wine lets the owner change an object's list whatever the list says: it knows no "
              "owner rights entry (OW), which Windows has since Vista");
    HANDLE process = ::OpenProcess(rights, FALSE, ::GetCurrentProcessId());
    if (process != nullptr)
        ::CloseHandle(process);
    QVERIFY(process == nullptr);
    QCOMPARE(::GetLastError(), DWORD(ERROR_ACCESS_DENIED));
}

void TestProcessPrivacyWin::granted_data() {
    QTest::addColumn<unsigned>("rights");
    QTest::newRow("wait for it") << unsigned(SYNCHRONIZE);
    QTest::newRow("ask its name") << unsigned(PROCESS_QUERY_LIMITED_INFORMATION);
    QTest::newRow("end it") << unsigned(PROCESS_TERMINATE);
}

void TestProcessPrivacyWin::granted() {
    QFETCH(unsigned, rights);
    HANDLE process = ::OpenProcess(rights, FALSE, ::GetCurrentProcessId());
    QVERIFY2(process != nullptr, qPrintable(QString::number(::GetLastError())));
    ::CloseHandle(process);
}

QTEST_GUILESS_MAIN(TestProcessPrivacyWin)
#include "test_process_privacy_win.moc"
