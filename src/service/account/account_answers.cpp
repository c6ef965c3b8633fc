/*
 * Turns the text of an answer into a JSON tree and reads single values out of it as text. parse()
 * strips the byte order mark and blanks, then lets KeepLongWholeNumbers build the tree; text()
 * finds the member through has() and converts its field with valueText(). Blank text and a JSON
 * null both leave the answer without a tree, so has() is false and text() throws. Error messages
 * name the member and field at most, never the value.
 */
#include "service/account/account_answers.h"

#include "service/text/blanks.h"
#include "service/unreadable_answer.h"

#include <nlohmann/json.hpp>

namespace kestal {
namespace {

// The mark goes first so that blanks behind it are trimmed too: a text of only mark and blanks
// becomes empty, hence NoValue. substr(0, 3) also accepts a shorter text.
std::string_view withoutBlanksAndMark(std::string_view s) {
    if (s.substr(0, 3) == "\xEF\xBB\xBF")
        s.remove_prefix(3);
    return trimBlanks(s);
}

using nlohmann::json;

// Builds the tree as the library's own parser does, except that a whole number too long
// for 64 bits keeps its digits, as text, instead of becoming a rounded floating-point
// number: an identifier must read as the digits the service sent.
class KeepLongWholeNumbers {
public:
    // The false turns off the builder's exceptions for parse errors, so sax_parse returns false
    // for them. The tree is filled through a reference, so root must outlive this reader.
    explicit KeepLongWholeNumbers(json& root) : dom_(root, false) {}

    bool null() { return dom_.null(); }
    bool boolean(bool value) { return dom_.boolean(value); }
    bool number_integer(json::number_integer_t value) { return dom_.number_integer(value); }
    bool number_unsigned(json::number_unsigned_t value) { return dom_.number_unsigned(value); }
    // The parser calls this for whole numbers beyond 64 bits too. 18446744073709551616 (2 to the
    // 64th) passes isWholeNumber and is stored as that text; 1.5 and 1e3 do not and stay
    // floating-point.
    bool number_float(json::number_float_t value, const json::string_t& literal) {
        if (!isWholeNumber(literal))
            return dom_.number_float(value, literal);
        // The builder's string() takes a non-const reference, so the literal has to be copied.
        json::string_t digits = literal;
        return dom_.string(digits);
    }
    bool string(json::string_t& value) { return dom_.string(value); }
    bool binary(json::binary_t& value) { return dom_.binary(value); }
    bool start_object(std::size_t size) { return dom_.start_object(size); }
    bool key(json::string_t& name) { return dom_.key(name); }
    bool end_object() { return dom_.end_object(); }
    bool start_array(std::size_t size) { return dom_.start_array(size); }
    bool end_array() { return dom_.end_array(); }
    bool parse_error(std::size_t position, const std::string& token,
                     const nlohmann::detail::exception& error) {
        return dom_.parse_error(position, token, error);
    }

private:
    nlohmann::detail::json_sax_dom_parser<json> dom_;

    static bool isWholeNumber(std::string_view literal) {
        if (!literal.empty() && literal.front() == '-')
            literal.remove_prefix(1);
        return !literal.empty() &&
               literal.find_first_not_of("0123456789") == std::string_view::npos;
    }
};

// Text comes back without its JSON quotes and 42 as "42"; true, null, objects and arrays throw.
std::string valueText(const nlohmann::json& value, std::string_view name) {
    if (value.is_string())
        return value.get<std::string>();
    if (value.is_number())
        return value.dump();
    throw UnreadableAnswer(std::string(name) + " is neither text nor number");
}

} // namespace

AccountAnswer AccountAnswer::parse(std::string_view text) {
    AccountAnswer answer;
    const std::string_view body = withoutBlanksAndMark(text);
    if (body.empty())
        return answer;
    auto root = std::make_shared<json>();
    KeepLongWholeNumbers reader(*root);
    bool parsed = false;
    try {
        parsed = json::sax_parse(body, &reader);
    } catch (const nlohmann::json::exception&) {
        // The parser's own message quotes the answer; ours never does.
    }
    if (!parsed)
        throw UnreadableAnswer("answer is not JSON");
    if (root->is_null())
        return answer;
    answer.kind_ = Kind::Value;
    answer.root_ = std::move(root);
    return answer;
}

bool AccountAnswer::has(std::string_view member) const {
    return root_ && root_->is_object() && root_->contains(member);
}

std::string AccountAnswer::text(std::string_view member, std::string_view field) const {
    const std::string name = std::string(member) + "." + std::string(field);
    if (!has(member))
        throw UnreadableAnswer(name + " missing");
    const nlohmann::json& object = root_->at(std::string(member));
    // A member that is no object counts as a missing field: for {"a":5}, text("a", "b") reports
    // "a.b missing".
    if (!object.is_object() || !object.contains(field))
        throw UnreadableAnswer(name + " missing");
    return valueText(object.at(std::string(field)), name);
}

} // namespace kestal
