#pragma once

#include "service/settings/ini_file.h"

#include <QString>
#include <initializer_list>
#include <string>

// The window's settings store: one INI file, one section, every call a complete read or
// read-and-rewrite of the file.
class TIniPropStorage {
public:
    QString IniFileName; // for display: the file is the one setFile named
    QString IniSection;

    // Points the store at the file `path`, named in the file system's own bytes (which
    // need not be UTF-8: they are never decoded and encoded again), and at `section`.
    void setFile(const std::string& path, const QString& section);

    QString ReadString(const QString& key, const QString& defaultValue) const;
    // Returns false when the file could not be written; nothing on disk changed then.
    bool WriteString(const QString& key, const QString& value) const;
    // Empties the values of `keys` in one write (kestal::IniFile::emptyValues); false when the
    // file still holds one of them.
    bool emptyValues(std::initializer_list<const char*> keys) const;
    // Load and store of declared properties: none are declared, so the file and the window
    // stay as they are.
    void Restore() const {}
    void Save() const {}

    const kestal::IniFile& file() const { return file_; }

private:
    kestal::IniFile file_;
};
