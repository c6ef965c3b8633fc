/*
 * Points the settings variable at the temporary folder and puts the old state back at the end.
 */
#include "support/temp_config_dir.h"

#include <QFile>
#include <stdexcept>

namespace kestal::test {

const char* const SettingsBaseVariable = "XDG_CONFIG_HOME";

TempConfigDir::TempConfigDir()
    : hadOldValue_(qEnvironmentVariableIsSet(SettingsBaseVariable)),
      oldValue_(qgetenv(SettingsBaseVariable)) {
    // Throwing here leaves the environment untouched, which matters as the destructor will not
    // run.
    if (!dir_.isValid())
        throw std::runtime_error("TempConfigDir: no temporary folder");
    qputenv(SettingsBaseVariable, QFile::encodeName(dir_.path()));
}

TempConfigDir::~TempConfigDir() {
    // The flag tells a variable set to nothing from an absent one; qgetenv returns an empty value
    // for both.
    if (hadOldValue_)
        qputenv(SettingsBaseVariable, oldValue_);
    else
        qunsetenv(SettingsBaseVariable);
}

} // namespace kestal::test
