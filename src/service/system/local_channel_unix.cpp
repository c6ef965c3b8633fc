#include "service/system/local_channel.h"

#include <QSocketNotifier>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>

namespace kestal::sys {

struct LocalChannel::Native {
    int fd = -1;
};

namespace {

constexpr int SocketType = SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC;
// Later starts that may wait at once for the running copy to accept them; one more is refused
// and tries again a moment later.
constexpr int Backlog = 16;

bool addressOf(const std::string& path, sockaddr_un& address) {
    if (!LocalChannel::nameFits(path))
        return false;
    address = {};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

const sockaddr* generic(const sockaddr_un& address) {
    return reinterpret_cast<const sockaddr*>(&address);
}

bool waitFor(int fd, short events, LocalChannel::Deadline deadline) {
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd entry{fd, events, 0};
        const int ready =
            ::poll(&entry, 1, static_cast<int>(std::clamp<long long>(left.count(), 0, 60000)));
        // A hang-up or an error counts as ready: the next call says which.
        if (ready > 0)
            return true;
        if (ready < 0 ? errno != EINTR : std::chrono::steady_clock::now() >= deadline)
            return false;
    }
}

std::unique_ptr<LocalChannel::Native> nativeOf(int fd) {
    auto native = std::make_unique<LocalChannel::Native>();
    native->fd = fd;
    return native;
}

} // namespace

// On Unix a channel's name is the path of its socket file.
bool LocalChannel::nameFits(const std::string& name) {
    return !name.empty() && name.size() < sizeof(sockaddr_un::sun_path);
}

LocalChannel LocalChannel::listenAt(const std::string& name) {
    sockaddr_un address;
    if (!addressOf(name, address))
        return {};
    LocalChannel socket(nativeOf(::socket(AF_UNIX, SocketType, 0)));
    const int fd = socket.native_->fd;
    if (socket.isValid() &&
        (::bind(fd, generic(address), sizeof address) != 0 || ::listen(fd, Backlog) != 0))
        socket.close();
    return socket;
}

LocalChannel LocalChannel::connectTo(const std::string& name) {
    sockaddr_un address;
    if (!addressOf(name, address))
        return {};
    LocalChannel socket(nativeOf(::socket(AF_UNIX, SocketType, 0)));
    // A local connection is made at once or not at all (EAGAIN for a full queue); a failed
    // connect leaves the socket unusable, interrupted or not.
    if (socket.isValid() && ::connect(socket.native_->fd, generic(address), sizeof address) != 0)
        socket.close();
    return socket;
}

LocalChannel::LocalChannel() : native_(std::make_unique<Native>()) {}
LocalChannel::LocalChannel(std::unique_ptr<Native> native) : native_(std::move(native)) {}
LocalChannel::LocalChannel(LocalChannel&& other) noexcept : native_(std::move(other.native_)) {}

LocalChannel& LocalChannel::operator=(LocalChannel&& other) noexcept {
    if (this != &other) {
        close();
        native_ = std::move(other.native_);
    }
    return *this;
}

LocalChannel::~LocalChannel() {
    close();
}

bool LocalChannel::isValid() const {
    return native_ && native_->fd >= 0;
}

std::intptr_t LocalChannel::nativeHandle() const {
    return native_ ? native_->fd : -1;
}

void LocalChannel::close() {
    // Not retried on EINTR: Linux releases the descriptor whatever close() returns.
    if (isValid())
        ::close(std::exchange(native_->fd, -1));
}

void LocalChannel::removeName(const std::string& name) {
    ::unlink(name.c_str());
}

LocalChannel::Accepted LocalChannel::accept(LocalChannel& into) const {
    for (;;) {
        const int fd =
            ::accept4(int(nativeHandle()), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd >= 0) {
            into = LocalChannel(nativeOf(fd));
            return Accepted::Connection;
        }
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return Accepted::NoneWaiting;
        return errno == ECONNABORTED ? Accepted::Retry : Accepted::Failed;
    }
}

bool LocalChannel::sendAll(std::string_view data, Deadline deadline) const {
    while (!data.empty()) {
        // No SIGPIPE from a peer that has gone: the error is enough.
        const ssize_t sent = ::send(int(nativeHandle()), data.data(), data.size(), MSG_NOSIGNAL);
        if (sent > 0)
            data.remove_prefix(static_cast<std::size_t>(sent));
        else if (sent < 0 && errno == EINTR)
            continue; // NOLINT(bugprone-branch-clone): one of two reasons to try again
        else if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) &&
                 waitFor(int(nativeHandle()), POLLOUT, deadline))
            continue;
        else
            return false;
    }
    return true;
}

bool LocalChannel::receive(std::string& text, std::size_t limit) const {
    char buffer[512];
    while (text.size() < limit) {
        const ssize_t got =
            ::recv(int(nativeHandle()), buffer, std::min(sizeof buffer, limit - text.size()), 0);
        if (got > 0)
            text.append(buffer, static_cast<std::size_t>(got));
        else if (got == 0)
            return false;
        else if (errno != EINTR)
            return errno == EAGAIN || errno == EWOULDBLOCK;
    }
    return true;
}

bool LocalChannel::peerIsThisUser() const {
#ifdef SO_PEERCRED
    ucred peer{};
    socklen_t size = sizeof peer;
    return native_ && ::getsockopt(native_->fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 &&
           size == sizeof peer && peer.uid == ::geteuid();
#else
    uid_t uid = 0;
    gid_t gid = 0;
    return native_ && ::getpeereid(native_->fd, &uid, &gid) == 0 && uid == ::geteuid();
#endif
}

bool LocalChannel::waitReadable(Deadline deadline) const {
    return waitFor(int(nativeHandle()), POLLIN, deadline);
}

namespace {

class SocketWatch final : public ChannelWatch {
public:
    SocketWatch(int fd, std::function<void()> ready) : notifier_(fd, QSocketNotifier::Read) {
        QObject::connect(&notifier_, &QSocketNotifier::activated, &notifier_,
                         [ready = std::move(ready)] { ready(); });
    }
    void setEnabled(bool enabled) override { notifier_.setEnabled(enabled); }

private:
    QSocketNotifier notifier_;
};

} // namespace

// The window system decides who comes to the front; the running copy asks it with the
// later start's activation token.
void LocalChannel::lendForegroundToPeer() const {}

std::unique_ptr<ChannelWatch> LocalChannel::whenReadable(std::function<void()> ready) const {
    return std::make_unique<SocketWatch>(int(nativeHandle()), std::move(ready));
}

} // namespace kestal::sys
