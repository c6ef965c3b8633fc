// The stand-in's reader of request texts on any text: only RequestTextError may escape,
// objects nest at most 32 deep, and what it reads, written back as JSON (a text it also
// reads), reads back the same.
#include "demo-service/request_text.h"
#include "fuzz_check.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using nlohmann::json;

constexpr int maxDepth = 32;

// Depth of the deepest object, counted without recursion.
int objectDepth(const json& root) {
    int deepest = 0;
    std::vector<std::pair<const json*, int>> pending{{&root, root.is_object() ? 1 : 0}};
    while (!pending.empty()) {
        const auto [value, depth] = pending.back();
        pending.pop_back();
        deepest = std::max(deepest, depth);
        FUZZ_CHECK(!value->is_array(), "the request text has no arrays");
        if (!value->is_object())
            continue;
        for (const auto& member : value->items())
            pending.emplace_back(&member.value(), depth + (member.value().is_object() ? 1 : 0));
    }
    return deepest;
}

std::optional<std::string> asJson(const json& value) {
    try {
        return value.dump();
    } catch (const json::type_error&) {
        return std::nullopt; // text that is not UTF-8 has no JSON form
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    json value;
    try {
        value = kestal::demo::parseRequestText(text);
    } catch (const kestal::demo::RequestTextError&) {
        return 0;
    }
    FUZZ_CHECK(objectDepth(value) <= maxDepth, "objects nest at most 32 deep");
    if (const auto written = asJson(value)) {
        FUZZ_CHECK(kestal::demo::parseRequestText(*written) == value,
                   "what is read, written as JSON, reads back the same");
    }
    return 0;
}
