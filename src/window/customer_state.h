#pragma once

#include "window/competence_item.h"

#include <QString>
#include <QVector>
#include <array>
#include <cstdint>

// What the window knows of the customer at it: who they are, the salt issued to them,
// their topic menu and where they are in it. One value, so that a log-out or a new login
// replaces all of it at once and nothing of one customer reaches the next. session numbers
// the value: a worker created for an earlier one changes nothing any more.
struct CustomerState {
    std::uint64_t session = 0;
    QString JSONRoot; // the latest account service answer, as received
    QString UserID;
    QString Salt;
    QString PhoneNumber;
    QVector<TCompetenceItem> Competences;
    QString ParsedTitle;
    QString ParsedCode;
    std::int32_t ParsedLevel = 0;
    std::array<std::int32_t, 11> LevelGroups{};
    std::array<std::int32_t, 11> MenuPath{};
    QString SelectedCompetence;
    QString MenuTitle;
};
