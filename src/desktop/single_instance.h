#pragma once

#include "desktop/activation_request.h"
#include "service/system/file_lock.h"
#include "service/system/local_channel.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>

class QObject;

// One window per user: two windows of one customer would write one settings file and show
// two menus. The first start holds a lock for as long as it runs and listens on a local
// socket beside it; a later start hands its activation token over the socket and leaves, and
// the running window comes to the front.
//
// The lock, not the socket, says whether a copy runs: the system releases it when its holder
// ends, crashed or not, so a socket file left by a crashed copy is known to be stale without
// asking it, and two starts at the same moment cannot both take it. A lock file that is not
// the user's is not used, and each end of the socket talks only to a process of the same
// user: what another user put in the folder before it was made private decides nothing.
class SingleInstance {
public:
    enum class Start {
        First,      // this start holds the lock: it opens the window and listens
        HandedOver, // the running copy has brought its window to the front
        NoAnswer,   // a copy holds the lock but did not answer in time
        Unguarded,  // no private folder for the lock and socket: the window opens regardless
    };
    // Asked on the main thread of the running copy; false while its window is going away,
    // so that the later start waits for it to end and then opens its own.
    using BringToFront = std::function<bool(const ActivationRequest&)>;

    static constexpr const char* SocketName = "fr.orvane.Kestal.instance";

    // The folder of the lock and the socket, ending with "/": $XDG_RUNTIME_DIR when it is a
    // folder of this user that no one else may enter, otherwise the settings folder (made
    // mode 0700), as long as the socket's path fits a local socket address; empty if neither.
    static std::string defaultFolder();

    explicit SingleInstance(std::string folder);
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;
    ~SingleInstance();

    // Decides, before the application object exists, whether this start opens the window.
    // A copy that holds the lock but is not listening yet, or whose window is going away, is
    // asked again until patience runs out; one that has ended meanwhile leaves the lock to
    // this start.
    Start start(const ActivationRequest& request,
                std::chrono::milliseconds patience = std::chrono::seconds(10));

    // Only after start() gave First, with the application object made: removes whatever
    // socket file a crashed copy left and listens for later starts.
    bool listen(BringToFront bringToFront);
    // Stops listening and removes the socket file; the lock stays held until destruction.
    void stopListening();

    const std::string& socketPath() const { return socketPath_; }

private:
    void acceptWaiting();

    std::string folder_;
    std::string socketPath_;
    kestal::sys::FileLock lock_;
    kestal::sys::LocalChannel listener_;
    // Watches the listener; the connections being answered are children of `connections_`.
    std::unique_ptr<kestal::sys::ChannelWatch> listening_;
    std::unique_ptr<QObject> connections_;
    BringToFront bringToFront_;
};
