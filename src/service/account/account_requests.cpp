#include "service/account/account_requests.h"

#include "service/text/control_bytes.h"
#include "service/transport/url_encoding.h"

#include <cstdio>

namespace kestal {

namespace {

// A quote or backslash cannot end or change the member the value stands in.
template <class Out>
void appendEscaped(std::string_view typed, Out& out) {
    for (const char c : typed) {
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\'') {
            out += "\\u0027";
        } else if (isControlByte(c, ControlSet::C0Only)) { // what JSON asks to escape
            char escape[7];
            // NOLINTNEXTLINE(cert-err33-c): six characters and the NUL always fit the seven
            std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(c));
            out += escape;
        } else {
            out.push_back(c);
        }
    }
}

} // namespace

std::string escapeRequestValue(std::string_view typed) {
    std::string out;
    out.reserve(typed.size());
    appendEscaped(typed, out);
    return out;
}

std::string tokenRequestText() {
    return "{ 'header': { 'operation': 'GetToken', 'version': 1, 'userAgent': 'KestalDesktop', "
           "'ipAddress':'127.0.0.1'}}";
}

std::string forgetPasswordRequestText(std::string_view token, std::string_view email) {
    return "{ 'header': { 'operation': 'ForgetPassword', 'version': '1', 'userAgent': "
           "'KestalDesktop', 'ipAddress':'127.0.0.1', 'token':'" +
           escapeRequestValue(token) + "'}, 'email':'" + escapeRequestValue(email) + "'}";
}

// Appends both values straight into the SecretText; going through escapeRequestValue would leave
// the password in an ordinary std::string.
SecretText loginRequestText(std::string_view email, std::string_view password) {
    SecretText text("{ 'header': { 'operation': 'LoginEC', 'version': '1', 'userAgent': "
                    "'KestalDesktop', 'ipAddress':'127.0.0.1'}, 'email':'");
    appendEscaped(email, text);
    text += "', 'password':'";
    appendEscaped(password, text);
    text += "'}";
    return text;
}

std::string mapsField(std::string_view requestText) {
    return "maps=" + EncodeUrl(requestText);
}

SecretText mapsField(const SecretText& requestText) {
    SecretText field("maps=");
    appendEncodedUrl(requestText.view(), field);
    return field;
}

} // namespace kestal
