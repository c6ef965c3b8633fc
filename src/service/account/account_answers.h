#pragma once

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace kestal {

// A parsed answer of the account service. Members are read by exact name; a value is
// read as text, a number giving its decimal text.
class AccountAnswer {
public:
    enum class Kind { Value, NoValue };
    // NoValue: the text holds no JSON value at all. Throws UnreadableAnswer for text that
    // is not JSON.
    static AccountAnswer parse(std::string_view text);

    Kind kind() const { return kind_; }
    bool has(std::string_view member) const;
    // Text of root[member][field]; throws UnreadableAnswer when either is missing or the
    // value is neither text nor number.
    std::string text(std::string_view member, std::string_view field) const;

private:
    Kind kind_ = Kind::NoValue;
    std::shared_ptr<const nlohmann::json> root_;
};

} // namespace kestal
