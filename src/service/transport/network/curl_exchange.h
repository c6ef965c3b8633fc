#pragma once

#include "service/transport/network_module.h"

#include <string>

namespace kestal::network {

// libcurl's global set-up, once for the process.
void initialiseCurl();

// One prepared exchange through libcurl (see Functions::perform).
bool performExchange(const PreparedExchange& exchange, std::string& response,
                     ExchangeReport& report);

} // namespace kestal::network
