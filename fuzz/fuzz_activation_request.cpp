// The request a second start sends to the running copy: a text is read only when it is a
// whole request written exactly as the writer writes it, and any two tokens that may
// travel come back as they were sent.
#include "desktop/activation_request.h"
#include "fuzz_check.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

void checkReading(std::string_view input) {
    const auto request = readActivationRequest(input);
    if (activationRequestEnd(input) == std::string_view::npos)
        FUZZ_CHECK(!request, "a text without its empty line is no request");
    if (!request)
        return;
    FUZZ_CHECK(acceptableActivationToken(request->waylandToken) &&
                   acceptableActivationToken(request->startupId),
               "the tokens read may travel");
    FUZZ_CHECK(activationRequestText(*request) == input,
               "a text read is the request as the writer writes it");
    FUZZ_CHECK(activationRequestEnd(input) == input.size(), "a request read ends the text");
}

// The input split at its first NUL byte into the two tokens.
void checkRoundTrip(std::string_view input) {
    const std::size_t split = input.find('\0');
    const ActivationRequest request{
        std::string(input.substr(0, split)),
        split == std::string_view::npos ? std::string() : std::string(input.substr(split + 1))};
    if (!acceptableActivationToken(request.waylandToken) ||
        !acceptableActivationToken(request.startupId))
        return;
    const std::string text = activationRequestText(request);
    FUZZ_CHECK(text.size() <= MaxActivationRequestBytes, "a request fits what is read of one");
    FUZZ_CHECK(activationRequestEnd(text) == text.size(), "a request ends at its empty line");
    FUZZ_CHECK(readActivationRequest(text) == request, "tokens come back as they were sent");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    checkReading(input);
    checkRoundTrip(input);
    return 0;
}
