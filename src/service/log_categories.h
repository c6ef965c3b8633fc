#pragma once

#include <QLoggingCategory>

// The program's log, in Qt's logging categories. Only warnings show unless the categories
// are turned on: QT_LOGGING_RULES="kestal.*=true", or the option --verbose. A line says what
// happened and why, never a secret or what identifies the customer: no password, token,
// salt, request password, key suffix or proxy password, no customer identifier, name or
// phone number, and no request or answer body.
namespace kestal {
Q_DECLARE_LOGGING_CATEGORY(lcTransport) // one line per exchange
Q_DECLARE_LOGGING_CATEGORY(lcAccount)   // answers of the account service it cannot read
Q_DECLARE_LOGGING_CATEGORY(lcCallback)  // answers of the call-back service, icons
Q_DECLARE_LOGGING_CATEGORY(lcUpdate)    // the version check and the download address
Q_DECLARE_LOGGING_CATEGORY(lcSettings)  // the settings file and folder
Q_DECLARE_LOGGING_CATEGORY(lcModule)    // the network module
} // namespace kestal
