#pragma once

#include "window/form1.h"

#include <QList>
#include <QString>

namespace kestal::test {

struct MenuRow {
    int parentIndex;
    int level;
    QString title;
    QString code; // empty for a group
};

// Builds the topic menu straight from rows, as a topic list would give them; no icons.
inline void buildMenu(TForm1& form, const QList<MenuRow>& rows) {
    for (const MenuRow& row : rows) {
        TCompetenceItem item;
        item.ParentIndex = row.parentIndex;
        item.Level = row.level;
        item.IconFile = "missing.png";
        item.Title = row.title;
        item.Code = row.code;
        form.Competences.push_back(item);
    }
    form.BuildCompetenceMenu();
}

} // namespace kestal::test
