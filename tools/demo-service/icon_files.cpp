/*
 * Maps an icon URL to a file: the stem captured by the pattern goes to handle(), which rebuilds
 * the file name in the folder. The route keeps `this`, so the object must outlive the server.
 */
#include "demo-service/icon_files.h"

#include "demo-service/service_host.h"

#include <fstream>
#include <iterator>
#include <sstream>

namespace kestal::demo {
namespace {

// Stems are plain words, so a path can never leave the icon folder.
constexpr const char* iconPattern = R"(/icons/([A-Za-z0-9_-]+)_33x30\.png)";

} // namespace

void IconFiles::registerOn(httplib::Server& server) {
    server.Get(iconPattern, [this](const httplib::Request& req, httplib::Response& res) {
        handle(req.matches[1].str(), res);
    });
}

void IconFiles::handle(const std::string& stem, httplib::Response& res) const {
    std::ifstream file(folder_ + "/" + stem + "_33x30.png", std::ios::binary);
    std::ostringstream bytes;
    // Copying an empty file inserts no characters and sets the fail bit, so an empty icon file is
    // a 404 too.
    if (!file || !(bytes << file.rdbuf())) {
        res.status = 404;
        setOutcome(res, "-> 404 no icon " + stem);
        return;
    }
    res.set_content(bytes.str(), "image/png");
    setOutcome(res, "-> icon " + stem);
}

std::string defaultIconFolder() {
    return KESTAL_DEMO_ICON_DIR;
}

} // namespace kestal::demo
