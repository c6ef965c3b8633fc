#pragma once

#include "demo-service/one_time_codes.h"

#include <httplib.h>
#include <string>
#include <vector>

namespace kestal::demo {

inline constexpr const char* CallbackPath = "/button";

// The call-back service: salts by GET, eligibility and call-back requests by form POST,
// each proven by the request password computed from a fresh salt, the padded customer
// number and the shared key suffix. Answers are lines of key and value.
class CallbackService {
public:
    explicit CallbackService(std::string keySuffix) : keySuffix_(std::move(keySuffix)) {}

    void registerOn(httplib::Server& server);

private:
    struct ButtonRequest {
        std::string id;
        std::string salt;
        std::string pwd;
        std::string methode;
        std::string competence;
    };
    struct Answer {
        std::vector<std::string> lines;
        std::string outcome;
    };

    void handleSalt(httplib::Response& res);
    void handleButton(const httplib::Request& req, httplib::Response& res);
    Answer answerButton(const ButtonRequest& request, const std::string& iconBase);
    bool passwordMatches(const ButtonRequest& request) const;

    std::string keySuffix_;
    OneTimeCodes salts_{8};
};

} // namespace kestal::demo
