#include "service/account_answers.h"

#include "service/blanks.h"
#include "service/unreadable_answer.h"

#include <nlohmann/json.hpp>

namespace kestal {
namespace {

std::string_view withoutBlanksAndMark(std::string_view s) {
    if (s.substr(0, 3) == "\xEF\xBB\xBF")
        s.remove_prefix(3);
    return trimBlanks(s);
}

std::string valueText(const nlohmann::json& value) {
    if (value.is_string())
        return value.get<std::string>();
    if (value.is_number())
        return value.dump();
    throw UnreadableAnswer("member is neither text nor number");
}

} // namespace

AccountAnswer AccountAnswer::Parse(std::string_view text) {
    AccountAnswer answer;
    const std::string_view body = withoutBlanksAndMark(text);
    if (body.empty())
        return answer;
    auto root = std::make_shared<nlohmann::json>(nlohmann::json::parse(body, nullptr, false));
    if (root->is_discarded())
        throw UnreadableAnswer("answer is not JSON");
    if (root->is_null())
        return answer;
    answer.kind_ = Kind::Value;
    answer.root_ = std::move(root);
    return answer;
}

bool AccountAnswer::Has(std::string_view member) const {
    return root_ && root_->is_object() && root_->contains(member);
}

std::string AccountAnswer::Text(std::string_view member, std::string_view field) const {
    if (!Has(member))
        throw UnreadableAnswer("member missing");
    const nlohmann::json& object = root_->at(std::string(member));
    if (!object.is_object() || !object.contains(field))
        throw UnreadableAnswer("member missing");
    return valueText(object.at(std::string(field)));
}

} // namespace kestal
