#pragma once

#include <optional>
#include <string_view>

namespace kestal {

// What a worker is started for (its operation code), and where the retry button leads after
// a failure (its retry action): an operation code there starts a new worker with that code,
// RELOG and REFORGET lead back to the login and the password reset screens. Each has one name,
// the one the window shows and keeps in its state (ActionText, RetryAction).
enum class Action {
    LoginEC,
    ForgetPassword,
    GetToken,
    GetElig,
    SendDring,
    GetSalt,
    Relog,
    Reforget,
};

const char* actionName(Action action);
// The action of that name; nothing for a name no action has.
std::optional<Action> actionNamed(std::string_view name);

} // namespace kestal
