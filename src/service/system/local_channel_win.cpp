#include "service/system/local_channel.h"
#include "service/system/win_security.h"
#include "service/system/win_text.h"

#include <QCryptographicHash>
#include <QWinEventNotifier>
#include <algorithm>
#include <windows.h>
// (the other headers of Windows need windows.h before them)
#include <sddl.h>

// On Windows the channel is a named pipe, in overlapped mode so that nothing waits past its
// deadline. The pipe's access list admits the user alone, and each end checks that the
// process at the other end runs as the user: another user who took the pipe's name first, or
// opened it, is not answered.
namespace kestal::sys {

struct LocalChannel::Native {
    HANDLE pipe = INVALID_HANDLE_VALUE;
    HANDLE event = nullptr;  // signalled when the operation under way has ended
    OVERLAPPED overlapped{}; // of a listener's wait for a client, or a one-byte read
    bool pending = false;    // an operation is under way
    bool listening = false;
    bool watched = false; // a watch waits for the event: a read is always under way
    std::wstring name;    // a listener's, for its next instance
    char byte = 0;        // what the last one-byte read took
    bool hasByte = false;

    Native() = default;
    Native(const Native&) = delete;
    Native& operator=(const Native&) = delete;
    ~Native() { close(); }

    // The system writes into `overlapped` until an operation has ended: it ends first.
    void cancel() {
        if (!pending)
            return;
        ::CancelIoEx(pipe, &overlapped);
        DWORD ignored = 0;
        ::GetOverlappedResult(pipe, &overlapped, &ignored, TRUE);
        pending = false;
    }
    void close() {
        cancel();
        if (pipe != INVALID_HANDLE_VALUE)
            ::CloseHandle(std::exchange(pipe, INVALID_HANDLE_VALUE));
        if (event != nullptr)
            ::CloseHandle(std::exchange(event, nullptr));
    }
    bool makeEvent() {
        event = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
        return event != nullptr;
    }
};

namespace {

using Native = LocalChannel::Native;

// Room for a whole request and more: the running copy reads on its event loop, and whoever
// connects writes what it has without waiting for that loop, as the socket's buffer lets it
// on Unix. With 4096, a writer of more than that waited for the reader.
constexpr DWORD BufferBytes = 65536;

// The pipe of a channel name (the path of the single instance's lock, in the user's folder),
// as short as the system wants it and the same for every start of the user.
std::wstring pipeNameOf(const std::string& name) {
    const QByteArray digest =
        QCryptographicHash::hash(QByteArray::fromStdString(name), QCryptographicHash::Sha256)
            .toHex()
            .left(32);
    return L"\\\\.\\pipe\\fr.orvane.Kestal-" + win::wide(digest.toStdString());
}

DWORD millisecondsUntil(LocalChannel::Deadline deadline) {
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return DWORD(std::clamp<long long>(left.count(), 0, 60000));
}

// A new instance of the listener's pipe, waiting for a client; false when none can be made.
bool listenAgain(Native& native, bool first) {
    const std::string sddl = "D:P(A;;GA;;;" + win::currentUserSid() + ")";
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (win::currentUserSid().empty() ||
        !::ConvertStringSecurityDescriptorToSecurityDescriptorW(
            win::wide(sddl).c_str(), SDDL_REVISION_1, &descriptor, nullptr))
        return false;
    SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
    // The first instance must be ours: another user's pipe of the same name refuses it.
    native.pipe = ::CreateNamedPipeW(
        native.name.c_str(),
        PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | (first ? FILE_FLAG_FIRST_PIPE_INSTANCE : 0),
        PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS,
        PIPE_UNLIMITED_INSTANCES, BufferBytes, BufferBytes, 0, &attributes);
    ::LocalFree(descriptor);
    if (native.pipe == INVALID_HANDLE_VALUE)
        return false;
    // Wine (8.0) ignores FILE_FLAG_FIRST_PIPE_INSTANCE and makes an instance of whoever's pipe
    // has the name; the count of the pipe's instances tells the same: a first instance is the
    // only one.
    DWORD instances = 0;
    if (first && (!::GetNamedPipeHandleStateW(native.pipe, nullptr, &instances, nullptr, nullptr,
                                              nullptr, 0) ||
                  instances != 1)) {
        ::CloseHandle(std::exchange(native.pipe, INVALID_HANDLE_VALUE));
        return false;
    }
    ::ResetEvent(native.event);
    native.overlapped = {};
    native.overlapped.hEvent = native.event;
    if (::ConnectNamedPipe(native.pipe, &native.overlapped))
        ::SetEvent(native.event);
    else if (::GetLastError() == ERROR_IO_PENDING)
        native.pending = true;
    else if (::GetLastError() == ERROR_PIPE_CONNECTED) // a client came before the wait
        ::SetEvent(native.event);
    else
        return false;
    return true;
}

// Starts a one-byte read, so that the event tells when something arrives or the peer goes.
void readOneByte(Native& native) {
    if (native.pending || native.hasByte || native.pipe == INVALID_HANDLE_VALUE)
        return;
    ::ResetEvent(native.event);
    native.overlapped = {};
    native.overlapped.hEvent = native.event;
    if (::ReadFile(native.pipe, &native.byte, 1, nullptr, &native.overlapped) ||
        ::GetLastError() == ERROR_IO_PENDING)
        native.pending = true;
    else
        ::SetEvent(native.event); // it failed: the next receive says how
}

// Takes the byte of a one-byte read that has ended; false when it ended the channel.
bool takeReadByte(Native& native, bool& ended) {
    ended = false;
    if (!native.pending)
        return true;
    DWORD count = 0;
    if (!::GetOverlappedResult(native.pipe, &native.overlapped, &count, FALSE)) {
        if (::GetLastError() == ERROR_IO_INCOMPLETE)
            return true;
        native.pending = false;
        ended = true;
        return false;
    }
    native.pending = false;
    ended = true;
    native.hasByte = count == 1;
    return true;
}

class EventWatch final : public ChannelWatch {
public:
    EventWatch(HANDLE event, std::function<void()> ready) : notifier_(event) {
        QObject::connect(&notifier_, &QWinEventNotifier::activated, &notifier_,
                         [ready = std::move(ready)] { ready(); });
    }
    void setEnabled(bool enabled) override { notifier_.setEnabled(enabled); }

private:
    QWinEventNotifier notifier_;
};

} // namespace

bool LocalChannel::nameFits(const std::string& name) {
    return !name.empty();
}

LocalChannel LocalChannel::listenAt(const std::string& name) {
    auto native = std::make_unique<Native>();
    native->name = pipeNameOf(name);
    native->listening = true;
    if (!native->makeEvent() || !listenAgain(*native, true))
        return {};
    return LocalChannel(std::move(native));
}

LocalChannel LocalChannel::connectTo(const std::string& name) {
    auto native = std::make_unique<Native>();
    // Identification only: a server of another user learns nothing of ours by impersonation.
    native->pipe = ::CreateFileW(
        pipeNameOf(name).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
        FILE_FLAG_OVERLAPPED | SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION, nullptr);
    ULONG server = 0;
    if (native->pipe == INVALID_HANDLE_VALUE ||
        !::GetNamedPipeServerProcessId(native->pipe, &server) ||
        !win::processOfCurrentUser(server) || !native->makeEvent())
        return {};
    return LocalChannel(std::move(native));
}

// A pipe's name goes with its last handle: nothing is left behind.
void LocalChannel::removeName(const std::string&) {}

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
    return native_ && native_->pipe != INVALID_HANDLE_VALUE;
}

