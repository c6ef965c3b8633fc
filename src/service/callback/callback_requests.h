#pragma once

#include <string>
#include <string_view>

namespace kestal {

// The request password as the form carries it: "+" as "%2B", then "/" as "%2F".
std::string formPassword(std::string_view password);

// Form bodies of the call-back service. The identifier (with its leading spaces), the salt
// and the topic code go in as they stand.
std::string eligibilityBody(std::string_view userId, std::string_view salt,
                            std::string_view formPassword);
std::string dringBody(std::string_view userId, std::string_view salt, std::string_view formPassword,
                      std::string_view competence);

// The phone number with every "+33" deleted.
std::string withoutCountryCode(const std::string& number);

} // namespace kestal
