#include "service/settings/own_file.h"

#include "service/system/file_handle.h"

namespace kestal {
namespace {

using sys::FileAccess;
using sys::FileHandle;

OwnFile refused(OwnFile::State state, std::string why) {
    return OwnFile{state, {}, std::move(why)};
}

// Why the file open as `file` may not be used, or nothing (State::Read).
OwnFile refusal(const FileHandle& file) {
    const FileAccess access = file.access();
    if (access.kind != FileAccess::Kind::Regular)
        return refused(OwnFile::State::Refused, "it is not a regular file");
    if (access.owner != FileAccess::Owner::User)
        return refused(OwnFile::State::Foreign, "it belongs to another user");
    if (access.writers == FileAccess::Writers::Everyone ||
        access.writers == FileAccess::Writers::OtherGroup)
        return refused(OwnFile::State::Refused, "others may write it");
    return OwnFile{OwnFile::State::Read, {}, {}};
}

} // namespace

OwnFile readOwnFile(const std::string& path, std::size_t limit) {
    const FileHandle file = FileHandle::openPath(path);
    switch (file.failure()) {
    case FileHandle::Failure::Missing:
        return {};
    case FileHandle::Failure::Link:
        return refused(OwnFile::State::Refused, "it is a link");
    case FileHandle::Failure::Other:
        return refused(OwnFile::State::Refused, "it cannot be opened: " + file.error());
    case FileHandle::Failure::None:
        break;
    }
    OwnFile read = refusal(file);
    if (read.state == OwnFile::State::Read && !file.readAll(limit, read.bytes))
        return refused(OwnFile::State::Refused, "it cannot be read");
    return read;
}

} // namespace kestal
