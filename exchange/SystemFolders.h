#pragma once
// The Notes system folder names and the names they get on the GroupWise side; the same twelve pairs
// in the same order for the folder tree, the folder mapper and the engine's folder walk.
#include <QString>

#include <vector>

struct SystemFolderName {
    QString notesName;
    QString groupWiseName;
};

const std::vector<SystemFolderName>& SystemFolderNameMap();

// The paired name of a Notes system folder (exact, case-sensitive); any other name unchanged.
QString MapSystemFolderNameText(const QString& name);
