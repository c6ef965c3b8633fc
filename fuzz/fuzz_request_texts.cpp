// The login and reset request texts, built from any e-mail, password and token (valid
// UTF-8, as typed into the window or handed out by the service), carried in the form body
// and read back the way the stand-in reads them, give back exactly those values.
#include "demo-service/form_fields.h"
#include "demo-service/request_text.h"
#include "fuzz_check.h"
#include "service/account/account_requests.h"
#include "service/transport/url_encoding.h"

#include <cstddef>
#include <cstdint>
#include <fuzzer/FuzzedDataProvider.h>
#include <string>
#include <string_view>

namespace {

// The bytes of a form body, whichever text type holds it (the login's body is a SecretText).
template <class Text>
std::string_view bytesOf(const Text& body) {
    return {body.data(), body.size()};
}

bool isValidUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto lead = static_cast<unsigned char>(s[i]);
        std::size_t length = 1;
        std::uint32_t cp = lead;
        if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            cp = lead & 0x07u;
        } else if (lead >= 0xE0) {
            length = lead <= 0xEF ? 3 : 0;
            cp = lead & 0x0Fu;
        } else if (lead >= 0xC2) {
            length = 2;
            cp = lead & 0x1Fu;
        } else if (lead >= 0x80) {
            length = 0;
        }
        if (length == 0 || i + length > s.size())
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(s[i + k]);
            if ((next & 0xC0u) != 0x80u)
                return false;
            cp = (cp << 6) | (next & 0x3Fu);
        }
        const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < least[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

// What the stand-in makes of a form body: the "maps" field, decoded, parsed.
nlohmann::json readBack(std::string_view body) {
    const auto maps = kestal::demo::FormFields(body).value("maps");
    FUZZ_CHECK(maps.has_value(), "the body carries a maps field");
    return kestal::demo::parseRequestText(kestal::DecodeUrl(*maps));
}

const nlohmann::json& memberOf(const nlohmann::json& object, const char* name) {
    FUZZ_CHECK(object.is_object() && object.contains(name), "the member is there");
    return object.at(name);
}

std::string member(const nlohmann::json& object, const char* name) {
    const nlohmann::json& value = memberOf(object, name);
    FUZZ_CHECK(value.is_string(), "the member is text");
    return value.get<std::string>();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const std::string email = input.ConsumeRandomLengthString();
    const std::string password = input.ConsumeRandomLengthString();
    const std::string token = input.ConsumeRemainingBytesAsString();
    if (!isValidUtf8(email) || !isValidUtf8(password) || !isValidUtf8(token))
        return 0;

    const nlohmann::json login =
        readBack(bytesOf(kestal::mapsField(kestal::loginRequestText(email, password))));
    FUZZ_CHECK(member(login, "email") == email, "the login text gives back the e-mail");
    FUZZ_CHECK(member(login, "password") == password, "the login text gives back the password");
    FUZZ_CHECK(member(memberOf(login, "header"), "operation") == "LoginEC", "the login operation");

    const nlohmann::json reset =
        readBack(bytesOf(kestal::mapsField(kestal::forgetPasswordRequestText(token, email))));
    FUZZ_CHECK(member(reset, "email") == email, "the reset text gives back the e-mail");
    FUZZ_CHECK(member(memberOf(reset, "header"), "token") == token,
               "the reset text gives back the token");
    FUZZ_CHECK(member(memberOf(reset, "header"), "operation") == "ForgetPassword",
               "the reset operation");
    return 0;
}
