/*
 * Builds the form bodies sent to the call-back service and trims the phone number it returns. Both
 * bodies start with the same fields and differ only from "&Methode=" on.
 */
#include "service/callback/callback_requests.h"

namespace kestal {
namespace {

// Replaces in one left-to-right pass over the original text; replaced text is not rescanned.
std::string replaceAll(const std::string& text, std::string_view from, std::string_view to) {
    std::string out;
    std::size_t pos = 0;
    // `from` must not be empty: an empty one matches at `pos` without advancing, so the loop would
    // never end.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, pos)) {
        out.append(text, pos, at - pos);
        out.append(to);
        pos = at + from.size();
    }
    out.append(text, pos);
    return out;
}

// The values are joined unescaped, so the password must already have gone through formPassword().
std::string commonFields(std::string_view userId, std::string_view salt,
                         std::string_view formPassword) {
    return "Id=" + std::string(userId) + "&Salt=" + std::string(salt) +
           "&Pwd=" + std::string(formPassword) + "&KestalDigital=1";
}

} // namespace

std::string formPassword(std::string_view password) {
    // "a+b/c=" becomes "a%2Bb%2Fc=": the padding stays, and neither replacement holds a character
    // the other looks for.
    return replaceAll(replaceAll(std::string(password), "+", "%2B"), "/", "%2F");
}

std::string eligibilityBody(std::string_view userId, std::string_view salt,
                            std::string_view formPassword) {
    return commonFields(userId, salt, formPassword) + "&Methode=ELIGIBILITE";
}

std::string dringBody(std::string_view userId, std::string_view salt, std::string_view formPassword,
                      std::string_view competence) {
    return commonFields(userId, salt, formPassword) +
           "&Methode=DRING&Competence=" + std::string(competence);
}

std::string withoutCountryCode(const std::string& number) {
    return replaceAll(number, "+33", "");
}

} // namespace kestal
