/*
 * Holds the fixed topic menu and renders it as numbered answer lines. The tree is a flat list in
 * display order: a row's parent is the nearest row above it with a smaller level, so moving a row
 * can change its group. topicLines and isTopicCode read the same list, so the codes offered are
 * exactly the codes accepted.
 */
#include "demo-service/topic_tree.h"

namespace kestal::demo {
namespace {

std::vector<Topic> makeTopics() {
    return {
        {"", "commande", "Ma commande", 0},
        {"CMD_SUIVI", "livraison", "Suivre ma commande", 1},
        {"CMD_MODIF", "paiement", "Modifier ma commande", 1},
        {"", "retour", "Retour et échange", 1},
        {"RET_ARTICLE", "retour", "Retourner un article", 2},
        {"RET_ECHANGE", "magasin", "Échanger en magasin", 2},
        {"", "garantie", "Service après-vente", 0},
        {"SAV_GARANTIE", "garantie", "Faire jouer la garantie", 1},
        {"SAV_INSTALL", "installation", "Installation et mise en service", 1},
        {"FACTURE", "facture", "Ma facture", 0},
        {"FIDELITE", "carte", "Ma carte de fidélité", 0},
        {"COMPTE", "compte", "Mon compte client", 0},
        {"AUTRE", "question", "Autre demande", 0},
    };
}

// Groups give three fields and topics four, with the code in front. Nothing escapes ";", so no
// field may contain one.
std::string topicLine(const Topic& topic, std::string_view iconBase) {
    std::string stem = std::string(iconBase) + topic.iconStem;
    std::string line = stem + ";" + topic.title + ";" + std::to_string(topic.level);
    return topic.code.empty() ? line : topic.code + ";" + line;
}

} // namespace

const std::vector<Topic>& demoTopics() {
    static const std::vector<Topic> topics = makeTopics();
    return topics;
}

std::vector<std::string> topicLines(std::string_view iconBase) {
    std::vector<std::string> lines;
    // Groups are numbered too: "Ma commande" is Comp1 and its first topic Comp2.
    int number = 1;
    for (const Topic& topic : demoTopics())
        lines.push_back("Comp" + std::to_string(number++) + ":" + topicLine(topic, iconBase));
    return lines;
}

bool isTopicCode(std::string_view code) {
    // Groups carry an empty code, so without this check an empty request value would match one.
    if (code.empty())
        return false;
    for (const Topic& topic : demoTopics())
        if (topic.code == code)
            return true;
    return false;
}

} // namespace kestal::demo
