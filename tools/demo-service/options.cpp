/*
 * Reads the arguments once from left to right into a DemoOptions that starts from its defaults,
 * and reports bad input by throwing OptionsError. ArgumentReader holds the position, so an option
 * and its value are taken one after the other. A repeated option overwrites the earlier value.
 */
#include "demo-service/options.h"

#include <charconv>

namespace kestal::demo {
namespace {

int parsePort(const std::string& option, const std::string& text) {
    int port = -1;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), port);
    // from_chars stops at the first character it cannot use, so the end test is what rejects
    // "80x". Empty text and numbers too large for an int show up in ec, and the range test then
    // turns away "-1" and "70000".
    if (ec != std::errc() || end != text.data() + text.size() || port < 0 || port > 65535)
        throw OptionsError(option + ": not a port number: " + text);
    return port;
}

class ArgumentReader {
public:
    explicit ArgumentReader(const std::vector<std::string>& args) : args_(args) {}

    bool done() const { return next_ >= args_.size(); }
    // Does not check the range: done() must be false before the call.
    const std::string& take() { return args_[next_++]; }

    // Takes the next argument whatever it looks like, so "--state-dir --update" names a folder
    // "--update".
    const std::string& valueOf(const std::string& option) {
        if (done())
            throw OptionsError(option + " needs a value");
        return take();
    }

private:
    // A reference, so the argument list must outlive the reader.
    const std::vector<std::string>& args_;
    std::size_t next_ = 0;
};

} // namespace

DemoOptions parseOptions(const std::vector<std::string>& args) {
    DemoOptions options;
    ArgumentReader reader(args);
    // --help does not end the loop, so an unknown option after it still throws.
    while (!reader.done()) {
        const std::string arg = reader.take();
        if (arg == "--state-dir")
            options.stateDir = reader.valueOf(arg);
        else if (arg == "--account-port")
            options.accountPort = parsePort(arg, reader.valueOf(arg));
        else if (arg == "--callback-port")
            options.callbackPort = parsePort(arg, reader.valueOf(arg));
        else if (arg == "--key-suffix")
            options.keySuffix = reader.valueOf(arg);
        else if (arg == "--icon-dir")
            options.iconDir = reader.valueOf(arg);
        else if (arg == "--update")
            options.announceUpdate = true;
        else if (arg == "--help" || arg == "-h")
            options.showHelp = true;
        else
            throw OptionsError("unknown option: " + arg);
    }
    // Tested after the loop, so only the last --key-suffix counts.
    if (options.keySuffix.empty())
        throw OptionsError("--key-suffix must not be empty");
    return options;
}

std::string usageText(const std::string& program) {
    return "Usage: " + program +
           " [options]\n"
           "Local stand-in of the account, call-back and version services, on 127.0.0.1.\n"
           "\n"
           "  --state-dir DIR       folder for the certificates and endpoints.env\n"
           "                        (default: a new temporary folder)\n"
           "  --account-port N      HTTPS port of the account service (default: a free port)\n"
           "  --callback-port N     HTTP port of the call-back and version services\n"
           "                        (default: a free port)\n"
           "  --key-suffix S        key suffix of the request password (default: " +
           std::string(DefaultKeySuffix) +
           ")\n"
           "  --icon-dir DIR        folder of the topic icons (default: the source tree's)\n"
           "  --update              announce version 1.2 instead of 1.1\n"
           "  --help                show this text\n";
}

} // namespace kestal::demo
