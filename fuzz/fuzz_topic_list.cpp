// The topic-list reader on any answer: only UnreadableAnswer may escape, and then the
// groups of earlier lists are left as they were; every entry read has a level from 0 to
// 10, a parent exactly when its level is above 0, an icon file name of 32 lower-case hex
// digits + ".png", and no list is longer than the limit. The answer is read twice with the
// same groups, as two eligibility answers of one session are.
#include "fuzz_check.h"
#include "service/callback/topic_list.h"
#include "service/unreadable_answer.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

bool isIconFileName(const std::string& name) {
    auto lowerHex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); };
    return name.size() == 36 && name.ends_with(".png") &&
           std::all_of(name.begin(), name.begin() + 32, lowerHex);
}

void checkEntries(const std::vector<kestal::TopicEntry>& entries) {
    FUZZ_CHECK(entries.size() <= static_cast<std::size_t>(kestal::MaxTopicEntries),
               "a list holds at most MaxTopicEntries entries");
    for (const kestal::TopicEntry& entry : entries) {
        FUZZ_CHECK(entry.Level >= 0 && entry.Level <= 10, "every level is in 0..10");
        FUZZ_CHECK((entry.ParentIndex >= 0) == (entry.Level > 0),
                   "a parent index exactly when the level is above 0");
        FUZZ_CHECK(entry.ParentIndex >= -1, "a parent index is -1 or an index");
        FUZZ_CHECK(isIconFileName(entry.IconFile),
                   "an icon file name is 32 lower-case hex digits + .png");
    }
}

void readOnce(const kestal::KeyValueIndex& answer, kestal::LevelGroups& groups) {
    const kestal::LevelGroups before = groups;
    try {
        checkEntries(kestal::readTopicList(answer, groups));
    } catch (const kestal::UnreadableAnswer&) {
        FUZZ_CHECK(groups == before, "a refused list leaves the groups as they were");
    }
    for (const std::int32_t slot : groups)
        FUZZ_CHECK(slot >= 0, "a group slot holds an index");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const kestal::KeyValueIndex answer(std::string(reinterpret_cast<const char*>(data), size));
    kestal::LevelGroups groups{}; // as the window starts: every slot 0
    readOnce(answer, groups);
    readOnce(answer, groups);
    return 0;
}
