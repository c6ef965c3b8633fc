// The local channel under the single-instance exchange: connections are made or refused at once,
// nothing waits past its deadline, a read stops at its limit, and no descriptor outlives the
// program's exec of another.
#include "service/system/local_channel.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>

namespace {

using kestal::sys::LocalChannel;
using Clock = std::chrono::steady_clock;

// Call this on a valid channel only: for a closed descriptor fcntl gives -1, which has both bits
// set and would pass. Close-on-exec belongs to the descriptor and non-blocking to the open file,
// hence the two queries.
bool closeOnExecAndNonBlocking(const LocalChannel& channel) {
    const int fd = int(channel.nativeHandle());
    return (::fcntl(fd, F_GETFD) & FD_CLOEXEC) != 0 && (::fcntl(fd, F_GETFL) & O_NONBLOCK) != 0;
}

} // namespace

class TestLocalChannel : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test. The path is kept as encoded bytes because a socket address holds
    // bytes, not a QString.
    void init() {
        QVERIFY(folder_.isValid());
        path_ = QFile::encodeName(folder_.filePath("socket")).toStdString();
    }
    // Closing a Unix socket leaves its file behind, and a name that exists cannot be bound again:
    // without this the next test could not listen.
    void cleanup() { QFile::remove(folder_.filePath("socket")); }

    void pathFits() {
        // One byte is kept for the closing zero: where sun_path has 108 bytes, a name of 107 fits
        // and one of 108 does not.
        const std::size_t room = sizeof(sockaddr_un::sun_path);
        QVERIFY(LocalChannel::nameFits(std::string(room - 1, 'a')));
        QVERIFY(!LocalChannel::nameFits(std::string(room, 'a')));
        QVERIFY(!LocalChannel::nameFits(""));
        QVERIFY(!LocalChannel::listenAt(std::string(room, 'a')).isValid());
        QVERIFY(!LocalChannel::connectTo(std::string(room, 'a')).isValid());
    }

    void exchange() {
        const LocalChannel listener = LocalChannel::listenAt(path_);
        QVERIFY(listener.isValid());
        QVERIFY(closeOnExecAndNonBlocking(listener));
        LocalChannel none;
        QCOMPARE(listener.accept(none), LocalChannel::Accepted::NoneWaiting);
        QVERIFY(!none.isValid());

        // The system queues the connection until it is accepted, so one thread can play both ends.
        const LocalChannel client = LocalChannel::connectTo(path_);
        QVERIFY(client.isValid());
        QVERIFY(closeOnExecAndNonBlocking(client));
        LocalChannel server;
        QCOMPARE(listener.accept(server), LocalChannel::Accepted::Connection);
        QVERIFY(server.isValid());
        // Checked apart from the listener, since on Linux an accepted socket does not inherit
        // these flags.
        QVERIFY(closeOnExecAndNonBlocking(server));

        const auto soon = Clock::now() + std::chrono::seconds(10);
        QVERIFY(client.sendAll("hello, running copy", soon));
        QVERIFY(server.waitReadable(soon));
        std::string text;
        // The text grows across calls and the limit counts its whole length: 5 gives "hello", 5
        // again adds nothing, 100 brings the rest.
        QVERIFY(server.receive(text, 5));
        QCOMPARE(text, "hello");
        // At its limit a read takes nothing more.
        QVERIFY(server.receive(text, 5));
        QCOMPARE(text, "hello");
        QVERIFY(server.receive(text, 100));
        QCOMPARE(text, "hello, running copy");
    }

    void nothingArrivesByTheDeadline() {
        const LocalChannel listener = LocalChannel::listenAt(path_);
        const LocalChannel client = LocalChannel::connectTo(path_);
        LocalChannel server;
        QCOMPARE(listener.accept(server), LocalChannel::Accepted::Connection);
        QVERIFY(server.isValid());
        // A deadline already reached makes this a look without a wait.
        QVERIFY(!server.waitReadable(Clock::now()));
        std::string text;
        // Nothing to read yet is still success, with the text left empty; false is what a hang-up
        // gives, as in peerHangsUp.
        QVERIFY(server.receive(text, 100));
        QCOMPARE(text, std::string());
        QVERIFY(client.isValid());
    }

    void peerHangsUp() {
        const LocalChannel listener = LocalChannel::listenAt(path_);
        LocalChannel client = LocalChannel::connectTo(path_);
        LocalChannel server;
        QCOMPARE(listener.accept(server), LocalChannel::Accepted::Connection);
        QVERIFY(server.isValid());
        QVERIFY(client.sendAll("bye", Clock::now()));
        client.close();
        QVERIFY(!client.isValid());
        std::string text;
        QVERIFY(server.waitReadable(Clock::now() + std::chrono::seconds(10)));
        // The end of the connection gives false, yet the bytes sent before it are delivered, so a
        // caller should look at the text too.
        QVERIFY(!server.receive(text, 100));
        QCOMPARE(text, "bye");
        // Sending to a peer that has gone fails, without a signal.
        QVERIFY(!server.sendAll("anyone?", Clock::now()));
    }

    void nothingListens() {
        QVERIFY(!LocalChannel::connectTo(path_).isValid());
        {
            // Closed without being removed, as a crashed copy leaves it.
            const LocalChannel gone = LocalChannel::listenAt(path_);
            QVERIFY(gone.isValid());
        }
        QVERIFY(QFile::exists(folder_.filePath("socket")));
        QVERIFY(!LocalChannel::connectTo(path_).isValid());
        // Listening does not take over a leftover name: the file has to be removed first.
        QVERIFY(!LocalChannel::listenAt(path_).isValid());
        QFile::remove(folder_.filePath("socket"));
        QFile plain(folder_.filePath("socket"));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        QVERIFY(!LocalChannel::connectTo(path_).isValid());
    }

    void moved() {
        LocalChannel listener = LocalChannel::listenAt(path_);
        // The bare number is kept to ask the system about the descriptor once no channel holds it.
        const auto fd = int(listener.nativeHandle());
        LocalChannel other = std::move(listener);
        QVERIFY(!listener.isValid()); // NOLINT(bugprone-use-after-move): what a move leaves
        QCOMPARE(int(other.nativeHandle()), fd);
        // Assigning over a channel closes what it held. Nothing may open a descriptor before the
        // check below, or the number could be in use again.
        other = LocalChannel();
        QVERIFY(!other.isValid());
        QCOMPARE(::fcntl(fd, F_GETFD), -1);
    }

private:
    // One folder serves all the tests, so each must leave the socket's name free for the next.
    QTemporaryDir folder_;
    std::string path_;
};

QTEST_GUILESS_MAIN(TestLocalChannel)
#include "test_local_channel.moc"
