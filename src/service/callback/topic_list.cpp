#include "service/callback/topic_list.h"

#include "service/callback/icon_cache.h"
#include "service/text/ascii_case.h"
#include "service/text/pieces.h"
#include "service/unreadable_answer.h"

#include <charconv>
#include <string_view>

namespace kestal {
namespace {

std::int32_t levelOf(std::string_view word) {
    std::string_view digits = word;
    // from_chars() takes no leading "+", so "+3" is cut to "3" first. Overflow and trailing
    // characters, as in "2x", count as not a whole number.
    if (!digits.empty() && digits.front() == '+')
        digits.remove_prefix(1);
    std::int32_t level = -1;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), level);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size())
        throw UnreadableAnswer("topic level is not a whole number");
    if (level < 0 || level > 10)
        throw UnreadableAnswer("topic level outside 0 to 10");
    return level;
}

TopicEntry parseLine(const std::vector<std::string>& words) {
    // Views of the words, not copies: only the code and the title are kept.
    auto word = [&](std::size_t i) {
        return i < words.size() ? std::string_view(words[i]) : std::string_view();
    };
    // "C1;stem;Title;1" is a topic; "stem;Title;0" is a group, its words one place earlier.
    // Missing words read as empty, so a missing level is refused in levelOf().
    const bool topic = words.size() == 4 || equalsIgnoringAsciiCase(word(1), "null");
    const std::size_t first = topic ? 1 : 0;
    TopicEntry entry;
    entry.Code = topic ? std::string(word(0)) : std::string();
    entry.iconUrl = iconUrl(word(first));
    entry.Title = std::string(word(first + 1));
    entry.Level = levelOf(word(first + 2));
    entry.IconFile = iconFileName(iconName(entry.iconUrl));
    return entry;
}

} // namespace

std::vector<std::string> topicWords(const std::string& value) {
    std::vector<std::string> words;
    words.reserve(4); // a topic line's count: one allocation for most lines
    forEachPiece(value, ';', Pieces::NotEmpty,
                 [&words](std::string_view word) { words.emplace_back(word); });
    return words;
}

std::vector<TopicEntry> readTopicList(const KeyValueIndex& answer, LevelGroups& levelGroups) {
    std::vector<TopicEntry> entries;
    LevelGroups groups = levelGroups;
    groups[0] = 0;
    for (int n = 1;; ++n) {
        const std::string value = answer.value("Comp" + std::to_string(n));
        if (value == "-1")
            break;
        // Tested after the end mark, so a list of exactly MaxTopicEntries entries still passes.
        if (n > MaxTopicEntries)
            throw UnreadableAnswer("topic list too long");
        TopicEntry entry = parseLine(topicWords(value));
        entry.ParentIndex = entry.Level == 0 ? -1 : groups[entry.Level - 1];
        // Taken before push_back(), the size is this entry's own index: a level 0 group first in
        // the list puts 0 in groups[0], and a level 1 line after it gets ParentIndex 0.
        if (entry.Code.empty())
            groups[entry.Level] = static_cast<std::int32_t>(entries.size());
        entries.push_back(std::move(entry));
    }
    levelGroups = groups;
    return entries;
}

} // namespace kestal
