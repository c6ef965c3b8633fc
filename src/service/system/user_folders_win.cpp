#include "service/system/environment.h"
#include "service/system/native_path.h"
#include "service/system/user_folders.h"
#include "service/system/win_text.h"

#include <windows.h>
// (the other headers of Windows need windows.h before them)
#include <shlobj.h>

namespace kestal::sys {
namespace {

std::string knownFolder() {
    wchar_t* folder = nullptr;
    std::string base;
    if (::SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_DONT_VERIFY, nullptr, &folder) ==
        S_OK)
        base = win::utf8(folder);
    ::CoTaskMemFree(folder);
    return base;
}

} // namespace

// The user's local application data, where Qt and the component library the window was
// designed with keep per-user settings: the profile's own folder, not the roaming one, as the
// settings name this computer's proxy and the customer last seen here. %LOCALAPPDATA% names
// it in every program the user starts and is read first: like XDG_CONFIG_HOME on Unix, it
// lets one run be pointed at another folder, as the tests do (the known folder is the
// profile's for every program). A relative one is not used, as on Unix.
std::string userSettingsBase() {
    std::string base = environmentVariable("LOCALAPPDATA").value_or("");
    if (base.empty() || !fileSystemPath(base).is_absolute())
        base = knownFolder();
    for (char& c : base) {
        if (c == '\\')
            c = '/';
    }
    if (base.empty())
        return {};
    return base.back() == '/' ? base : base + '/';
}

// Windows has no runtime folder of the user's: the single instance keeps its lock in the
// settings folder, and its channel is a named pipe.
std::string userRuntimeFolder() {
    return {};
}

} // namespace kestal::sys
