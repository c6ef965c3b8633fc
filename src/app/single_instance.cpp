#include "app/single_instance.h"

#include "service/settings/config_dir.h"

#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// How long the running copy waits for a whole request before it hangs up.
constexpr int RequestTimeMs = 2000;
// How long a later start waits between two tries while the running copy gets ready or ends.
constexpr auto RetryPause = std::chrono::milliseconds(20);
// Connections answered at once; a later one is closed unanswered and its start asks again.
constexpr qsizetype MaxConnections = 16;
constexpr std::string_view ShownReply = "shown\n";
constexpr std::string_view ClosingReply = "closing\n";

// A folder that only this user may enter, so that no one else can reach the socket, take
// the lock or put a file of their own in its place.
bool privateFolder(const std::string& folder) {
    struct stat status {};
    return !folder.empty() && folder.front() == '/' && ::stat(folder.c_str(), &status) == 0 &&
           S_ISDIR(status.st_mode) && status.st_uid == ::geteuid() && (status.st_mode & 077) == 0;
}

bool socketPathFits(const std::string& folder) {
    return LocalSocket::pathFits(folder + SingleInstance::SocketName);
}

// One try at handing the request to the running copy: true once its window is in front.
bool handOver(const std::string& socketPath, const std::string& request,
              Clock::time_point deadline) {
    const LocalSocket socket = LocalSocket::connectTo(socketPath);
    if (!socket.isValid() || !socket.sendAll(request, deadline))
        return false;
    // The answer is one short line; a longer one is no answer.
    std::string reply;
    while (reply.find('\n') == std::string::npos && reply.size() <= ClosingReply.size() &&
           socket.waitReadable(deadline) && socket.receive(reply, ClosingReply.size() + 1)) {
    }
    return reply == ShownReply;
}

// A connection to the running copy: one request read within its time and answered, all on
// the main thread without waiting, so that a peer that sends nothing holds up nothing.
class Connection : public QObject {
public:
    Connection(LocalSocket socket, const SingleInstance::BringToFront& bringToFront,
               QObject* parent)
        : QObject(parent), socket_(std::move(socket)), bringToFront_(bringToFront),
          readable_(socket_.fd(), QSocketNotifier::Read) {
        connect(&readable_, &QSocketNotifier::activated, this, [this] { read(); });
        QTimer::singleShot(RequestTimeMs, this, [this] { hangUp(); });
    }

private:
    void read() {
        const bool open = socket_.receive(received_, MaxActivationRequestBytes + 1);
        if (activationRequestEnd(received_) == std::string::npos) {
            if (!open || received_.size() > MaxActivationRequestBytes)
                hangUp();
            return;
        }
        readable_.setEnabled(false);
        if (const auto request = readActivationRequest(received_)) {
            const std::string_view reply = bringToFront_(*request) ? ShownReply : ClosingReply;
            // A few bytes into an empty buffer: no wait.
            socket_.sendAll(reply, Clock::now());
        }
        hangUp();
    }

    void hangUp() {
        readable_.setEnabled(false);
        socket_.close();
        deleteLater();
    }

    LocalSocket socket_;
    const SingleInstance::BringToFront& bringToFront_;
    std::string received_;
    // After the socket, so that it goes first: no notifier is left on a closed descriptor.
    QSocketNotifier readable_;
};

// Takes every connection waiting on the listener.
void acceptWaiting(const LocalSocket& listener, QSocketNotifier* listening,
                   const SingleInstance::BringToFront& bringToFront) {
    for (;;) {
        LocalSocket socket = listener.accept();
        if (socket.isValid()) {
            if (listening->children().size() < MaxConnections)
                new Connection(std::move(socket), bringToFront, listening);
            continue;
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return;
        if (errno == ECONNABORTED)
            continue;
        // Out of descriptors, say: rest a moment rather than be woken again at once.
        listening->setEnabled(false);
        QTimer::singleShot(RetryPause, listening, [listening] { listening->setEnabled(true); });
        return;
    }
}

} // namespace

std::string SingleInstance::defaultFolder() {
    // NOLINTNEXTLINE(concurrency-mt-unsafe): called on the main thread, the one that sets them
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr) {
        std::string folder = runtime;
        if (!folder.empty() && folder.back() != '/')
            folder += '/';
        if (privateFolder(folder) && socketPathFits(folder))
            return folder;
    }
    std::string settings = kestal::configDirectory();
    if (kestal::makeDirectories(settings) && privateFolder(settings) && socketPathFits(settings))
        return settings;
    return {};
}

SingleInstance::SingleInstance(std::string folder)
    : folder_(std::move(folder)), socketPath_(folder_.empty() ? "" : folder_ + SocketName) {}

SingleInstance::~SingleInstance() {
    // The socket goes before the lock: a copy that takes the lock next must not lose its
    // own socket to this one.
    stopListening();
    if (lockFd_ >= 0)
        ::close(lockFd_);
}

SingleInstance::Start SingleInstance::start(const ActivationRequest& request,
                                            std::chrono::milliseconds patience) {
    if (folder_.empty())
        return Start::Unguarded;
    // Not inherited by what the program starts (a web browser for an update), which would
    // otherwise hold the lock after the program has ended.
    const std::string lockPath = socketPath_ + ".lock";
    lockFd_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lockFd_ < 0)
        return Start::Unguarded;
    const std::string text = activationRequestText(request);
    const auto deadline = Clock::now() + patience;
    for (;;) {
        if (::flock(lockFd_, LOCK_EX | LOCK_NB) == 0)
            return Start::First;
        if (errno != EWOULDBLOCK && errno != EINTR) {
            ::close(lockFd_);
            lockFd_ = -1;
            return Start::Unguarded;
        }
        const bool shown = handOver(socketPath_, text, deadline);
        if (shown || Clock::now() >= deadline) {
            ::close(lockFd_);
            lockFd_ = -1;
            return shown ? Start::HandedOver : Start::NoAnswer;
        }
        std::this_thread::sleep_for(RetryPause);
    }
}

bool SingleInstance::listen(BringToFront bringToFront) {
    if (lockFd_ < 0 || listening_)
        return false;
    bringToFront_ = std::move(bringToFront);
    // This copy holds the lock, so no other runs: a file there is a crashed copy's socket.
    ::unlink(socketPath_.c_str());
    listener_ = LocalSocket::listenAt(socketPath_);
    if (!listener_.isValid())
        return false;
    listening_ = std::make_unique<QSocketNotifier>(listener_.fd(), QSocketNotifier::Read);
    QSocketNotifier* listening = listening_.get();
    QObject::connect(listening, &QSocketNotifier::activated, listening,
                     [this, listening] { acceptWaiting(listener_, listening, bringToFront_); });
    return true;
}

void SingleInstance::stopListening() {
    if (!listening_)
        return;
    listening_.reset();
    listener_.close();
    ::unlink(socketPath_.c_str());
}
