#pragma once

#include <string_view>

namespace kestal {

// Which pieces of a text cut at a separator are handed over.
enum class Pieces {
    All,        // every piece, empty ones too: "a,,b," gives "a", "", "b", ""; "" gives ""
    NotEmpty,   // only the pieces that hold something: "a,,b," gives "a", "b"
    Terminated, // each separator ends a piece, as a line break ends a line: "a,,b," gives
                // "a", "", "b"; "a,,b" gives the same; "" gives none
};

// Calls `visit` with each piece of `text` cut at `separator`, in order, as views into
// `text`: no copy and no allocation (a topic list is cut into words line by line).
template <typename Visit>
constexpr void forEachPiece(std::string_view text, char separator, Pieces which, Visit visit) {
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t found = text.find(separator, start);
        const std::size_t end = found == std::string_view::npos ? text.size() : found;
        const bool last = found == std::string_view::npos;
        const std::string_view piece = text.substr(start, end - start);
        const bool dropped = (which == Pieces::NotEmpty && piece.empty()) ||
                             (which == Pieces::Terminated && last && piece.empty());
        if (!dropped)
            visit(piece);
        start = end + 1;
    }
}

} // namespace kestal
