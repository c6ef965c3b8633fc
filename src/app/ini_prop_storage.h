#pragma once

#include "service/ini_file.h"

#include <QString>

// The window's settings store: one INI file, one section, every call a complete read or
// read-and-rewrite of the file.
class TIniPropStorage {
public:
    QString IniFileName;
    QString IniSection;

    QString ReadString(const QString& key, const QString& defaultValue) const;
    // Returns false when the file could not be written; nothing on disk changed then.
    bool WriteString(const QString& key, const QString& value) const;
    // Load and store of declared properties: none are declared, so the file and the window
    // stay as they are.
    void Restore() const {}
    void Save() const {}

    kestal::IniFile file() const;
};
