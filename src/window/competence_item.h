#pragma once

#include <QString>

class TImage;
class TLabel;
class TShape;

// One request topic, or a group of topics, with its three menu controls (owned by the
// window). An empty Code marks a group.
struct TCompetenceItem {
    int ParentIndex = -1;
    int Level = 0;
    QString IconFile;
    TImage* IconImage = nullptr;
    TShape* BackShape = nullptr;
    TLabel* CaptionLabel = nullptr;
    QString Title;
    QString Code;
};
