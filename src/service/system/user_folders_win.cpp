#include "service/system/user_folders.h"
#include "service/system/win_text.h"

#include <windows.h>
// (the other headers of Windows need windows.h before them)
#include <shlobj.h>

namespace kestal::sys {

// The user's local application data, where Qt and the component library the window was
// designed with keep per-user settings: the profile's own folder, not the roaming one, as the
// settings name this computer's proxy and the customer last seen here.
std::string userSettingsBase() {
    wchar_t* folder = nullptr;
    std::string base;
    if (::SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_DONT_VERIFY, nullptr, &folder) ==
        S_OK)
        base = win::utf8(folder);
    ::CoTaskMemFree(folder);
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
