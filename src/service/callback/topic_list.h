#pragma once

#include "service/text/key_value.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kestal {

// One topic ("Code" set) or group of topics (empty "Code") of the eligibility answer.
struct TopicEntry {
    std::int32_t ParentIndex = -1;
    std::int32_t Level = 0;
    std::string IconFile; // 32 lower-case hex digits + ".png"
    std::string Title;
    std::string Code;
    std::string iconUrl; // where the icon is fetched when the cache lacks it
};

using LevelGroups = std::array<std::int32_t, 11>;

// A longer list is not a menu anyone can use; it is read as an answer gone wrong.
inline constexpr int MaxTopicEntries = 1000;

// Reads "Comp1", "Comp2", ... until the first missing key. A topic line has 4 words (code;
// icon stem; title; level) or "null" as its second word; any other is a group line (icon
// stem; title; level). `levelGroups` keeps the latest group of each level; slots other
// than 0 carry over from earlier lists. The whole list is read before anything is done
// with it: throws UnreadableAnswer, leaving `levelGroups` as it was, for a level word that
// is not a whole number from 0 to 10 or for more than MaxTopicEntries entries.
std::vector<TopicEntry> readTopicList(const KeyValueIndex& answer, LevelGroups& levelGroups);

// Words of a topic value: cut at ";", empty words dropped.
std::vector<std::string> topicWords(const std::string& value);

} // namespace kestal
