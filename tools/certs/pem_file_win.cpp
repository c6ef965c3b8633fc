#include "certs/certificate_authority.h"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <vector>
#include <windows.h>
// (the other headers of Windows need windows.h before them)
#include <aclapi.h>
#include <sddl.h>

// Windows has no file modes: each file gets an access list of its own, protected from what its
// folder hands down, that lets the user, the system and the administrators do anything, and
// for a public file everyone read it (0600 and 0644).
namespace kestal::certs {
namespace {

std::wstring wide(const std::string& utf8) {
    const int size = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    std::wstring text(std::size_t(size), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), text.data(), size);
    return text;
}

std::string errorText(DWORD code) {
    wchar_t* text = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string message = "error " + std::to_string(code);
    if (length > 0) {
        std::wstring words(text, length);
        while (!words.empty() && (words.back() == L'\n' || words.back() == L'\r'))
            words.pop_back();
        const int size = ::WideCharToMultiByte(CP_UTF8, 0, words.data(), int(words.size()), nullptr,
                                               0, nullptr, nullptr);
        message.assign(std::size_t(size), '\0');
        ::WideCharToMultiByte(CP_UTF8, 0, words.data(), int(words.size()), message.data(), size,
                              nullptr, nullptr);
    }
    ::LocalFree(text);
    return message;
}

struct LocalFreeDeleter {
    void operator()(void* memory) const { ::LocalFree(memory); }
};
using Descriptor = std::unique_ptr<void, LocalFreeDeleter>;

Descriptor descriptorFor(bool privateFile) {
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token))
        return nullptr;
    DWORD size = 0;
    ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> user(size);
    wchar_t* sid = nullptr;
    const bool known =
        size != 0 && ::GetTokenInformation(token, TokenUser, user.data(), size, &size) &&
        ::ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid, &sid);
    ::CloseHandle(token);
    if (!known)
        return nullptr;
    const std::wstring sddl = L"D:P(A;;FA;;;" + std::wstring(sid) + L")(A;;FA;;;SY)(A;;FA;;;BA)" +
                              (privateFile ? L"" : L"(A;;FR;;;WD)");
    ::LocalFree(sid);
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1,
                                                                &descriptor, nullptr))
        return nullptr;
    return Descriptor(descriptor);
}

// An existing file keeps its old access list through CreateFile: a key must not stay
// readable, nor a certificate unreadable.
DWORD setAccessList(HANDLE file, void* descriptor) {
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    PACL dacl = nullptr;
    if (!::GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted))
        return ::GetLastError();
    return ::SetSecurityInfo(file, SE_FILE_OBJECT,
                             DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                             nullptr, nullptr, dacl, nullptr);
}

} // namespace

void writeFile(const std::string& path, const std::string& text, bool privateFile) {
    const Descriptor descriptor = descriptorFor(privateFile);
    if (!descriptor)
        throw std::runtime_error("cannot write " + path + ": " + errorText(::GetLastError()));
    SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor.get(), FALSE};
    HANDLE file = ::CreateFileW(wide(path).c_str(), GENERIC_WRITE | WRITE_DAC, 0, &attributes,
                                CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        throw std::runtime_error("cannot open " + path + ": " + errorText(::GetLastError()));
    DWORD error = setAccessList(file, descriptor.get());
    for (std::size_t done = 0; error == ERROR_SUCCESS && done < text.size();) {
        DWORD written = 0;
        const auto chunk = DWORD(std::min<std::size_t>(text.size() - done, 1U << 30));
        if (!::WriteFile(file, text.data() + done, chunk, &written, nullptr) || written == 0)
            error = ::GetLastError();
        done += written;
    }
    if (!::CloseHandle(file) && error == ERROR_SUCCESS)
        error = ::GetLastError();
    if (error != ERROR_SUCCESS)
        throw std::runtime_error("cannot write " + path + ": " + errorText(error));
}

} // namespace kestal::certs
