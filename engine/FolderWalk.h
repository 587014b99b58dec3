#pragma once
// The folder walk: a folder record's path, components each ended by "\", walked from the account's
// root folder; each component is found by name or created, Notes system folder names turned into
// their GroupWise names on the way.
#include <QString>

#include <memory>

class CGWFolder;

inline const QChar FOLDER_PATH_SEPARATOR = QLatin1Char('\\');

// The deepest folder reached: the last component's, or the one before a component that could be
// neither found nor created.
std::shared_ptr<CGWFolder> WalkFolderPath(const QString& folderPath, std::shared_ptr<CGWFolder> startFolder);
// The number of components: 0 for a path without "\" or one that begins with it.
int CountPathSeparators(const QString& folderPath);
// Component `index` (from 0), or an empty text when there is none.
QString GetPathComponent(const QString& folderPath, int index);
QString MapSystemFolderName(const QString& name);
// On success `folder` holds the subfolder of that name in place of its parent.
bool FindSubfolder(const QString& name, std::shared_ptr<CGWFolder>* folder);
// The new subfolder, or null (the parent is left as it was).
std::shared_ptr<CGWFolder> CreateSubfolder(const QString& name, const std::shared_ptr<CGWFolder>& parent);
