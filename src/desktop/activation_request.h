#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// What a second start of the program hands to the copy that runs already: the token its
// desktop gave it for bringing a window to the front. Wayland compositors give it in
// XDG_ACTIVATION_TOKEN, X11 launchers in DESKTOP_STARTUP_ID; without the token a compositor
// may refuse to put the running window in front of the one the customer is using.
struct ActivationRequest {
    std::string waylandToken; // XDG_ACTIVATION_TOKEN, empty for none
    std::string startupId;    // DESKTOP_STARTUP_ID, empty for none

    bool operator==(const ActivationRequest&) const = default;
};

// No desktop makes longer tokens, and Wayland could not carry one much longer in a message.
inline constexpr std::size_t MaxActivationTokenBytes = 1024;
// A whole request is far shorter; the running copy reads no more than this of one.
inline constexpr std::size_t MaxActivationRequestBytes = 4096;

// Whether a token can travel in a request: not too long, no control byte (a line break
// would end it early).
bool acceptableActivationToken(std::string_view token);

// This start's tokens, from its environment. One that cannot travel is left out: the running
// window then comes to the front as far as the desktop lets it without a token.
ActivationRequest activationRequestFromEnvironment();

// The request as it goes over the socket: a line "activate", one "NAME=value" line for each
// token there is, in this order, and an empty line.
std::string activationRequestText(const ActivationRequest& request);

// Where the request that starts the text ends (after its empty line), or npos while the text
// holds no whole request yet.
std::size_t activationRequestEnd(std::string_view text);

// The request that the text is, exactly as activationRequestText writes it; nullopt for
// anything else.
std::optional<ActivationRequest> readActivationRequest(std::string_view text);

// The X server time of the customer's action that made the start, which a launcher writes at
// the end of the identifier as "_TIME" and decimal digits; nullopt when it has none.
std::optional<std::uint32_t> startupTimestamp(std::string_view startupId);

// The startup-notification message that ends a start: "remove: ID=" and the identifier,
// quoted where it holds a blank, a quote or a backslash.
std::string startupRemovalMessage(std::string_view startupId);