std::intptr_t LocalChannel::nativeHandle() const {
    return isValid() ? reinterpret_cast<std::intptr_t>(native_->pipe) : -1;
}

void LocalChannel::close() {
    if (native_)
        native_->close();
}

LocalChannel::Accepted LocalChannel::accept(LocalChannel& into) const {
    if (!native_ || !native_->listening)
        return Accepted::Failed;
    Native& listener = *native_;
    if (listener.pipe == INVALID_HANDLE_VALUE)
        return listenAgain(listener, false) ? Accepted::NoneWaiting : Accepted::Failed;
    if (listener.pending) {
        DWORD ignored = 0;
        if (!::GetOverlappedResult(listener.pipe, &listener.overlapped, &ignored, FALSE)) {
            if (::GetLastError() == ERROR_IO_INCOMPLETE)
                return Accepted::NoneWaiting;
            listener.pending = false;
            ::CloseHandle(std::exchange(listener.pipe, INVALID_HANDLE_VALUE));
            return listenAgain(listener, false) ? Accepted::Retry : Accepted::Failed;
        }
        listener.pending = false;
    }
    // The connected instance becomes the connection; a new one waits for the next client.
    auto connection = std::make_unique<Native>();
    connection->pipe = std::exchange(listener.pipe, INVALID_HANDLE_VALUE);
    ULONG client = 0;
    const bool ours = ::GetNamedPipeClientProcessId(connection->pipe, &client) &&
                      win::processOfCurrentUser(client) && connection->makeEvent();
    if (!listenAgain(listener, false))
        ::ResetEvent(listener.event);
    if (!ours)
        return Accepted::Retry; // another user's: closed unanswered
    into = LocalChannel(std::move(connection));
    return Accepted::Connection;
}

