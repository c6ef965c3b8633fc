#include "service/worker/action.h"

#include <array>
#include <utility>

namespace kestal {
namespace {

constexpr std::array<std::pair<Action, std::string_view>, 8> Names = {{
    {Action::LoginEC, "LoginEC"},
    {Action::ForgetPassword, "ForgetPassword"},
    {Action::GetToken, "GetToken"},
    {Action::GetElig, "GetElig"},
    {Action::SendDring, "SendDring"},
    {Action::GetSalt, "GetSalt"},
    {Action::Relog, "RELOG"},
    {Action::Reforget, "REFORGET"},
}};

} // namespace

const char* actionName(Action action) {
    for (const auto& [named, name] : Names) {
        if (named == action)
            return name.data(); // each name is a whole literal
    }
    return "";
}

std::optional<Action> actionNamed(std::string_view name) {
    for (const auto& [action, actionName] : Names) {
        if (actionName == name)
            return action;
    }
    return std::nullopt;
}

} // namespace kestal
