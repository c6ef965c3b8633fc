/*
 * Picks the few things a fake server needs out of the raw text of an HTTP head: the request line,
 * a header's value and the declared body length. Everything works on views into the caller's text
 * and copies only what it returns. contentLength goes through headerValue, which in turn relies on
 * the two helpers for matching names and trimming values.
 */
#include "support/http_head.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace kestal::test::detail {
namespace {

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // std::tolower is undefined for negative values other than EOF, so a char above 127
               // must become unsigned first.
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

} // namespace

RequestLine parseRequestLine(std::string_view head) {
    const std::string_view line = head.substr(0, head.find("\r\n"));
    const std::size_t first = line.find(' ');
    // The target lies between the first and the last space: in "GET /a HTTP/1.1" these are at 3
    // and 6, which leaves the two characters "/a".
    const std::size_t last = line.rfind(' ');
    // With no space the whole line becomes the method; with a single one, as in "GET /a", the
    // target stays empty.
    if (first == std::string_view::npos || last == first)
        return {std::string(line.substr(0, first)), {}};
    return {std::string(line.substr(0, first)),
            std::string(line.substr(first + 1, last - first - 1))};
}

std::optional<std::string> headerValue(std::string_view head, std::string_view name) {
    // Starting at the first line break skips the request line, whose target may hold a colon too.
    std::size_t start = head.find("\r\n");
    while (start != std::string_view::npos && start + 2 < head.size()) {
        start += 2;
        const std::size_t end = head.find("\r\n", start);
        // On a last line without a line break, end is npos: substr then takes the rest, and the
        // loop stops after this round.
        const std::string_view line = head.substr(start, end - start);
        const std::size_t colon = line.find(':');
        if (colon != std::string_view::npos && equalsIgnoringCase(line.substr(0, colon), name))
            return std::string(trimmed(line.substr(colon + 1)));
        start = end;
    }
    return std::nullopt;
}

std::size_t contentLength(std::string_view head) {
    const auto value = headerValue(head, "Content-Length");
    std::size_t length = 0;
    // A sign or a number too large for size_t fails here and gives 0; digits followed by other
    // text count up to that text.
    if (!value ||
        std::from_chars(value->data(), value->data() + value->size(), length).ec != std::errc{})
        return 0;
    return length;
}

std::string reasonPhrase(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 204:
        return "No Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 400:
        return "Bad Request";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 407:
        return "Proxy Authentication Required";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

} // namespace kestal::test::detail
