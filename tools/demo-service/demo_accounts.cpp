/*
 * Holds a fixed table of accounts and finds entries by e-mail or by padded number. The table is
 * built on first use and is const from then on, so the pointers returned by the finders stay valid
 * while the program serves, and threads can read it without a lock. Both finders scan in table
 * order and return the first match, so e-mails and ids have to stay unique.
 */
#include "demo-service/demo_accounts.h"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace kestal::demo {
namespace {

std::string normalizedEmail(std::string_view email) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    // The empty test has to come first, as front() and back() need at least one character. Text
    // made of blanks alone ends up empty.
    while (!email.empty() && blank(email.front()))
        email.remove_prefix(1);
    while (!email.empty() && blank(email.back()))
        email.remove_suffix(1);
    std::string out(email);
    std::transform(out.begin(), out.end(), out.begin(), [](char c) {
        return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return out;
}

// E-mails must be entered here in lower case and without surrounding blanks, because
// findAccountByEmail normalizes the address it is given but not the table's. Fields left out take
// the defaults of DemoAccount, and those written must follow its member order.
std::vector<DemoAccount> makeAccounts() {
    std::vector<DemoAccount> accounts;
    accounts.push_back({.email = "client@exemple.fr",
                        .password = "orvane2014",
                        .id = "1234",
                        .civilite = "M",
                        .nom = "Exemple",
                        .eligible = true,
                        .phone = "+33612345678"});
    // Quote, ampersand, plus, percent, backslash and accents: each needs a different escape
    // on its way from the login field to this table.
    accounts.push_back({.email = "cliente@exemple.fr",
                        .password = "l'été+&50%\\",
                        .id = "20140617",
                        .idIsNumber = false,
                        .civilite = "Mme",
                        .nom = "Martin",
                        .eligible = true,
                        .phone = "+33698765432"});
    // Passes the password check like the others but gets flag 0 from ELIGIBILITE and a refusal
    // from DRING.
    accounts.push_back({.email = "non.eligible@exemple.fr",
                        .password = "orvane2014",
                        .id = "5678",
                        .civilite = "M",
                        .nom = "Durand",
                        .eligible = false,
                        .phone = "+33611223344"});
    accounts.push_back({.email = "verrouille@exemple.fr",
                        .password = "orvane2014",
                        .id = "9012",
                        .civilite = "Mme",
                        .nom = "Bernard",
                        .eligible = false,
                        .phone = "+33655443322",
                        .refusalStatus = 423,
                        .refusalMessage = "Compte verrouillé après plusieurs tentatives "
                                          "infructueuses. Contactez le service client."});
    // Eligible like the first account, so eligibility and call-back requests work the same;
    // mailboxBroken is the trait that sets it apart.
    accounts.push_back({.email = "boite.hs@exemple.fr",
                        .password = "orvane2014",
                        .id = "3456",
                        .civilite = "M",
                        .nom = "Petit",
                        .eligible = true,
                        .phone = "+33677889900",
                        .mailboxBroken = true});
    return accounts;
}

// The order of the tests picks the trait to show: the account with status 423 reads "login refused
// (423)" although it is not eligible either. The second note says "eligible" without reading the
// flag, so an account with a broken mailbox has to be eligible for the note to be true.
std::string accountNote(const DemoAccount& account) {
    if (account.refusalStatus != 0)
        return "login refused (" + std::to_string(account.refusalStatus) + ")";
    if (account.mailboxBroken)
        return "eligible, password reset fails (500)";
    return account.eligible ? "eligible" : "not eligible";
}

} // namespace

const std::vector<DemoAccount>& demoAccounts() {
    // Initialization of a local static is thread-safe, so the first call may come from any thread.
    static const std::vector<DemoAccount> accounts = makeAccounts();
    return accounts;
}

const DemoAccount* findAccountByEmail(std::string_view email) {
    const std::string wanted = normalizedEmail(email);
    for (const DemoAccount& account : demoAccounts())
        if (account.email == wanted)
            return &account;
    return nullptr;
}

// The comparison is exact: "1234" alone finds nothing, while 12 spaces followed by "1234" finds
// the first account.
const DemoAccount* findAccountByPaddedId(std::string_view paddedId) {
    for (const DemoAccount& account : demoAccounts())
        if (paddedUserId(account.id) == paddedId)
            return &account;
    return nullptr;
}

std::string paddedUserId(std::string_view id) {
    // The size test guards the unsigned subtraction, which would wrap for a longer id. "1234" gets
    // 12 spaces in front; an id of 16 characters or more is returned whole, not cut.
    std::string padded(id.size() < 16 ? 16 - id.size() : 0, ' ');
    padded.append(id);
    return padded;
}

std::string accountsTable() {
    std::ostringstream out;
    out << "Demo accounts (e-mail / password / id / name / call-back):\n";
    for (const DemoAccount& account : demoAccounts())
        out << "  " << account.email << "  /  " << account.password << "  /  " << account.id
            << "  /  " << account.civilite << ". " << account.nom << "  /  " << accountNote(account)
            << '\n';
    return out.str();
}

} // namespace kestal::demo
