// The local channel on Windows: a named pipe of the user's, made or refused at once, nothing
// waiting past its deadline, a read stopping at its limit, no handle inherited by a program
// the client starts, an access list that admits the user alone, and a name that a pipe made
// first by someone else does not hand over.
#include "service/system/local_channel.h"

#include <QCryptographicHash>
#include <QTemporaryDir>
#include <QTest>
#include <windows.h>
// (the other headers of Windows need windows.h before them)
#include <aclapi.h>
#include <sddl.h>

namespace {

using kestal::sys::LocalChannel;
using Clock = std::chrono::steady_clock;

HANDLE handleOf(const LocalChannel& channel) {
    // NOLINTNEXTLINE(performance-no-int-to-ptr): the channel's own handle
    return reinterpret_cast<HANDLE>(channel.nativeHandle());
}

bool inherited(HANDLE handle) {
    DWORD flags = 0;
    return !::GetHandleInformation(handle, &flags) || (flags & HANDLE_FLAG_INHERIT) != 0;
}

std::wstring sidText(PSID sid) {
    wchar_t* text = nullptr;
    if (!::ConvertSidToStringSidW(sid, &text))
        return {};
    std::wstring value(text);
    ::LocalFree(text);
    return value;
}

std::wstring currentUser() {
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token))
        return {};
    DWORD size = 0;
    ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> user(size);
    const bool read = ::GetTokenInformation(token, TokenUser, user.data(), size, &size);
    ::CloseHandle(token);
    return read ? sidText(reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid) : std::wstring();
}

// Who the pipe's access list lets in, and whether it is protected from inheritance.
QStringList admitted(HANDLE pipe, bool& isProtected) {
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    QStringList who;
    if (::GetSecurityInfo(pipe, SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                          &dacl, nullptr, &descriptor) != ERROR_SUCCESS)
        return {"(unreadable)"};
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    ::GetSecurityDescriptorControl(descriptor, &control, &revision);
    isProtected = (control & SE_DACL_PROTECTED) != 0;
    for (DWORD i = 0; dacl != nullptr && i < dacl->AceCount; ++i) {
        void* entry = nullptr;
        if (::GetAce(dacl, i, &entry) &&
            static_cast<ACE_HEADER*>(entry)->AceType == ACCESS_ALLOWED_ACE_TYPE)
            who << QString::fromStdWString(
                sidText(&static_cast<ACCESS_ALLOWED_ACE*>(entry)->SidStart));
    }
    if (dacl == nullptr)
        who << "(no access list: everyone)";
    ::LocalFree(descriptor);
    return who;
}

// The pipe a channel name stands for, as the Windows half names it: the same for every start
// of the user, whatever the length of the name.
std::wstring pipeOf(const std::string& name) {
    const QByteArray digest =
        QCryptographicHash::hash(QByteArray::fromStdString(name), QCryptographicHash::Sha256)
            .toHex()
            .left(32);
    return L"\\\\.\\pipe\\fr.orvane.Kestal-" + QString::fromLatin1(digest).toStdWString();
}

} // namespace

class TestLocalChannelWin : public QObject {
    Q_OBJECT
private slots:
    void init() {
        QVERIFY(folder_.isValid());
        name_ = QFile::encodeName(folder_.filePath(QTest::currentTestFunction())).toStdString();
    }

    // A pipe's name has no length limit worth the name: any lock path fits.
    void anyNameFits() {
        const std::string longName(1000, 'a');
        QVERIFY(LocalChannel::nameFits(longName));
        QVERIFY(!LocalChannel::nameFits(""));
        const LocalChannel listener = LocalChannel::listenAt(longName);
        QVERIFY(listener.isValid());
        QVERIFY(LocalChannel::connectTo(longName).isValid());
    }

    void exchange() {
        const LocalChannel listener = LocalChannel::listenAt(name_);
        QVERIFY(listener.isValid());
        QVERIFY(!inherited(handleOf(listener)));
        LocalChannel none;
        QCOMPARE(listener.accept(none), LocalChannel::Accepted::NoneWaiting);
        QVERIFY(!none.isValid());

        const LocalChannel client = LocalChannel::connectTo(name_);
        QVERIFY(client.isValid());
        QVERIFY(!inherited(handleOf(client)));
        LocalChannel server;
        QCOMPARE(listener.accept(server), LocalChannel::Accepted::Connection);
        QVERIFY(server.isValid());
        QVERIFY(!inherited(handleOf(server)));

        const auto soon = Clock::now() + std::chrono::seconds(10);
        QVERIFY(client.sendAll("hello, running copy", soon));
        QVERIFY(server.waitReadable(soon));
        std::string text;
        QVERIFY(server.receive(text, 5));
        QCOMPARE(text, "hello");
        // At its limit a read takes nothing more.
        QVERIFY(server.receive(text, 5));
        QCOMPARE(text, "hello");
        QVERIFY(QTest::qWaitFor([&] { return server.receive(text, 100) && text.size() == 19; }));
        QCOMPARE(text, "hello, running copy");

        // And the other way, as the answer goes.
        QVERIFY(server.sendAll("shown\n", soon));
        QVERIFY(client.waitReadable(soon));
        std::string reply;
        QVERIFY(QTest::qWaitFor([&] { return client.receive(reply, 100) && reply.size() == 6; }));
        QCOMPARE(reply, "shown\n");
    }

