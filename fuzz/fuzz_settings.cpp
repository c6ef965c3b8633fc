// The settings store on content from the input: after a successful write the key reads
// back as written (less the blanks the format drops around a value) and every other key of
// every section reads as before; a key or value holding CR, LF or NUL is refused and leaves
// the file byte for byte as it was. No temporary file is left (the folder's lock file stays).
//
// Most inputs check the text functions the store reads and writes the file through
// (ini_text.h), on the bytes alone: an input through the file costs about six times as much.
// One input in sixteen, chosen by its bytes so that a replay takes the same way, goes through
// the real file, its atomic replacement and the store's reads, which must read what the text
// functions read and leave what they make.
//
// The keys written are the program's own kind of key (letters, digits, "_"): every key the
// program writes is a constant of that kind, while a value comes from a server.
#include "fuzz_check.h"
#include "service/settings/folder_lock.h"
#include "service/settings/ini_file.h"
#include "service/settings/ini_text.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <fuzzer/FuzzedDataProvider.h>
#include <iterator>
#include <set>
#include <string>
#include <string_view>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

// One folder for the whole run, in memory where the system offers it: every input
// rewrites the file, and a disk would make that the slowest part of the run.
const fs::path& workFolder() {
    static const fs::path folder = [] {
        const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        std::string pattern = std::string(base) + "/kestal-fuzz-settings-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr)
            std::abort();
        std::atexit([] { fs::remove_all(workFolder()); });
        return fs::path(pattern);
    }();
    return folder;
}

std::string fileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeBytes(const fs::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string_view trimmed(std::string_view s) {
    auto blank = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && blank(s.back()))
        s.remove_suffix(1);
    return s;
}

std::string lowerCase(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](char c) {
        return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return out;
}

bool breaksLine(std::string_view s) {
    return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// The sections and keys that the content names, a few of each, and the program's own.
struct Names {
    std::set<std::string> sections{"Config"};
    std::set<std::string> keys{"ID", "Name", "proxyhost"};
};

Names namesIn(std::string_view content) {
    Names names;
    while (!content.empty()) {
        const std::size_t end = std::min(content.find('\n'), content.size());
        const std::string_view line = trimmed(content.substr(0, end));
        content.remove_prefix(std::min(end + 1, content.size()));
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            if (names.sections.size() < 4)
                names.sections.emplace(line.substr(1, line.size() - 2));
        } else if (const std::size_t eq = line.find('='); eq != std::string_view::npos) {
            if (names.keys.size() < 12)
                names.keys.emplace(trimmed(line.substr(0, eq)));
        }
    }
    return names;
}

using Readings = std::vector<std::pair<std::string, std::string>>;

// What a key of a section reads as, "\x01missing" when it is not there.
using Reader = std::function<std::string(const std::string& section, const std::string& key)>;

constexpr std::string_view Missing = "\x01missing";

Reader fileReader(const fs::path& path) {
    return [path](const std::string& section, const std::string& key) {
        return kestal::IniFile(path.string(), section).ReadString(key, Missing);
    };
}

Reader textReader(const std::string& text) {
    return [&text](const std::string& section, const std::string& key) {
        return std::string(kestal::iniValue(text, section, key).value_or(Missing));
    };
}

Readings readAll(const Reader& read, const Names& names) {
    Readings readings;
    for (const std::string& section : names.sections)
        for (const std::string& key : names.keys)
            readings.emplace_back(section + "/" + key, read(section, key));
    return readings;
}

std::string keyFrom(FuzzedDataProvider& input) {
    constexpr std::string_view alphabet =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_";
    std::string key;
    for (const char c : input.ConsumeRandomLengthString(12))
        key.push_back(alphabet[static_cast<unsigned char>(c) % alphabet.size()]);
    if (key.empty())
        key = input.ConsumeBool() ? "ID" : "Name";
    if (input.ConsumeIntegralInRange(0, 15) == 0)
        key.push_back(std::string_view("\r\n\0", 3)[input.ConsumeIntegralInRange(0, 2)]);
    return key;
}

void checkWritten(const Reader& read, const Names& names, const Readings& before,
                  const std::string& key, const std::string& value) {
    const Readings after = readAll(read, names);
    const std::string written = "config/" + lowerCase(key);
    for (std::size_t i = 0; i < after.size(); ++i) {
        if (lowerCase(after[i].first) == written)
            FUZZ_CHECK(after[i].second == trimmed(value), "the key reads back as written");
        else
            FUZZ_CHECK(after[i].second == before[i].second, "every other key reads as before");
    }
    FUZZ_CHECK(read("Config", key) == trimmed(value), "the key reads back as written");
}

// One input in sixteen goes through the file: FNV-1a of its bytes.
bool throughFile(const std::uint8_t* data, std::size_t size) {
    std::uint32_t hash = 2166136261u;
    for (std::size_t i = 0; i < size; ++i)
        hash = (hash ^ data[i]) * 16777619u;
    return hash % 16 == 0;
}

void checkText(const std::string& content, const Names& names, const std::string& key,
               const std::string& value) {
    if (breaksLine(key) || breaksLine(value)) {
        // The refusal comes before the file is read, so a path where a write would succeed
        // but no file stands shows it without writing one first.
        const fs::path path = workFolder() / "refused";
        FUZZ_CHECK(!kestal::IniFile(path.string(), "Config").WriteString(key, value),
                   "a key or value holding CR, LF or NUL is refused");
        FUZZ_CHECK(!fs::exists(path), "a refused write leaves the file byte for byte");
        return;
    }
    const Readings before = readAll(textReader(content), names);
    const std::string after = kestal::iniTextWithValue(content, "Config", key, value);
    checkWritten(textReader(after), names, before, key, value);
}

// The files of the work folder but the lock file, which a write leaves there on purpose:
// it is the folder's lock for every later write, not a leftover of this one.
std::ptrdiff_t filesBesideTheLock() {
    return std::count_if(fs::directory_iterator(workFolder()), fs::directory_iterator(),
                         [](const fs::directory_entry& entry) {
                             return entry.path().filename() != kestal::FolderLock::LockFileName;
                         });
}

void checkFile(const std::string& content, const Names& names, const std::string& key,
               const std::string& value) {
    const fs::path path = workFolder() / "config";
    writeBytes(path, content);
    const Readings before = readAll(fileReader(path), names);
    FUZZ_CHECK(before == readAll(textReader(content), names),
               "the store reads what the text functions read from the file");

    const bool written = kestal::IniFile(path.string(), "Config").WriteString(key, value);
    if (breaksLine(key) || breaksLine(value)) {
        FUZZ_CHECK(!written, "a key or value holding CR, LF or NUL is refused");
        FUZZ_CHECK(fileBytes(path) == content, "a refused write leaves the file byte for byte");
    } else {
        FUZZ_CHECK(written, "a write of a plain key and value succeeds");
        FUZZ_CHECK(fileBytes(path) == kestal::iniTextWithValue(content, "Config", key, value),
                   "the file holds the text that iniTextWithValue makes");
        checkWritten(fileReader(path), names, before, key, value);
    }
    FUZZ_CHECK(filesBesideTheLock() == 1, "no temporary file is left");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const std::string key = keyFrom(input);
    const std::string value = input.ConsumeRandomLengthString(64);
    const std::string content = input.ConsumeRemainingBytesAsString();

    Names names = namesIn(content);
    names.keys.insert(key);
    if (throughFile(data, size))
        checkFile(content, names, key, value);
    else
        checkText(content, names, key, value);
    return 0;
}
