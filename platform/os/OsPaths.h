#pragma once
// Folders both programs rely on: the program's own folder, the private per-user exchange folder and
// the private runtime folder that holds the cross-process windows.
#include <QString>

// The folder of the running program with one trailing separator. Tests may point it elsewhere.
QString GetExeFolder();
void SetExeFolderOverride(const QString& folder); // empty restores the real folder

// The private per-user folder where the two programs exchange body and attachment files: under
// QDir::tempPath(), named with the user id, mode 0700, with one trailing separator. Created when
// missing. Returns an empty string and sets *error when the folder belongs to another user or cannot
// be made private.
QString GetPrivateTempFolder(QString* error = nullptr);

// The private per-user folder of the window sockets. PAVREL_RUNTIME_DIR overrides the place (tests
// give every process tree its own), else XDG_RUNTIME_DIR/pavrel, else /tmp/pavrel-run-<uid>.
// Same rules as the temporary folder: owned by the user and mode 0700, or refused.
QString GetRuntimeFolder(QString* error = nullptr);

// Makes `path` (and its parents) and checks that it is owned by this user with no access for others.
bool EnsurePrivateFolder(const QString& path, QString* error);
