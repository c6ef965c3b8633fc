#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace kestal::test {

// The environment variable that, set to an absolute folder, is where the program keeps its
// settings folder: XDG_CONFIG_HOME on Unix, LOCALAPPDATA on Windows.
extern const char* const SettingsBaseVariable;

// A temporary folder set as the settings base (SettingsBaseVariable) for the life of the
// object (the old value, or its absence, comes back afterwards), with helpers for the
// settings file inside it. Its halves (temp_config_dir_unix.cpp, _win.cpp) set the variable
// as each system keeps it: bytes on Unix, the wide environment on Windows.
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
