#pragma once
// How the reader, the folder mapper and the engine link of a run work together, in one place: a new
// link for each engine start handed to the mapper and the reader, the engine started for a mailbox,
// a folder migrated through the mapper into its account, the finish record, the run's bars and
// options handed to the reader. The main frame's facade works through one (over its own reader,
// mapper and link, under its locks), and so does pavrel-migrate (over its own).
//
// Threads: none of its own and no lock; the owner calls it from one thread at a time, as it calls the
// reader.
#include <QString>

#include <atomic>

class CEngineLink;
class CFolderMapper;
class CLotusNotesReader;
class IPercentProgressCtrl;
struct FolderAccount;
struct MigrationOptions;

class CMigrationSession {
public:
    // `link` is the owner's pointer to the current engine link. The session deletes the link it
    // replaces, and the last one when it goes.
    CMigrationSession(CLotusNotesReader& reader, CFolderMapper& mapper, std::atomic<CEngineLink*>& link);
    ~CMigrationSession();
    CMigrationSession(const CMigrationSession&) = delete;
    CMigrationSession& operator=(const CMigrationSession&) = delete;

    // A new link in place of the old one, which goes without stopping its engine (a finished run has
    // stopped it already); the mapper and the reader never keep a pointer to a deleted link.
    CEngineLink* ReplaceEngineLink();
    // Starts the current link's engine for a new remote mailbox at `remoteMailboxPath` (login mode 4,
    // every other setting empty); false when it did not start or log in (the link says why).
    bool StartEngine(const QString& remoteMailboxPath);
    // Stops the current link's engine, if one was started.
    void StopEngine();
    // The folder through the mapper with the current link, counted into `account`.
    bool MigrateFolder(const QString& notesFolderPath, FolderAccount* account);
    // The finish record through the current link, which then stops its engine.
    void NotifyMigrationFinished();
    // The run's bars and options for the reader (null pointers take them back).
    void SetRunControls(IPercentProgressCtrl* overall, IPercentProgressCtrl* item,
                        const MigrationOptions* options);

    CEngineLink* Link() const { return m_link.load(); }

private:
    CLotusNotesReader& m_reader;
    CFolderMapper& m_mapper;
    std::atomic<CEngineLink*>& m_link;
};
