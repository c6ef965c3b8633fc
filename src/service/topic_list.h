#pragma once

#include "service/key_value.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kestal {

// One topic ("Code" set) or group of topics (empty "Code") of the eligibility answer.
struct TopicEntry {
    std::int32_t ParentIndex = -1;
    std::int32_t Level = 0;
    std::string IconFile;
    std::string Title;
    std::string Code;
};

using LevelGroups = std::array<std::int32_t, 11>;

// The fields of the line being read, kept for the window state.
struct ParsedTopicLine {
    std::string Title;
    std::string Code;
    std::int32_t Level = 0;
    std::string IconUrl;
    std::string IconFile;
};

// Reads "Comp1", "Comp2", ... until the first missing key. A topic line has 4 words (code;
// icon stem; title; level) or "null" as its second word; any other is a group line (icon
// stem; title; level). `levelGroups` keeps the latest group of each level; slots other
// than 0 carry over from earlier lists. `onLine` runs for each line before its entry is
// added (the icon is fetched there). Throws UnreadableAnswer for a level word that is not
// a whole number from 0 to 10.
std::vector<TopicEntry> ReadTopicList(const KeyValueIndex& answer, LevelGroups& levelGroups,
                                      const std::function<void(const ParsedTopicLine&)>& onLine);

// Words of a topic value: cut at ";", empty words dropped.
std::vector<std::string> TopicWords(const std::string& value);

} // namespace kestal
