#pragma once

#include "demo-service/one_time_codes.h"

#include <httplib.h>
#include <nlohmann/json.hpp>
#include <string>

namespace kestal::demo {

inline constexpr const char* AccountPath = "/webapp/wcs/stores/controller/json/api/request";

// The customer account service: tokens, password reset and login against the demo
// accounts. Requests carry a request text in the form field "maps" (query of a GET, body
// of a POST), percent-encoded; answers are JSON.
class AccountService {
public:
    void registerOn(httplib::Server& server);

private:
    struct Answer {
        int status = 200;
        nlohmann::json body;
        std::string outcome;
    };

    void handle(const std::string& formText, httplib::Response& res);
    Answer answerRequest(const nlohmann::json& request);
    Answer tokenAnswer();
    Answer forgetPasswordAnswer(const nlohmann::json& request, const nlohmann::json& header);
    Answer loginAnswer(const nlohmann::json& request);

    OneTimeCodes tokens_{32};
};

} // namespace kestal::demo
