/*
 * Works out what the topic menu shows after a click, without touching any window, and words its
 * texts.
 */
#include "service/callback/menu_navigation.h"

namespace kestal {
namespace {

bool isEntry(std::span<const MenuPlace> places, std::int32_t index) {
    return index >= 0 && std::size_t(index) < places.size();
}

} // namespace

MenuMove moveInMenu(std::span<const MenuPlace> places, const MenuPath& path, std::int32_t clicked) {
    MenuMove move;
    move.path = path;
    if (isEntry(places, clicked)) {
        const MenuPlace& entry = places[std::size_t(clicked)];
        move.opened = clicked;
        // Levels outside 0 to 10 never reach the menu: the topic list refuses them.
        const std::int32_t back = entry.level == 0 ? -1 : path[std::size_t(entry.level - 1)];
        // The -1 of level 0 fails isEntry() too. Clicking entry 5 of level 2 with path[1] = 3
        // gives back target 3, if the list has it, and path[2] = 5; deeper slots keep their old
        // values.
        move.backTarget = isEntry(places, back) ? back : -1;
        move.path[std::size_t(entry.level)] = clicked;
    }
    // Top-level entries have parentIndex -1, the same value `opened` has for the top level, so one
    // test serves both.
    for (std::size_t i = 0; i < places.size(); ++i)
        if (places[i].parentIndex == move.opened)
            move.rows.push_back(std::int32_t(i));
    return move;
}

std::string backArrowHint(bool toTop, std::string_view groupTitle) {
    if (toTop)
        return "Revenir à l'accueil";
    return "Revenir au menu \"" + std::string(groupTitle) + "\"";
}

std::string confirmationText(std::string_view phoneNumber) {
    return "Vous allez être recontacté par un conseiller Orvane\nau numéro suivant : \n\n" +
           std::string(phoneNumber) + "\n\nSouhaitez-vous lancer le rappel ?";
}

} // namespace kestal
