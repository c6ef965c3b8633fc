#pragma once

#include <string>
#include <utility>
#include <vector>

namespace kestal::demo {

// What a client needs to reach the stand-in services.
struct Endpoints {
    std::string accountUrl;
    std::string callbackUrl;
    std::string versionUrl;
    std::string caFile;
    std::string keySuffix;
    std::string downloadHosts; // where the announced updates lead
};

// The KESTAL_* environment assignments of `endpoints`, one a line.
std::string endpointsText(const Endpoints& endpoints);

// Points a client of this process at the stand-in: sets those variables in its environment.
// Only while no exchange runs, as exchanges read the environment.
void pointClientAt(const Endpoints& endpoints);

// Writes endpointsText to `path` through a temporary file and a rename, so a script
// waiting for the file never reads half of it.
void writeEndpointsFile(const std::string& path, const Endpoints& endpoints);

} // namespace kestal::demo
