#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kestal::demo {

// One customer account of the stand-in services. `id` is the customer number as text;
// `idIsNumber` says whether the login answer carries it as a JSON number or as text.
struct DemoAccount {
    std::string email;
    std::string password;
    std::string id;
    bool idIsNumber = true;
    std::string civilite;
    std::string nom;
    bool eligible = false;
    std::string phone;
    // A login with the right password is still refused with this status and message when
    // the status is not 0.
    int refusalStatus = 0;
    std::string refusalMessage{};
    // Password reset mail cannot be delivered to this account.
    bool mailboxBroken = false;
};

const std::vector<DemoAccount>& demoAccounts();

// The account of an e-mail address, compared without surrounding blanks and without
// regard to the case of ASCII letters; nullptr when none.
const DemoAccount* findAccountByEmail(std::string_view email);

// The account whose number, right-aligned with spaces in 16 characters, is exactly
// `paddedId`; nullptr when none.
const DemoAccount* findAccountByPaddedId(std::string_view paddedId);

// The customer number as the call-back service receives it: spaces in front up to 16
// characters.
std::string paddedUserId(std::string_view id);

// The accounts as a text table for the console.
std::string accountsTable();

} // namespace kestal::demo
