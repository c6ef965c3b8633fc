#include "service/topic_list.h"

#include "service/icon_cache.h"
#include "service/unreadable_answer.h"

#include <charconv>

namespace kestal {
namespace {

std::string asciiLower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

std::int32_t levelOf(const std::string& word) {
    std::string_view digits = word;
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

ParsedTopicLine parseLine(const std::vector<std::string>& words) {
    auto word = [&](std::size_t i) { return i < words.size() ? words[i] : std::string(); };
    const bool topic = words.size() == 4 || asciiLower(word(1)) == "null";
    const std::size_t first = topic ? 1 : 0;
    ParsedTopicLine line;
    line.Code = topic ? word(0) : std::string();
    line.IconUrl = IconUrl(word(first));
    line.Title = word(first + 1);
    line.Level = levelOf(word(first + 2));
    line.IconFile = IconFileName(IconName(line.IconUrl));
    return line;
}

} // namespace

std::vector<std::string> TopicWords(const std::string& value) {
    std::vector<std::string> words;
    std::size_t start = 0;
    while (start <= value.size()) {
        const std::size_t end = std::min(value.find(';', start), value.size());
        if (end > start)
            words.push_back(value.substr(start, end - start));
        start = end + 1;
    }
    return words;
}

std::vector<TopicEntry> ReadTopicList(const KeyValueIndex& answer, LevelGroups& levelGroups,
                                      const std::function<void(const ParsedTopicLine&)>& onLine) {
    std::vector<TopicEntry> entries;
    levelGroups[0] = 0;
    for (int n = 1;; ++n) {
        const std::string value = answer.value("Comp" + std::to_string(n));
        if (value == "-1")
            break;
        ParsedTopicLine line = parseLine(TopicWords(value));
        if (onLine)
            onLine(line);
        TopicEntry entry;
        entry.ParentIndex = line.Level == 0 ? -1 : levelGroups[line.Level - 1];
        if (line.Code.empty())
            levelGroups[line.Level] = static_cast<std::int32_t>(entries.size());
        entry.Level = line.Level;
        entry.Title = std::move(line.Title);
        entry.Code = std::move(line.Code);
        entry.IconFile = std::move(line.IconFile);
        entries.push_back(std::move(entry));
    }
    return entries;
}

} // namespace kestal