    // Each connection gets an instance of its own; the listener waits for the next meanwhile.
    void connectionsOneAfterAnother() {
        const LocalChannel listener = LocalChannel::listenAt(name_);
        QVERIFY(listener.isValid());
        for (int i = 0; i < 3; ++i) {
            const LocalChannel client = LocalChannel::connectTo(name_);
            QVERIFY(client.isValid());
            LocalChannel server;
            QCOMPARE(listener.accept(server), LocalChannel::Accepted::Connection);
            QVERIFY(client.sendAll(std::to_string(i), Clock::now() + std::chrono::seconds(10)));
            QVERIFY(server.waitReadable(Clock::now() + std::chrono::seconds(10)));
            std::string text;
            QVERIFY(server.receive(text, 10));
            QCOMPARE(text, std::to_string(i));
        }
    }

    // Only the user: no entry for Everyone, the users of the computer or anyone else.
    void pipeAdmitsTheUserAlone() {
        const LocalChannel listener = LocalChannel::listenAt(name_);
        QVERIFY(listener.isValid());
        bool isProtected = false;
        const QStringList who = admitted(handleOf(listener), isProtected);
        QCOMPARE(who, QStringList{QString::fromStdWString(currentUser())});
        QVERIFY(isProtected);
    }

    void nothingArrivesByTheDeadline() {
        const LocalChannel listener = LocalChannel::listenAt(name_);
        const LocalChannel client = LocalChannel::connectTo(name_);
        LocalChannel server;
        QCOMPARE(listener.accept(server), LocalChannel::Accepted::Connection);
        QVERIFY(server.isValid());
        const auto before = Clock::now();
        QVERIFY(!server.waitReadable(before + std::chrono::milliseconds(200)));
        QVERIFY(Clock::now() - before < std::chrono::seconds(5));
        std::string text;
        QVERIFY(server.receive(text, 100));
        QCOMPARE(text, std::string());
        QVERIFY(client.isValid());
    }

    void peerHangsUp() {
        const LocalChannel listener = LocalChannel::listenAt(name_);
        LocalChannel client = LocalChannel::connectTo(name_);
        LocalChannel server;
        QCOMPARE(listener.accept(server), LocalChannel::Accepted::Connection);
        QVERIFY(server.isValid());
        QVERIFY(client.sendAll("bye", Clock::now() + std::chrono::seconds(10)));
        client.close();
        QVERIFY(!client.isValid());
        std::string text;
        QVERIFY(server.waitReadable(Clock::now() + std::chrono::seconds(10)));
        QVERIFY(QTest::qWaitFor([&] { return !server.receive(text, 100); }));
        QCOMPARE(text, "bye");
        // Sending to a peer that has gone fails.
        QVERIFY(!server.sendAll("anyone?", Clock::now() + std::chrono::seconds(1)));
    }

    // A pipe's name goes with its last handle: a crashed copy leaves nothing that stops the
    // next one.
    void nothingListens() {
        QVERIFY(!LocalChannel::connectTo(name_).isValid());
        {
            const LocalChannel gone = LocalChannel::listenAt(name_);
            QVERIFY(gone.isValid());
        }
        QVERIFY(!LocalChannel::connectTo(name_).isValid());
        const LocalChannel next = LocalChannel::listenAt(name_);
        QVERIFY(next.isValid());
        QVERIFY(LocalChannel::connectTo(name_).isValid());
    }

    // A second listener under the name, or a pipe someone made there first with an access
    // list open to everyone, keeps the name: listening there is refused, not shared.
    void nameTakenFirstIsNotShared() {
        const LocalChannel first = LocalChannel::listenAt(name_);
        QVERIFY(first.isValid());
        QVERIFY(!LocalChannel::listenAt(name_).isValid());

        const std::string other = name_ + "-other";
        SECURITY_DESCRIPTOR open{};
        QVERIFY(::InitializeSecurityDescriptor(&open, SECURITY_DESCRIPTOR_REVISION));
        QVERIFY(::SetSecurityDescriptorDacl(&open, TRUE, nullptr, FALSE)); // everyone, anything
        SECURITY_ATTRIBUTES attributes{sizeof attributes, &open, FALSE};
        HANDLE squatter = ::CreateNamedPipeW(pipeOf(other).c_str(), PIPE_ACCESS_DUPLEX,
                                             PIPE_TYPE_BYTE | PIPE_WAIT, PIPE_UNLIMITED_INSTANCES,
                                             512, 512, 0, &attributes);
        QVERIFY(squatter != INVALID_HANDLE_VALUE);
        QVERIFY(!LocalChannel::listenAt(other).isValid());
        ::CloseHandle(squatter);
        QVERIFY(LocalChannel::listenAt(other).isValid());
    }

    void moved() {
        LocalChannel listener = LocalChannel::listenAt(name_);
        const std::intptr_t handle = listener.nativeHandle();
        LocalChannel other = std::move(listener);
        QVERIFY(!listener.isValid()); // NOLINT(bugprone-use-after-move): what a move leaves
        QCOMPARE(other.nativeHandle(), handle);
        other = LocalChannel();
        QVERIFY(!other.isValid());
        QVERIFY(!LocalChannel::connectTo(name_).isValid());
    }

private:
    QTemporaryDir folder_;
    std::string name_;
};

QTEST_GUILESS_MAIN(TestLocalChannelWin)
#include "test_local_channel_win.moc"
