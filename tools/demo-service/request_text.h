#pragma once

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string_view>

namespace kestal::demo {

class RequestTextError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads the JSON-like request text of the account service: objects, strings in single or
// double quotes with JSON escapes (\\, \', \", \/, \b, \f, \n, \r, \t, \uXXXX), numbers,
// and bare words (true, false and null as in JSON, any other word as a string). Throws
// RequestTextError on anything else, on nesting deeper than 32 objects and on trailing
// text.
nlohmann::json parseRequestText(std::string_view text);

} // namespace kestal::demo
