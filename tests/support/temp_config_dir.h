#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace kestal::test {

// A temporary folder set as XDG_CONFIG_HOME for the life of the object (the old value, or
// its absence, comes back afterwards), with helpers for the settings file inside it.
class TempConfigDir {
public:
    TempConfigDir();
    ~TempConfigDir();
    TempConfigDir(const TempConfigDir&) = delete;
    TempConfigDir& operator=(const TempConfigDir&) = delete;

    QString configDir() const;  // ".../Application Kestal Orvane/", with the trailing "/"
    QString configFile() const; // configDir() + "config"
    void writeConfig(const QString& iniText) const; // UTF-8; creates the folder as needed
    QString readConfig() const;                     // empty when there is no file
    // A settings file that remembers the customer 1234, "M. Exemple", who logged in before.
    void rememberCustomer() const;

private:
    QTemporaryDir dir_;
    bool hadOldValue_;
    QByteArray oldValue_;
};

} // namespace kestal::test
