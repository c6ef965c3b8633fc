#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kestal::test::detail {

// The request line of a head: method and target.
struct RequestLine {
    std::string method;
    std::string target;
};
RequestLine parseRequestLine(std::string_view head);

// Value of the first header `name` (matched without regard to case), trimmed.
std::optional<std::string> headerValue(std::string_view head, std::string_view name);

// Declared body length of a head; 0 without a (valid) Content-Length.
std::size_t contentLength(std::string_view head);

// "OK", "Not Found", ... for the status codes the tests use.
std::string reasonPhrase(int status);

} // namespace kestal::test::detail
