#pragma once
// Decides into which GroupWise folder each Notes folder goes, and drives the migration of one folder:
// the target path goes to the engine in a folder record, then the reader migrates the folder's items.
#include <QString>
#include <QStringList>

class CEngineLink;
struct FolderAccount;
class CLotusNotesReader;

// The display name of a Notes system folder ("($Inbox)" is "Inbox"); any other name unchanged.
QString GetFolderDisplayName(const QString& name);

// Why a folder whose target path does not fit the folder record is not migrated: its length and the
// record's limit.
inline const QString REASON_FOLDER_PATH_TOO_LONG =
    QStringLiteral("its folder path is too long for the engine: %1 characters where at most %2 fit");

class CFolderMapper {
public:
    CFolderMapper();
    virtual ~CFolderMapper() = default;

    // Reads the user's folder pairs from "UserFolder.txt" in the program's folder, replacing the old.
    void LoadUserFolderMap();
    // The GroupWise target path (folder names each followed by "\") for a Notes folder path. It
    // never begins with a backslash unless it is the mailbox root: the engine would take any such
    // path for the root.
    QString MapTargetFolder(const QString& notesFolderPath) const;
    // Sends the target folder, then migrates the folder's items into the link's exchange folder;
    // false on any failure, and at once when the engine was found gone. A target longer than the
    // folder record holds is not sent (the engine would make a folder of its first levels): the
    // folder is not read, with REASON_FOLDER_PATH_TOO_LONG. With `account`, the folder's target,
    // where the engine put it and every item are counted there.
    bool MigrateFolder(const QString& notesFolderPath, FolderAccount* account = nullptr);
    // Tells the engine of the current run that the run is finished, which also stops it and removes
    // the run's exchange folder.
    void NotifyMigrationFinished();

    CLotusNotesReader* m_pReader = nullptr;
    CEngineLink* m_pEngineLink = nullptr;
    QStringList m_notesFolderNames;
    QStringList m_groupWiseFolderNames;
};
