#include "support/temp_config_dir.h"

#include <cstdlib>
#include <stdexcept>

namespace kestal::test {
namespace {

// The wide environment, which the program reads and the programs it starts inherit: a
// folder named outside the code page (a user's profile named in another script, say) comes
// through whole.
void setWide(const char* name, const QString& value) {
    _wputenv_s(QString::fromLatin1(name).toStdWString().c_str(), value.toStdWString().c_str());
}

} // namespace

const char* const SettingsBaseVariable = "LOCALAPPDATA";

// The old value is kept as UTF-8.
TempConfigDir::TempConfigDir()
    : hadOldValue_(qEnvironmentVariableIsSet(SettingsBaseVariable)),
      oldValue_(qEnvironmentVariable(SettingsBaseVariable).toUtf8()) {
    if (!dir_.isValid())
        throw std::runtime_error("TempConfigDir: no temporary folder");
    setWide(SettingsBaseVariable, dir_.path());
}

// An empty value removes the variable.
TempConfigDir::~TempConfigDir() {
    setWide(SettingsBaseVariable, hadOldValue_ ? QString::fromUtf8(oldValue_) : QString());
}

} // namespace kestal::test
