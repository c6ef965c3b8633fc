/*
 * Builds the text of call-back answers by concatenation: topicLine puts a code in front of what
 * groupLine makes, and eligibleAnswer takes such entries, labels them and closes each line with
 * the same ending.
 */
#include "support/eligibility_answer.h"

namespace kestal::test {

std::string topicLine(std::string_view code, std::string_view iconStem, std::string_view title,
                      int level) {
    return std::string(code) + ";" + groupLine(iconStem, title, level);
}

std::string groupLine(std::string_view iconStem, std::string_view title, int level) {
    return std::string(iconStem) + ";" + std::string(title) + ";" + std::to_string(level);
}

std::string eligibleAnswer(const std::vector<std::string>& entries, std::string_view numTel,
                           std::string_view lineEnd) {
    const std::string end(lineEnd);
    std::string answer = "Statut:OK" + end + "EligibiliteKestalDigital:1" + end;
    if (!numTel.empty())
        answer += "NumTel:" + std::string(numTel) + end;
    // n counts from zero but the labels from one: entries[0] becomes "Comp1:", and an empty list
    // adds no Comp line.
    for (std::size_t n = 0; n < entries.size(); ++n)
        answer += "Comp" + std::to_string(n + 1) + ":" + entries[n] + end;
    return answer;
}

std::string numbered(std::string_view prefix, int n) {
    return std::string(prefix).append(std::to_string(n));
}

} // namespace kestal::test
