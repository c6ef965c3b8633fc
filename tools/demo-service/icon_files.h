#pragma once

#include <httplib.h>
#include <string>

namespace kestal::demo {

// Serves the topic icons "/icons/<stem>_33x30.png" from one folder, whatever the query.
// A missing file is a 404 with an empty body: the client caches whatever body it gets.
class IconFiles {
public:
    explicit IconFiles(std::string folder) : folder_(std::move(folder)) {}

    void registerOn(httplib::Server& server);

private:
    void handle(const std::string& stem, httplib::Response& res) const;

    std::string folder_;
};

// The icon folder of the source tree.
std::string defaultIconFolder();

} // namespace kestal::demo
