#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kestal::demo {

// The fields of a form body or query, split at "&" and at each field's first "=", with no
// decoding at all: the clients of these services encode only some fields, and "+" and
// "=" arrive raw where they belong to the value.
class FormFields {
public:
    explicit FormFields(std::string_view text);

    // The raw value of the first field named `name`.
    std::optional<std::string> value(std::string_view name) const;

private:
    std::vector<std::pair<std::string, std::string>> fields_;
};

} // namespace kestal::demo
