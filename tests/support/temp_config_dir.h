#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace kestal::test {

// A temporary folder set as XDG_CONFIG_HOME for the life of the object.
class TempConfigDir {
public:
    TempConfigDir();
    ~TempConfigDir();
    TempConfigDir(const TempConfigDir&) = delete;
    TempConfigDir& operator=(const TempConfigDir&) = delete;

    QString configDir() const;  // ".../Application Kestal Orvane/"
    QString configFile() const; // configDir() + "config"
    void writeConfig(const QString& iniText) const;
    QString readConfig() const;

private:
    QTemporaryDir dir_;
    bool hadOld_;
    QByteArray old_;
};

} // namespace kestal::test
