// The socket under the single-instance exchange: connections are made or refused at once,
// nothing waits past its deadline, a read stops at its limit, and no descriptor outlives the
// program's exec of another.
#include "app/local_socket.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>

namespace {

using Clock = std::chrono::steady_clock;

// Only for a valid socket: on a bad descriptor fcntl() returns -1, which has every bit set and
// would pass. Close-on-exec is a flag of the descriptor (F_GETFD), non-blocking one of the open
// file (F_GETFL), hence two calls.
bool closeOnExecAndNonBlocking(const LocalSocket& socket) {
    return (::fcntl(socket.fd(), F_GETFD) & FD_CLOEXEC) != 0 &&
           (::fcntl(socket.fd(), F_GETFL) & O_NONBLOCK) != 0;
}

} // namespace

class TestLocalSocket : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test; if it fails, Qt leaves that test out.
    void init() {
        QVERIFY(folder_.isValid());
        path_ = QFile::encodeName(folder_.filePath("socket")).toStdString();
    }
    // Closing a listener leaves its file behind, and listenAt() refuses a path that exists, so
    // without this the next test could not listen.
    void cleanup() { QFile::remove(folder_.filePath("socket")); }

    // sun_path must also hold the ending NUL: with 108 bytes, as on Linux, 107 characters fit and
    // 108 do not. Listening and connecting refuse a longer path too, rather than use a shortened
    // one.
    void pathFits() {
        const std::size_t room = sizeof(sockaddr_un::sun_path);
        QVERIFY(LocalSocket::pathFits(std::string(room - 1, 'a')));
        QVERIFY(!LocalSocket::pathFits(std::string(room, 'a')));
        QVERIFY(!LocalSocket::pathFits(""));
        QVERIFY(!LocalSocket::listenAt(std::string(room, 'a')).isValid());
        QVERIFY(!LocalSocket::connectTo(std::string(room, 'a')).isValid());
    }

    void exchange() {
        const LocalSocket listener = LocalSocket::listenAt(path_);
        QVERIFY(listener.isValid());
        QVERIFY(closeOnExecAndNonBlocking(listener));
        // Nobody has connected yet, so accept() returns at once. errno is read directly
        // afterwards, before another call can change it.
        QVERIFY(!listener.accept().isValid());
        QCOMPARE(errno, EAGAIN);

        // The system queues the connection until accept() takes it, which lets one thread play
        // both ends.
        const LocalSocket client = LocalSocket::connectTo(path_);
        QVERIFY(client.isValid());
        QVERIFY(closeOnExecAndNonBlocking(client));
        const LocalSocket server = listener.accept();
        QVERIFY(server.isValid());
        // On Linux an accepted socket does not inherit these flags from its listener, so it is
        // checked by itself.
        QVERIFY(closeOnExecAndNonBlocking(server));

        const auto soon = Clock::now() + std::chrono::seconds(10);
        QVERIFY(client.sendAll("hello, running copy", soon));
        QVERIFY(server.waitReadable(soon));
        std::string text;
        // The limit counts the whole text, not one call: 5 bytes come first, then none, and with a
        // limit of 100 the other 14 are appended.
        QVERIFY(server.receive(text, 5));
        QCOMPARE(text, "hello");
        // At its limit a read takes nothing more.
        QVERIFY(server.receive(text, 5));
        QCOMPARE(text, "hello");
        QVERIFY(server.receive(text, 100));
        QCOMPARE(text, "hello, running copy");
    }

    void nothingArrivesByTheDeadline() {
        const LocalSocket listener = LocalSocket::listenAt(path_);
        const LocalSocket client = LocalSocket::connectTo(path_);
        const LocalSocket server = listener.accept();
        QVERIFY(server.isValid());
        // The deadline has already come, so this looks once and does not wait.
        QVERIFY(!server.waitReadable(Clock::now()));
        std::string text;
        // True with no bytes means that the peer is still there but silent; false is kept for a
        // hang-up.
        QVERIFY(server.receive(text, 100));
        QCOMPARE(text, std::string());
        QVERIFY(client.isValid());
    }

    void peerHangsUp() {
        const LocalSocket listener = LocalSocket::listenAt(path_);
        LocalSocket client = LocalSocket::connectTo(path_);
        const LocalSocket server = listener.accept();
        QVERIFY(server.isValid());
        // A deadline of now is enough, as three bytes fit the empty buffer without waiting.
        QVERIFY(client.sendAll("bye", Clock::now()));
        client.close();
        QVERIFY(!client.isValid());
        std::string text;
        QVERIFY(server.waitReadable(Clock::now() + std::chrono::seconds(10)));
        // False reports the hang-up, yet the bytes sent before it are in the text: a caller must
        // look at both.
        QVERIFY(!server.receive(text, 100));
        QCOMPARE(text, "bye");
        // Sending to a peer that has gone fails, without a signal.
        QVERIFY(!server.sendAll("anyone?", Clock::now()));
    }

    // Connecting fails in three cases: no file, a socket file without a listener, and a plain
    // file.
    void nothingListens() {
        QVERIFY(!LocalSocket::connectTo(path_).isValid());
        {
            // Closed without being removed, as a crashed copy leaves it.
            const LocalSocket gone = LocalSocket::listenAt(path_);
            QVERIFY(gone.isValid());
        }
        QVERIFY(QFile::exists(folder_.filePath("socket")));
        QVERIFY(!LocalSocket::connectTo(path_).isValid());
        // A dead socket blocks a new listener until someone removes its file.
        QVERIFY(!LocalSocket::listenAt(path_).isValid());
        QFile::remove(folder_.filePath("socket"));
        QFile plain(folder_.filePath("socket"));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        QVERIFY(!LocalSocket::connectTo(path_).isValid());
    }

    void moved() {
        LocalSocket listener = LocalSocket::listenAt(path_);
        // Noted before the move, since the listener gives up its descriptor there.
        const int fd = listener.fd();
        LocalSocket other = std::move(listener);
        QVERIFY(!listener.isValid()); // NOLINT(bugprone-use-after-move): what a move leaves
        QCOMPARE(other.fd(), fd);
        other = LocalSocket();
        QVERIFY(!other.isValid());
        // Assigning over a socket closes the one it held; fcntl() fails because the number is no
        // longer open.
        QCOMPARE(::fcntl(fd, F_GETFD), -1);
    }

private:
    QTemporaryDir folder_;
    std::string path_;
};

QTEST_GUILESS_MAIN(TestLocalSocket)
#include "test_local_socket.moc"
