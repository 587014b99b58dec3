#pragma once
// The folder walk: a folder record's path, components each ended by "\", walked from the account's
// root folder; each component is found by name or created, Notes system folder names turned into
// their GroupWise names on the way.
#include <QString>

#include <memory>

class CGWFolder;

inline const QChar FOLDER_PATH_SEPARATOR = QLatin1Char('\\');

// Where a walk ended, and why it stopped early when a component could be neither found nor created.
struct FolderWalkShortfall {
    bool stopped = false;
    QString reachedPath; // the components walked, each ended by "\" as in folder records; empty: the start
    QString reason;      // why the next component could not be created (the store's error)
};

// The deepest folder reached: the last component's, or the one before a component that could be
// neither found nor created (told in `shortfall` when it is given).
std::shared_ptr<CGWFolder> WalkFolderPath(const QString& folderPath, std::shared_ptr<CGWFolder> startFolder,
                                          FolderWalkShortfall* shortfall = nullptr);
// The number of components: 0 for a path without "\" or one that begins with it.
int CountPathSeparators(const QString& folderPath);
// Component `index` (from 0), or an empty text when there is none.
QString GetPathComponent(const QString& folderPath, int index);
QString MapSystemFolderName(const QString& name);
// On success `folder` holds the subfolder of that name in place of its parent.
bool FindSubfolder(const QString& name, std::shared_ptr<CGWFolder>* folder);
// The new subfolder, or null (the parent is left as it was).
std::shared_ptr<CGWFolder> CreateSubfolder(const QString& name, const std::shared_ptr<CGWFolder>& parent);
