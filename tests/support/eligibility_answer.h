#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kestal::test {

// One entry of a topic list: a topic, with the code a call-back request sends for it, or a
// group of topics (no code); each with the address stem of its icon and its level.
std::string topicLine(std::string_view code, std::string_view iconStem, std::string_view title,
                      int level);
std::string groupLine(std::string_view iconStem, std::string_view title, int level);

// `prefix` followed by `n`, for the codes, titles and icon addresses of numbered topics.
// Appended rather than written "C" + std::to_string(n): GCC 12 at -O3 warns of an overlapping
// copy inside libstdc++'s operator+ there (-Wrestrict, a false positive).
std::string numbered(std::string_view prefix, int n);

// The call-back service's answer that the customer may be called back at `numTel` (no NumTel
// line when empty) about the topic list `entries`, numbered Comp1, Comp2... in their order;
// every line ends with `lineEnd`.
std::string eligibleAnswer(const std::vector<std::string>& entries,
                           std::string_view numTel = "+33612345678",
                           std::string_view lineEnd = "\r\n");

} // namespace kestal::test
