#include "support/temp_config_dir.h"

#include <QDir>
#include <QFile>

namespace kestal::test {

TempConfigDir::TempConfigDir()
    : hadOld_(qEnvironmentVariableIsSet("XDG_CONFIG_HOME")), old_(qgetenv("XDG_CONFIG_HOME")) {
    qputenv("XDG_CONFIG_HOME", dir_.path().toUtf8());
}

TempConfigDir::~TempConfigDir() {
    if (hadOld_)
        qputenv("XDG_CONFIG_HOME", old_);
    else
        qunsetenv("XDG_CONFIG_HOME");
}

QString TempConfigDir::configDir() const {
    return dir_.path() + QStringLiteral("/Application Kestal Orvane/");
}

QString TempConfigDir::configFile() const {
    return configDir() + QStringLiteral("config");
}

void TempConfigDir::writeConfig(const QString& iniText) const {
    QDir().mkpath(configDir());
    QFile f(configFile());
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(iniText.toUtf8());
}

QString TempConfigDir::readConfig() const {
    QFile f(configFile());
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace kestal::test
