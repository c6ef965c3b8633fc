#include "window/ini_prop_storage.h"

#include "service/system/native_path.h"

void TIniPropStorage::setFile(const std::string& path, const QString& section) {
    IniFileName = kestal::sys::pathText(path);
    IniSection = section;
    file_ = kestal::IniFile(path, section.toStdString());
}

QString TIniPropStorage::ReadString(const QString& key, const QString& defaultValue) const {
    return QString::fromStdString(file().ReadString(key.toStdString(), defaultValue.toStdString()));
}

bool TIniPropStorage::WriteString(const QString& key, const QString& value) const {
    return file().WriteString(key.toStdString(), value.toStdString());
}

bool TIniPropStorage::emptyValues(std::initializer_list<const char*> keys) const {
    return file().emptyValues(std::vector<std::string>(keys.begin(), keys.end()));
}
