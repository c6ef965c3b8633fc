// Qt keeps a plugin's metadata in an ELF note of a loadable note segment (its name
// "qt-project!", its type 0x74510001), which is where it is looked for here, in the program's
// own ELF class and byte order. A port to a system of another format (Mach-O) brings its own
// half.
#include "service/system/plugin_metadata.h"

#include <cstring>
#include <link.h>

namespace kestal::sys {
namespace {

constexpr char QtNoteName[] = "qt-project!";
constexpr ElfW(Word) QtNoteType = 0x74510001;
// Bounds on what a plugin of this program can need, so that a crafted file costs nothing.
constexpr ElfW(Half) MostSegments = 256;
constexpr ElfW(Xword) LargestNoteSegment = 1 << 20;

#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr unsigned char NativeByteOrder = ELFDATA2LSB;
#else
constexpr unsigned char NativeByteOrder = ELFDATA2MSB;
#endif
#if __SIZEOF_POINTER__ == 8
constexpr unsigned char NativeClass = ELFCLASS64;
#else
constexpr unsigned char NativeClass = ELFCLASS32;
#endif

template <typename T>
bool readRecord(const FileHandle& file, std::uint64_t offset, T& record) {
    std::string bytes;
    if (!file.readAt(offset, sizeof record, bytes) || bytes.size() != sizeof record)
        return false;
    std::memcpy(&record, bytes.data(), sizeof record);
    return true;
}

bool isNativeLibrary(const ElfW(Ehdr) & header) {
    return std::memcmp(header.e_ident, ELFMAG, SELFMAG) == 0 &&
           header.e_ident[EI_CLASS] == NativeClass && header.e_ident[EI_DATA] == NativeByteOrder &&
           header.e_type == ET_DYN && header.e_phentsize == sizeof(ElfW(Phdr)) &&
           header.e_phnum <= MostSegments;
}

std::uint64_t aligned(std::uint64_t offset, std::uint64_t alignment) {
    return (offset + alignment - 1) / alignment * alignment;
}

// Qt's note among the notes of one segment, or nothing.
std::string qtNoteIn(const std::string& notes, std::uint64_t alignment) {
    std::uint64_t offset = 0;
    while (offset + sizeof(ElfW(Nhdr)) <= notes.size()) {
        ElfW(Nhdr) note{};
        std::memcpy(&note, notes.data() + offset, sizeof note);
        const std::uint64_t name = offset + sizeof note;
        const std::uint64_t payload = aligned(name + note.n_namesz, alignment);
        const std::uint64_t end = payload + note.n_descsz;
        if (end > notes.size())
            return {};
        if (note.n_type == QtNoteType && note.n_namesz == sizeof QtNoteName &&
            std::memcmp(notes.data() + name, QtNoteName, sizeof QtNoteName) == 0)
            return notes.substr(payload, note.n_descsz);
        offset = aligned(end, alignment);
    }
    return {};
}

} // namespace

std::string pluginMetadata(const FileHandle& file, std::string& why) {
    ElfW(Ehdr) header{};
    if (!readRecord(file, 0, header) || !isNativeLibrary(header)) {
        why = "not a library of this system";
        return {};
    }
    for (ElfW(Half) i = 0; i < header.e_phnum; ++i) {
        ElfW(Phdr) segment{};
        if (!readRecord(file, header.e_phoff + std::uint64_t{i} * sizeof segment, segment)) {
            why = "its segments cannot be read";
            return {};
        }
        if (segment.p_type != PT_NOTE || segment.p_filesz > LargestNoteSegment ||
            (segment.p_align != 4 && segment.p_align != 8))
            continue;
        std::string notes;
        if (!file.readAt(segment.p_offset, segment.p_filesz, notes))
            continue;
        if (std::string found = qtNoteIn(notes, segment.p_align); !found.empty())
            return found;
    }
    why = "no plugin metadata";
    return {};
}

} // namespace kestal::sys
