#pragma once

// The settings file of the customer 1234, "M. Exemple", who logged in before: the next start
// greets them and opens their menu without a login.
inline constexpr char RememberedCustomerConfig[] = "[Config]\nID=1234\nName=M. Exemple\n";
