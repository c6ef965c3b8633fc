#include "app/ini_prop_storage.h"

kestal::IniFile TIniPropStorage::file() const {
    return kestal::IniFile(IniFileName.toStdString(), IniSection.toStdString());
}

QString TIniPropStorage::ReadString(const QString& key, const QString& defaultValue) const {
    return QString::fromStdString(file().ReadString(key.toStdString(), defaultValue.toStdString()));
}

bool TIniPropStorage::WriteString(const QString& key, const QString& value) const {
    return file().WriteString(key.toStdString(), value.toStdString());
}
