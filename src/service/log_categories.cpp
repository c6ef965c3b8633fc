#include "service/log_categories.h"

namespace kestal {
Q_LOGGING_CATEGORY(lcTransport, "kestal.transport", QtWarningMsg)
Q_LOGGING_CATEGORY(lcAccount, "kestal.account", QtWarningMsg)
Q_LOGGING_CATEGORY(lcCallback, "kestal.callback", QtWarningMsg)
Q_LOGGING_CATEGORY(lcUpdate, "kestal.update", QtWarningMsg)
Q_LOGGING_CATEGORY(lcSettings, "kestal.settings", QtWarningMsg)
Q_LOGGING_CATEGORY(lcModule, "kestal.module", QtWarningMsg)
} // namespace kestal