bool LocalChannel::sendAll(std::string_view data, Deadline deadline) const {
    if (!isValid())
        return false;
    HANDLE done = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (done == nullptr)
        return false;
    bool sent = true;
    while (sent && !data.empty()) {
        OVERLAPPED write{};
        write.hEvent = done;
        DWORD count = 0;
        const DWORD chunk = DWORD(std::min<std::size_t>(data.size(), BufferBytes));
        if (!::WriteFile(native_->pipe, data.data(), chunk, nullptr, &write) &&
            ::GetLastError() != ERROR_IO_PENDING) {
            sent = false;
        } else if (::WaitForSingleObject(done, millisecondsUntil(deadline)) != WAIT_OBJECT_0) {
            ::CancelIoEx(native_->pipe, &write);
            ::GetOverlappedResult(native_->pipe, &write, &count, TRUE);
            sent = false;
        } else if (!::GetOverlappedResult(native_->pipe, &write, &count, FALSE) || count == 0) {
            sent = false;
        } else {
            data.remove_prefix(count);
        }
    }
    ::CloseHandle(done);
    return sent;
}

bool LocalChannel::receive(std::string& text, std::size_t limit) const {
    if (!isValid())
        return false;
    Native& native = *native_;
    bool ended = false;
    if (!takeReadByte(native, ended))
        return false;
    if (native.pending) // nothing has arrived
        return true;
    if (native.hasByte && text.size() < limit) {
        text.push_back(native.byte);
        native.hasByte = false;
    }
    char buffer[512];
    while (text.size() < limit) {
        DWORD available = 0;
        if (!::PeekNamedPipe(native.pipe, nullptr, 0, nullptr, &available, nullptr))
            return false; // the peer has gone
        if (available == 0)
            break;
        OVERLAPPED read{};
        read.hEvent = native.event;
        ::ResetEvent(native.event);
        DWORD count = 0;
        const DWORD want =
            DWORD(std::min({std::size_t(available), sizeof buffer, limit - text.size()}));
        if ((!::ReadFile(native.pipe, buffer, want, nullptr, &read) &&
             ::GetLastError() != ERROR_IO_PENDING) ||
            !::GetOverlappedResult(native.pipe, &read, &count, TRUE))
            return false;
        text.append(buffer, count);
    }
    if (native.watched)
        readOneByte(native);
    return true;
}

// Every channel held was checked when it was made: connectTo keeps no server of another user,
// accept no client of another user, and a listener is this process's own.
bool LocalChannel::peerIsThisUser() const {
    return isValid();
}

void LocalChannel::lendForegroundToPeer() const {
    ULONG server = 0;
    if (isValid() && ::GetNamedPipeServerProcessId(native_->pipe, &server))
        ::AllowSetForegroundWindow(server);
}

bool LocalChannel::waitReadable(Deadline deadline) const {
    if (!isValid())
        return false;
    Native& native = *native_;
    if (native.hasByte)
        return true;
    readOneByte(native);
    return ::WaitForSingleObject(native.event, millisecondsUntil(deadline)) == WAIT_OBJECT_0;
}

std::unique_ptr<ChannelWatch> LocalChannel::whenReadable(std::function<void()> ready) const {
    Native& native = *native_;
    if (!native.listening) {
        native.watched = true;
        readOneByte(native);
    }
    return std::make_unique<EventWatch>(native.event, std::move(ready));
}

} // namespace kestal::sys
