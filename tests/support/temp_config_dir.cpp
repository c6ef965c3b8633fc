#include "support/temp_config_dir.h"

#include "support/remembered_customer.h"

#include <QDir>
#include <QFile>
#include <stdexcept>

namespace kestal::test {

QString TempConfigDir::configDir() const {
    return dir_.path() + QStringLiteral("/Application Kestal Orvane/");
}

QString TempConfigDir::configFile() const {
    return configDir() + QStringLiteral("config");
}

void TempConfigDir::writeConfig(const QString& iniText) const {
    QFile file(configFile());
    if (!QDir().mkpath(configDir()) || !file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(iniText.toUtf8()) < 0)
        throw std::runtime_error("TempConfigDir: cannot write the settings file");
}

void TempConfigDir::rememberCustomer() const {
    writeConfig(QString::fromLatin1(RememberedCustomerConfig));
}

QString TempConfigDir::readConfig() const {
    QFile file(configFile());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

} // namespace kestal::test
