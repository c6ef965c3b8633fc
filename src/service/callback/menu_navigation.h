#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kestal {

// The entry opened at each level 0 to 10 of the topic menu.
using MenuPath = std::array<std::int32_t, 11>;

inline constexpr const char* MenuHeading = "Que concerne votre demande ?";

// Where an entry of the topic menu hangs: the index of its group (-1 at the top level) and
// its level.
struct MenuPlace {
    std::int32_t parentIndex = -1;
    std::int32_t level = 0;
};

// What a click in the topic menu leads to.
struct MenuMove {
    std::int32_t opened = -1;       // the entry clicked; -1: the top level
    std::vector<std::int32_t> rows; // the entries shown, top to bottom
    std::int32_t backTarget = -1;   // where the back arrow leads; -1: the top level
    MenuPath path{};                // the menu path afterwards
};

// A click on entry `clicked` (or on a back arrow leading there), or -1 for the top level.
// An index outside the list (from an earlier list, say) leads to the top level; so does a
// back-arrow target taken from the path that is not an index of the list. The back arrow
// of an entry of level 0 leads to the top, of a deeper one to the entry the path holds one
// level up.
MenuMove moveInMenu(std::span<const MenuPlace> places, const MenuPath& path, std::int32_t clicked);

// The back arrow's hint: where it leads, the top level or the group of that title.
std::string backArrowHint(bool toTop, std::string_view groupTitle);

// The question shown with a chosen topic.
std::string confirmationText(std::string_view phoneNumber);

} // namespace kestal
