#pragma once
// How the reader, the folder mapper and the engine link of a run work together, in one place: a new
// link for each engine start handed to the mapper and the reader, the engine started for a mailbox,
// a database opened, a folder migrated through the mapper into its account, the finish record, the
// run's bars and options handed to the reader. A run goes through one (RunMailbox): the main frame's
// over its own reader, mapper and link, pavrel-migrate's over its own.
//
// Threads: none of its own. The owner may share the reader and the link with other threads: with
// `readerLock`, every operation that uses the reader or the mapper holds it for its length; with
// `engineLock`, replacing and stopping the link hold it (never the reader lock, so an engine can be
// stopped while a folder is being migrated). Without them the owner calls from one thread at a time.
#include "LotusNotesReader.h"
#include "StopToken.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <atomic>
#include <vector>

class CEngineLink;
class CFolderMapper;
class IPercentProgressCtrl;
class QMutex;
struct AccountItem;
struct FolderAccount;
struct MigrationOptions;

class CMigrationSession {
public:
    // `link` is the owner's pointer to the current engine link. The session deletes the link it
    // replaces, and the last one when it goes.
    CMigrationSession(CLotusNotesReader& reader, CFolderMapper& mapper, std::atomic<CEngineLink*>& link,
                      QMutex* readerLock = nullptr, QMutex* engineLock = nullptr);
    ~CMigrationSession();
    CMigrationSession(const CMigrationSession&) = delete;
    CMigrationSession& operator=(const CMigrationSession&) = delete;

    // Engine. StartEngine puts a new link in place of the old one (which goes without stopping its
    // engine: a finished run has stopped it already) and starts its engine for a new remote mailbox
    // at `remoteMailboxPath` (login mode 4, every other setting empty); the link raises `stop` when it
    // finds its engine gone. False when it did not start or log in: StartError says why.
    bool StartEngine(const QString& remoteMailboxPath, const StopToken& stop);
    QString StartError() const;
    // True when the last start failed for a cause its error names (not a missing GroupWise).
    bool WasStartRefused() const;
    // The mailbox folder the current engine made; empty when none.
    QString MailboxFolder() const;
    bool IsEngineGone() const;
    // Stops the current link's engine, if one was started and no run stopped it (a run stops its own:
    // its stop ends even an engine that does not answer). Bounded, but it may wait on the engine:
    // the main frame calls it only once its workers have ended.
    void StopEngine();
    // The finish record through the current link, which then stops its engine.
    void NotifyMigrationFinished();

    // Notes. Each holds the reader lock; those that take `stop` end when it is raised.
    // Opens the database silently: its listed views and folders, and those it could not open with
    // the reason. False with the reason in *error when it cannot be opened.
    bool OpenDatabase(const QString& path, const QString& server, QStringList* folders,
                      QList<QPair<QString, QString>>* unlisted, QString* error, const StopToken& stop);
    // Of the open database: the note IDs a view or folder lists, and those of its documents.
    bool ReadFolderNoteIds(const QString& folder, std::vector<LNNOTEID>* noteIds, QString* error);
    bool ReadDocumentNoteIds(std::vector<LNNOTEID>* noteIds, QString* error);
    // The views of the open database that OpenDatabase did not list, the reader's setting to list
    // every view being off (each with its trailing "\").
    QStringList ViewsNotListed();
    // How each document of the open database has fared in this run.
    QHash<LNNOTEID, DocumentOutcome> DocumentOutcomes();
    // A document of the open database named for the account (subject or contact name, date, note
    // ID) with `reason`; named by its note ID alone when it cannot be read.
    AccountItem DescribeDocument(LNNOTEID noteId, const QString& reason);
    // Deletion stubs of the open database: whether a note is one, and counting the entry at `index`
    // as one (named where first listed).
    bool IsDeletionStub(LNNOTEID noteId);
    void CountDeletionStub(int index, LNNOTEID noteId, FolderAccount* account);
    void LoadUserFolderMap();
    // The mailbox folder the mapper sends a Notes folder's items to.
    QString TargetFolder(const QString& notesFolderPath);
    // The folder through the mapper with the current link, counted into `account`. With
    // `onlyNotYetHandled`, documents that an earlier folder wrote or left out are not sent again.
    bool MigrateFolder(const QString& notesFolderPath, FolderAccount* account, bool onlyNotYetHandled,
                       const StopToken& stop);
    // The run's bars for the reader (null pointers take them back).
    void SetRunControls(IPercentProgressCtrl* overall, IPercentProgressCtrl* item);
    // The run's options (null takes them back) and view setting for the reader; gives the view
    // setting it had. RunMailbox hands them over itself.
    bool SetRunOptions(const MigrationOptions* options, bool viewFolders);

private:
    // Replaces the link; the caller holds the engine lock.
    CEngineLink* ReplaceEngineLink();

    CLotusNotesReader& m_reader;
    CFolderMapper& m_mapper;
    std::atomic<CEngineLink*>& m_link;
    QMutex* m_pReaderLock;
    QMutex* m_pEngineLock;
};
