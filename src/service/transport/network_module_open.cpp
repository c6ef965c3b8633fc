// The network module as a library of its own, found only where the build put it.
#include "service/transport/network_module_open.h"

#include "network_identity.h"
#include "service/transport/module_folders.h"
#include "service/transport/network_loader.h"

#include <cerrno>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <filesystem>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kestal {
namespace {

struct RunPath {
    std::string text;
    bool found = false;
};

// The run path of the first object, the program itself: DT_RUNPATH, or DT_RPATH without it.
int readProgramRunPath(dl_phdr_info* info, std::size_t, void* data) {
    auto* runPath = static_cast<RunPath*>(data);
    const ElfW(Dyn)* dynamic = nullptr;
    for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
        if (info->dlpi_phdr[i].p_type == PT_DYNAMIC)
            dynamic =
                // NOLINTNEXTLINE(performance-no-int-to-ptr): the loader gives addresses as numbers
                reinterpret_cast<const ElfW(Dyn)*>(info->dlpi_addr + info->dlpi_phdr[i].p_vaddr);
    }
    ElfW(Addr) strings = 0;
    const ElfW(Dyn)* entry = nullptr;
    for (const ElfW(Dyn)* d = dynamic; d != nullptr && d->d_tag != DT_NULL; ++d) {
        if (d->d_tag == DT_STRTAB)
            strings = d->d_un.d_ptr;
        else if (d->d_tag == DT_RUNPATH || (d->d_tag == DT_RPATH && entry == nullptr))
            entry = d;
    }
    if (strings != 0 && entry != nullptr) {
        // The dynamic loader has made the table's address absolute where the section is
        // writable; elsewhere it is still relative to where the program was loaded.
        if (strings < info->dlpi_addr)
            strings += info->dlpi_addr;
        // NOLINTNEXTLINE(performance-no-int-to-ptr): the loader gives addresses as numbers
        runPath->text = reinterpret_cast<const char*>(strings) + entry->d_un.d_val;
        runPath->found = true;
    }
    return 1; // the program only
}

std::string programRunPath() {
    RunPath runPath;
    ::dl_iterate_phdr(&readProgramRunPath, &runPath);
    return runPath.text;
}

// $ORIGIN as the dynamic loader reads it: the folder of the program's file.
std::string programFolder() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : program.parent_path().string();
}

std::string joined(const std::vector<std::string>& folders) {
    std::string text;
    for (const std::string& folder : folders)
        text += (text.empty() ? "" : ", ") + folder;
    return text.empty() ? "none" : text;
}

template <class Function>
Function symbol(void* handle, const char* name) {
    void* const address = ::dlsym(handle, name);
    Function function = nullptr;
    static_assert(sizeof function == sizeof address);
    std::memcpy(&function, &address, sizeof function);
    return function;
}

// A module file is far smaller; anything larger is not one.
constexpr std::size_t MaxModuleBytes = std::size_t{16} * 1024 * 1024;

// Reads the file before the dynamic loader does, on this thread and without its lock: a
// loader that waited for a stalled file system, or for a pipe put in the module's place,
// would hold that lock, and every other thread that starts a thread or loads a library
// would wait with it. Only a regular file of this build's module is handed to the loader,
// so none of the code of another build runs, not even its initialisers.
bool isModuleOfThisBuild(const std::string& path, std::string& failure) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        // NOLINTNEXTLINE(concurrency-mt-unsafe): constant texts for errno values
        failure = path + " cannot be opened: " + std::strerror(errno);
        return false;
    }
    struct stat status {};
    std::string bytes;
    const bool regular = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) &&
                         std::size_t(status.st_size) <= MaxModuleBytes;
    if (regular) {
        bytes.resize(std::size_t(status.st_size));
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += std::size_t(n);
        }
        bytes.resize(done);
    }
    ::close(fd);
    if (!regular) {
        failure = path + " is not a library file";
        return false;
    }
    if (bytes.find(network::BuildMark) == std::string::npos) {
        failure = path + " is not the network module of this build";
        return false;
    }
    return true;
}

} // namespace

const network::Functions* loadNetworkModuleFrom(const std::string& path, std::string& failure) {
    if (!isModuleOfThisBuild(path, failure))
        return nullptr;
    void* const handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        // NOLINTNEXTLINE(concurrency-mt-unsafe): the dynamic loader keeps its error per thread
        const char* why = ::dlerror();
        failure = why ? why : path + " cannot be loaded";
        return nullptr;
    }
    const auto identity = symbol<network::IdentityPoint>(handle, network::IdentityName);
    if (identity == nullptr || std::strcmp(identity(), network::BuildIdentity) != 0) {
        ::dlclose(handle);
        failure = path + " is not the network module of this build";
        return nullptr;
    }
    const auto entry = symbol<network::EntryPoint>(handle, network::EntryPointName);
    const network::Functions* const functions = entry ? entry() : nullptr;
    if (functions == nullptr)
        failure = path + " offers no functions";
    return functions;
}

const network::Functions* openNetworkModule(std::string& failure) {
    const std::vector<std::string> folders = moduleFolders(programRunPath(), programFolder());
    for (const std::string& folder : folders) {
        const std::string path = folder + "/" + network::ModuleFileName;
        if (::access(path.c_str(), F_OK) == 0)
            return loadNetworkModuleFrom(path, failure);
    }
    failure = std::string(network::ModuleFileName) + " is in none of the program's folders (" +
              joined(folders) + ")";
    return nullptr;
}

} // namespace kestal
