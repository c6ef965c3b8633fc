#include "desktop/single_instance.h"

#include "service/settings/config_dir.h"
#include "service/system/file_access.h"
#include "service/system/native_path.h"
#include "service/system/user_folders.h"

#include <QObject>
#include <QTimer>

namespace {

using Clock = std::chrono::steady_clock;
using kestal::sys::FileAccess;
using kestal::sys::LocalChannel;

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
    if (folder.empty() || !kestal::sys::fileSystemPath(folder).is_absolute())
        return false;
    const FileAccess access = kestal::sys::fileAccess(folder);
    return access.kind == FileAccess::Kind::Folder && access.owner == FileAccess::Owner::User &&
           access.privateToOwner;
}

bool socketPathFits(const std::string& folder) {
    return LocalChannel::nameFits(folder + SingleInstance::SocketName);
}

// One try at handing the request to the running copy: true once its window is in front. What
// listens there as another user is not the running copy: it is given nothing (the request
// holds the desktop's activation token) and not believed.
bool handOver(const std::string& socketPath, const std::string& request,
              Clock::time_point deadline) {
    const LocalChannel channel = LocalChannel::connectTo(socketPath);
    if (!channel.isValid() || !channel.peerIsThisUser())
        return false;
    // The running copy may come to the front only with this start's leave where the system
    // asks for it.
    channel.lendForegroundToPeer();
    if (!channel.sendAll(request, deadline))
        return false;
    // The answer is one short line; a longer one is no answer.
    std::string reply;
    while (reply.find('\n') == std::string::npos && reply.size() <= ClosingReply.size() &&
           channel.waitReadable(deadline) && channel.receive(reply, ClosingReply.size() + 1)) {
    }
    return reply == ShownReply;
}

// A connection to the running copy: one request read within its time and answered, all on
// the main thread without waiting, so that a peer that sends nothing holds up nothing.
class Connection : public QObject {
public:
    Connection(LocalChannel channel, const SingleInstance::BringToFront& bringToFront,
               QObject* parent)
        : QObject(parent), channel_(std::move(channel)), bringToFront_(bringToFront),
          readable_(channel_.whenReadable([this] { read(); })) {
        QTimer::singleShot(RequestTimeMs, this, [this] { hangUp(); });
    }

private:
    void read() {
        const bool open = channel_.receive(received_, MaxActivationRequestBytes + 1);
        if (activationRequestEnd(received_) == std::string::npos) {
            if (!open || received_.size() > MaxActivationRequestBytes)
                hangUp();
            return;
        }
        readable_->setEnabled(false);
        if (const auto request = readActivationRequest(received_)) {
            const std::string_view reply = bringToFront_(*request) ? ShownReply : ClosingReply;
            // A few bytes into an empty buffer: no wait.
            channel_.sendAll(reply, Clock::now());
        }
        hangUp();
    }

    void hangUp() {
        readable_->setEnabled(false);
        channel_.close();
        deleteLater();
    }

    LocalChannel channel_;
    const SingleInstance::BringToFront& bringToFront_;
    std::string received_;
    // After the channel, so that it goes first: nothing is left watching a closed channel.
    std::unique_ptr<kestal::sys::ChannelWatch> readable_;
};

} // namespace

std::string SingleInstance::defaultFolder() {
    if (std::string runtime = kestal::sys::userRuntimeFolder();
        privateFolder(runtime) && socketPathFits(runtime))
        return runtime;
    std::string settings = kestal::configDirectory();
    if (kestal::makeDirectories(settings) && privateFolder(settings) && socketPathFits(settings))
        return settings;
    return {};
}

SingleInstance::SingleInstance(std::string folder)
    : folder_(std::move(folder)), socketPath_(folder_.empty() ? "" : folder_ + SocketName),
      lock_(socketPath_ + ".lock") {}

SingleInstance::~SingleInstance() {
    // The socket goes before the lock: a copy that takes the lock next must not lose its
    // own socket to this one.
    stopListening();
    lock_.release();
}

SingleInstance::Start SingleInstance::start(const ActivationRequest& request,
                                            std::chrono::milliseconds patience) {
    if (folder_.empty())
        return Start::Unguarded;
    const std::string text = activationRequestText(request);
    const auto deadline = Clock::now() + patience;
    bool shown = false;
    switch (lock_.acquire(deadline, RetryPause, [&] {
        shown = handOver(socketPath_, text, deadline);
        return shown;
    })) {
    case kestal::sys::FileLock::State::Held:
        return Start::First;
    case kestal::sys::FileLock::State::Busy:
        return shown ? Start::HandedOver : Start::NoAnswer;
    case kestal::sys::FileLock::State::Unavailable:
        return Start::Unguarded;
    }
    return Start::Unguarded;
}

bool SingleInstance::listen(BringToFront bringToFront) {
    if (!lock_.held() || listening_)
        return false;
    bringToFront_ = std::move(bringToFront);
    // This copy holds the lock, so no other runs: a file there is a crashed copy's socket.
    LocalChannel::removeName(socketPath_);
    listener_ = LocalChannel::listenAt(socketPath_);
    if (!listener_.isValid())
        return false;
    connections_ = std::make_unique<QObject>();
    listening_ = listener_.whenReadable([this] { acceptWaiting(); });
    return true;
}

// Takes every connection waiting on the listener.
void SingleInstance::acceptWaiting() {
    for (;;) {
        LocalChannel channel;
        switch (listener_.accept(channel)) {
        case LocalChannel::Accepted::Connection:
            // Another user's start does not bring this user's window to the front.
            if (channel.peerIsThisUser() && connections_->children().size() < MaxConnections)
                new Connection(std::move(channel), bringToFront_, connections_.get());
            continue;
        case LocalChannel::Accepted::Retry:
            continue;
        case LocalChannel::Accepted::NoneWaiting:
            return;
        case LocalChannel::Accepted::Failed:
            // Out of descriptors, say: rest a moment rather than be woken again at once.
            listening_->setEnabled(false);
            QTimer::singleShot(RetryPause, connections_.get(),
                               [this] { listening_->setEnabled(true); });
            return;
        }
    }
}

void SingleInstance::stopListening() {
    if (!connections_)
        return;
    listening_.reset();
    connections_.reset();
    listener_.close();
    LocalChannel::removeName(socketPath_);
}
