/*
 * Cuts the text into pairs once, in the constructor, and keeps their order, so that value()
 * returns the first of a repeated name.
 */
#include "demo-service/form_fields.h"

namespace kestal::demo {

FormFields::FormFields(std::string_view text) {
    while (!text.empty()) {
        // "a=1&&b=x=y&c" gives a with "1", b with "x=y" and c with an empty value; the empty piece
        // is skipped.
        const std::size_t amp = text.find('&');
        const std::string_view field = text.substr(0, amp);
        text = amp == std::string_view::npos ? std::string_view() : text.substr(amp + 1);
        if (field.empty())
            continue;
        const std::size_t eq = field.find('=');
        if (eq == std::string_view::npos)
            fields_.emplace_back(field, std::string());
        else
            fields_.emplace_back(field.substr(0, eq), field.substr(eq + 1));
    }
}

std::optional<std::string> FormFields::value(std::string_view name) const {
    for (const auto& [fieldName, fieldValue] : fields_)
        if (fieldName == name)
            return fieldValue;
    return std::nullopt;
}

} // namespace kestal::demo
