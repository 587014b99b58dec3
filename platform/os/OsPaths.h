#pragma once
// Folders both programs rely on: the program's own folder, the private per-user exchange folder and
// the private runtime folder that holds the cross-process windows.
#include <QString>

#include <functional>

// The folder of the running program with one trailing separator. Tests may point it elsewhere.
QString GetExeFolder();

// Reads up to `size` bytes of the open file `fd` into `buffer`, from `offset` (its current position
// when negative), going on after a read cut short or interrupted; fewer only at the file's end or at
// an error. Returns how many it read.
qsizetype ReadFromFile(int fd, char* buffer, qsizetype size, qint64 offset = -1);
void SetExeFolderOverride(const QString& folder); // empty restores the real folder

// The private per-user folder where the two programs exchange body and attachment files: under
// QDir::tempPath(), named with the user id, mode 0700, with one trailing separator. Created when
// missing. Returns an empty string and sets *error when the folder belongs to another user or cannot
// be made private, or when the temporary folder is not there (it is named as it was given).
QString GetPrivateTempFolder(QString* error = nullptr);

// The private per-user folder of the window sockets, resolved, with one trailing separator.
// PAVREL_RUNTIME_DIR overrides the place (tests give every process tree its own), else
// XDG_RUNTIME_DIR/pavrel, else /tmp/pavrel-run-<uid>. Missing levels are made with mode 0700. An
// existing folder is used only when it is a folder of this user with mode 0700, and every folder
// above it, up to one of this user's or a sticky one of root's, is owned by root or this user and
// writable by its owner only (or sticky). Otherwise nothing is changed: the result is empty and
// *error names the folder and the reason.
QString GetRuntimeFolder(QString* error = nullptr);

// Makes `path` (and its parents) and checks that it is owned by this user with no access for others.
bool EnsurePrivateFolder(const QString& path, QString* error);

// The exchange folder of one run: made new with mkdtemp under QDir::tempPath() ("pavrel-<uid>-"
// and six random characters), so it is private from its first moment and nobody else can have made
// or own it. It is marked with its owner, this process (RUN_FOLDER_OWNER_FILE). Refused in a
// temporary folder that other users may write without the sticky bit (or below one they can change),
// as the runtime folder is. Before it is made, RemoveAbandonedRunFolders runs. Returned with one
// trailing separator; empty with *error naming the folder and the reason when it cannot be made.
QString CreateRunExchangeFolder(QString* error = nullptr);
// Removes a folder that CreateRunExchangeFolder of this process made, with what it holds, while its
// path still names that folder; true when it is gone. Nothing else is touched: not another folder or
// a link put in its place, nor anything a link inside it leads to.
bool RemoveRunExchangeFolder(const QString& path);

// The mark of a run's or a preview's folder: "<pid>:<start time> pid:[<number>]", the
// ProcessIdentity of the process that made it and the pid namespace that identity belongs to
// (CurrentPidNamespace), without a line end. A process that cannot tell its namespace leaves its
// folders unmarked.
inline const QString RUN_FOLDER_OWNER_FILE = QStringLiteral(".run-owner");

// Removes this user's run exchange and preview folders under QDir::tempPath() that a killed program
// left behind: those whose mark names a process of this process's pid namespace that is gone, or
// whose pid now names another process. Only a real folder (no link) of this user with mode 0700 and
// its exact name ("pavrel-<uid>-" or "pavrel-preview-<uid>-" and six letters or digits) is looked
// at. Left alone: a folder without a mark exactly in its form (one being made this moment, one of an
// older program), a mark of another pid namespace, every mark when this process cannot tell its own
// namespace, an owner whose life cannot be told, and everything when the temporary folder is one
// others may change. A folder is emptied and removed through a descriptor of the folder that was
// checked, never through a link at any depth; one that cannot be removed whole keeps its mark, so
// the next sweep tries again. Returns how many were removed.
int RemoveAbandonedRunFolders();

// The environment variable by which the main program hands a run's exchange folder to the engine
// it starts (the engine's command line holds only its window title).
inline constexpr char EXCHANGE_FOLDER_ENV[] = "PAVREL_EXCHANGE_DIR";

// True when `path` is a folder (not a link) owned by this user with mode 0700 exactly; otherwise
// false with *error naming the folder and the reason. Nothing is changed.
bool IsPrivateExchangeFolder(const QString& path, QString* error);

// The work folder of one program's item previews, made and marked the way a run's exchange folder
// is (CreateRunExchangeFolder): new, with mkdtemp under QDir::tempPath() ("pavrel-preview-<uid>-" and
// six random characters), so it is private from its first moment and nobody else can have made or
// own it. Its name keeps it apart from the runs' folders. Returned with one trailing separator;
// empty with *error naming the folder and the reason when it cannot be made. The program that made
// it removes it (RemovePreviewFolder); after a killed program, the next one does.
QString CreatePreviewFolder(QString* error = nullptr);
// Removes a folder that CreatePreviewFolder of this process made, as RemoveRunExchangeFolder does;
// anything else is left alone. True when it is gone.
bool RemovePreviewFolder(const QString& path);

// For tests: called with the folder's path after a folder has been checked for removal and before
// anything in it is removed (an empty function removes the hook).
void SetPrivateFolderRemovalHook(const std::function<void(const QString& folder)>& hook);
