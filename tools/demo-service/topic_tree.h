#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kestal::demo {

// One row of the call-back topic menu: a topic when `code` is not empty, a group of the
// rows that follow it one level deeper otherwise.
struct Topic {
    std::string code;
    std::string iconStem;
    std::string title;
    int level = 0;
};

const std::vector<Topic>& demoTopics();

// The answer lines "Comp1:" ... "CompN:" of the tree, icon stems prefixed by `iconBase`
// (the address under which the icons are served, ending with "/").
std::vector<std::string> topicLines(std::string_view iconBase);

// True when `code` names a topic (not a group) of the tree.
bool isTopicCode(std::string_view code);

} // namespace kestal::demo
