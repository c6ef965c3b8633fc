/*
 * Writes and reads the text that one start sends to another, and takes apart the startup
 * identifier it carries. Tokens pass the same length and control-byte check when taken from the
 * environment and when read from a request. The reader takes lines off the front in the writer's
 * order and accepts the text when just the closing empty line remains.
 */
#include "desktop/activation_request.h"

#include "service/system/environment.h"
#include "service/text/control_bytes.h"

namespace {

constexpr std::string_view FirstLine = "activate\n";
constexpr std::string_view WaylandTokenName = "XDG_ACTIVATION_TOKEN";
constexpr std::string_view StartupIdName = "DESKTOP_STARTUP_ID";

std::string environmentToken(const char* name) {
    std::string value = kestal::sys::environmentVariable(name).value_or(std::string());
    return acceptableActivationToken(value) ? value : std::string();
}

void appendLine(std::string& text, std::string_view name, const std::string& value) {
    // An empty token gets no line at all, to match takeLine, which refuses an empty value.
    if (value.empty())
        return;
    text.append(name);
    text += '=';
    text += value;
    text += '\n';
}

// Reads the line "NAME=value\n" at the front of text into value, and moves past it; a text
// starting otherwise is left as it is.
bool takeLine(std::string_view& text, std::string_view name, std::string& value) {
    if (text.size() <= name.size() || text.substr(0, name.size()) != name ||
        text[name.size()] != '=')
        return false;
    // With an 18-byte name and the value "ab", the '=' is at 18, the search starts at 19, the
    // break is at 21 and the token has 21 - 18 - 1 = 2 bytes.
    const std::size_t end = text.find('\n', name.size() + 1);
    if (end == std::string_view::npos)
        return false;
    const std::string_view token = text.substr(name.size() + 1, end - name.size() - 1);
    if (token.empty() || !acceptableActivationToken(token))
        return false;
    value.assign(token);
    text.remove_prefix(end + 1);
    return true;
}

} // namespace

bool acceptableActivationToken(std::string_view token) {
    return token.size() <= MaxActivationTokenBytes && !kestal::holdsControlByte(token);
}

ActivationRequest activationRequestFromEnvironment() {
    return {environmentToken("XDG_ACTIVATION_TOKEN"), environmentToken("DESKTOP_STARTUP_ID")};
}

std::string activationRequestText(const ActivationRequest& request) {
    std::string text(FirstLine);
    appendLine(text, WaylandTokenName, request.waylandToken);
    appendLine(text, StartupIdName, request.startupId);
    text += '\n';
    return text;
}

std::size_t activationRequestEnd(std::string_view text) {
    const std::size_t end = text.find("\n\n");
    // npos is passed on as it is, since adding 2 would wrap it round to 1.
    return end == std::string_view::npos ? end : end + 2;
}

std::optional<ActivationRequest> readActivationRequest(std::string_view text) {
    if (text.substr(0, FirstLine.size()) != FirstLine)
        return std::nullopt;
    text.remove_prefix(FirstLine.size());
    ActivationRequest request;
    takeLine(text, WaylandTokenName, request.waylandToken);
    takeLine(text, StartupIdName, request.startupId);
    // A line that takeLine refused is still in front, so a bad token, a repeated line or the
    // reverse order fails here.
    if (text != "\n")
        return std::nullopt;
    return request;
}

std::optional<std::uint32_t> startupTimestamp(std::string_view startupId) {
    constexpr std::string_view Marker = "_TIME";
    // The last marker counts, as the identifier may hold the same letters earlier.
    const std::size_t at = startupId.rfind(Marker);
    if (at == std::string_view::npos)
        return std::nullopt;
    const std::string_view digits = startupId.substr(at + Marker.size());
    // Ten digits are enough for the largest 32-bit value, 4294967295, and cannot overflow the
    // 64-bit sum; 4294967296 passes here and is refused after the loop.
    if (digits.empty() || digits.size() > 10)
        return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + std::uint64_t(c - '0');
    }
    if (value > UINT32_MAX)
        return std::nullopt;
    return std::uint32_t(value);
}

std::string startupRemovalMessage(std::string_view startupId) {
    std::string message = "remove: ID=";
    if (startupId.find_first_of(" \"\\") == std::string_view::npos)
        return message.append(startupId);
    // The identifier a"b goes out as "a\"b"; a blank needs the quotes but no backslash.
    message += '"';
    for (const char c : startupId) {
        if (c == '"' || c == '\\')
            message += '\\';
        message += c;
    }
    message += '"';
    return message;
}
