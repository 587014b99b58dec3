#pragma once
// A file group as the source files step lists it, made in a line.
#include "WizardTypes.h"

#include <QString>
#include <QStringList>

// The group `name` of `files`: local databases, or databases of `server` when one is given.
inline FileGroup Group(const QString& name, const QStringList& files, const QString& server = QString()) {
    FileGroup group;
    group.GroupName = name;
    for (const QString& file : files)
        group.AddFile(file, server, server.isEmpty() ? FILE_KIND_LOCAL : FILE_KIND_REMOTE);
    return group;
}
