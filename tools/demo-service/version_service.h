#pragma once

#include <httplib.h>
#include <string>

namespace kestal::demo {

inline constexpr const char* VersionPath = "/CheckDesktopVersion";
// Where the announced versions are downloaded: a reserved domain, so that the demo never
// sends a customer anywhere real.
inline constexpr const char* DownloadHost = "telechargement.orvane.example";

// The version service: announces the current desktop version, "1.1", or "1.2" when an
// update is to be offered, with the download addresses of both platforms.
class VersionService {
public:
    explicit VersionService(bool announceUpdate) : announceUpdate_(announceUpdate) {}

    void registerOn(httplib::Server& server);

private:
    bool announceUpdate_;
};

} // namespace kestal::demo
