#include "app/single_instance.h"

#include "service/config_dir.h"

#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// How long the running copy waits for a whole request before it hangs up.
constexpr int RequestTimeMs = 2000;
// How long a later start waits between two tries while the running copy gets ready or ends.
constexpr auto RetryPause = std::chrono::milliseconds(20);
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
    return folder.size() + std::strlen(SingleInstance::SocketName) < sizeof(sockaddr_un::sun_path);
}

int remainingMs(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 1, 60000));
}

// One try at handing the request to the running copy: true once its window is in front.
bool handOver(const std::string& socketPath, const std::string& request,
              Clock::time_point deadline) {
    QLocalSocket socket;
    socket.connectToServer(QFile::decodeName(QByteArray::fromStdString(socketPath)));
    if (!socket.waitForConnected(remainingMs(deadline)))
        return false;
    socket.write(request.data(), static_cast<qint64>(request.size()));
    if (!socket.waitForBytesWritten(remainingMs(deadline)))
        return false;
    QByteArray reply;
    while (!reply.contains('\n') && reply.size() <= static_cast<qsizetype>(ClosingReply.size()) &&
           socket.waitForReadyRead(remainingMs(deadline)))
        reply += socket.read(64);
    return reply == QByteArray(ShownReply.data(), static_cast<qsizetype>(ShownReply.size()));
}

// A connection to the running copy: one request read within its time and answered.
struct Exchange {
    std::string received;
    bool answered = false;
};

void serve(QLocalSocket* socket, const SingleInstance::BringToFront& bringToFront) {
    auto exchange = std::make_shared<Exchange>();
    const auto hangUp = [socket] {
        socket->abort();
        socket->deleteLater();
    };
    QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    QTimer::singleShot(RequestTimeMs, socket, hangUp);
    QObject::connect(socket, &QLocalSocket::readyRead, socket, [=, &bringToFront] {
        if (exchange->answered)
            return;
        exchange->received += socket
                                  ->read(static_cast<qint64>(MaxActivationRequestBytes + 1 -
                                                             exchange->received.size()))
                                  .toStdString();
        if (activationRequestEnd(exchange->received) == std::string::npos) {
            if (exchange->received.size() > MaxActivationRequestBytes)
                hangUp();
            return;
        }
        const auto request = readActivationRequest(exchange->received);
        if (!request) {
            hangUp();
            return;
        }
        exchange->answered = true;
        const std::string_view reply = bringToFront(*request) ? ShownReply : ClosingReply;
        socket->write(reply.data(), static_cast<qint64>(reply.size()));
        socket->disconnectFromServer();
    });
}

} // namespace

std::string SingleInstance::defaultFolder() {
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr) {
        std::string folder = runtime;
        if (!folder.empty() && folder.back() != '/')
            folder += '/';
        if (privateFolder(folder) && socketPathFits(folder))
            return folder;
    }
    const std::string settings = kestal::configDirectory();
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
    if (lockFd_ < 0 || server_)
        return false;
    bringToFront_ = std::move(bringToFront);
    // This copy holds the lock, so no other runs: a socket file there is a crashed copy's.
    const QString name = QFile::decodeName(QByteArray::fromStdString(socketPath_));
    QLocalServer::removeServer(name);
    server_ = std::make_unique<QLocalServer>();
    if (!server_->listen(name)) {
        server_.reset();
        return false;
    }
    QLocalServer* server = server_.get();
    QObject::connect(server, &QLocalServer::newConnection, server, [this, server] {
        while (QLocalSocket* socket = server->nextPendingConnection())
            serve(socket, bringToFront_);
    });
    return true;
}

void SingleInstance::stopListening() {
    server_.reset();
}
