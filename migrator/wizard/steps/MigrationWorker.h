#pragma once
// CMigrationWorker: the work of one migration run, on a thread of its own. It runs every mailbox of
// the run's request through RunMailbox (the same function pavrel-migrate runs), over the main frame's
// run session, and counts the mailboxes a stop or a failed engine start left out. It reaches the
// Notes side only through that session (IMigrationFacade) and reports to the migration step through
// IMigrationProgress; it never touches a widget, a dialog or the file list. The request is a copy
// taken before the run starts, and the run's one stop is its token (Stop, the window closing and an
// engine found gone all raise it).
#include "MailboxRun.h"
#include "MigrationOptions.h"
#include "ReaderControls.h"
#include "RunAccount.h"
#include "StopToken.h"
#include "WizardTypes.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <mutex>

class CMigrationSession;

// Texts of the migration step that the run produces.
inline const QString STATUS_PENDING = QStringLiteral("Pending...");
inline const QString STATUS_PROCESSING = QStringLiteral("Current processing...");
inline const QString STATUS_SAVE_DONE = QStringLiteral("Save Done...");
inline const QString STATUS_SAVE_FAILED = QStringLiteral("Fail to save...");
// A database that a stop cut short: how far it got follows (DatabaseProgressText).
inline const QString STATUS_STOPPED_PREFIX = QStringLiteral("Stopped: ");
// After that prefix: a database a stopped run never reached.
inline const QString STATUS_NOT_REACHED = QStringLiteral("not reached");
inline const QString CAPTION_INITIALIZING = QStringLiteral("Initializing migration .. please wait...");
inline const QString CAPTION_INITIALIZING_FOLDERS = QStringLiteral("Initializing  migration please wait....");
inline const QString CAPTION_GETTING_FOLDERS = QStringLiteral("Getting Folders from File : ");
inline const QString FOLDER_STATUS_PREFIX = QStringLiteral("Migrating Folder ");
inline const QString FOLDER_STATUS_SUFFIX = QStringLiteral("...");
inline const QString FOLDER_PROGRESS_FORMAT = QStringLiteral("Migrating Folder %1 of %2 ...");

// How a run ended, in the order the rules are tested.
enum MigrationResult : int {
    MIGRATION_RESULT_ENGINE_UNREACHABLE = 0, // the engine went away during the run
    MIGRATION_RESULT_ABORTED = 1,            // the user stopped the run
    MIGRATION_RESULT_COMPLETE = 2,           // every engine started
    MIGRATION_RESULT_START_FAILED = 3,       // an engine did not start
};

// What the worker needs of the main frame: its reader, folder mapper and engine link as one session
// (each operation under the frame's locks), and a stop for the run that the frame knows of.
class IMigrationFacade {
public:
    virtual ~IMigrationFacade() = default;
    virtual CMigrationSession& RunSession() = 0;
    virtual StopToken NewReaderStop() = 0;
};

// What the migration step shows of a run. Called on the worker's thread: an implementation passes
// every call on to its own thread, queued and in order, and never blocks the worker.
class IMigrationProgress {
public:
    virtual ~IMigrationProgress() = default;
    // Stop only, bars at 0 and hidden, the first caption.
    virtual void RunStarting() = 0;
    virtual void ShowProgressBars() = 0;
    virtual void ShowStatusList(bool show) = 0;
    // One "Pending..." row per file, rows of alternate groups on alternate colours.
    virtual void FillStatusList(const QList<FileGroup>& groups) = 0;
    // `detail` says what the row's database missed (empty when nothing).
    virtual void SetRowStatus(int row, const QString& status, const QString& detail = QString()) = 0;
    virtual void SetCaption(const QString& text) = 0;
    // The run has ended: caption, message, buttons and the completion dialog follow from `result`,
    // and what did not arrive from `account` (its run log written, or why not).
    virtual void RunFinished(MigrationResult result, const RunAccount& account) = 0;
};

// Holds the worker while the user is asked whether to stop: the worker waits at its next check until
// the question is answered. Nothing is suspended from outside.
class CPauseGate {
public:
    void Pause();
    void Resume();
    // Returns at once unless paused; else waits for Resume.
    void Pass();
    // True while a worker waits in Pass: the pause has taken hold, and nothing moves until Resume.
    bool IsHolding() const;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_resumed;
    bool m_bPaused = false;
    int m_nWaiting = 0;
};

// A progress bar as the reader sees it during a run: every report first passes the pause gate, so a
// paused run stops between items and while a body is read, then goes to the step's bar as it is.
// The bar's percentage is the one of its own caption ("Migrating Item 515 of 1500 ..." at 34 %).
class CGatedProgressCtrl : public IPercentProgressCtrl {
public:
    CGatedProgressCtrl(IPercentProgressCtrl* target, CPauseGate* gate) : m_pTarget(target), m_pGate(gate) {}
    bool HasWindow() const override;
    void SetPos(int position) override;
    void SetWindowText(const QString& text) override;
    void SetProgress(int position, const QString& text) override;

private:
    IPercentProgressCtrl* m_pTarget;
    CPauseGate* m_pGate;
};

// A run's request: what one run works on, made once when the options sheet of an Export finishes
// (CMainFrame::RunOptionsSheet) and handed to the worker as a copy, so nothing it reads can change
// under it. Its mailboxes name every database with its path, server and group.
struct MigrationRequest {
    MigrationMode mode = MIGRATION_MODE_ALL_FILES;
    RunRequest run;
};

// The mailboxes of a run of every database of the file list: one per database of the default group
// (named after the database), one per named group holding all of its databases.
QList<MailboxRequest> MailboxesOfFileGroups(const QList<FileGroup>& groups);
// The mailbox of a run of chosen folders of one database, listed under `group`.
MailboxRequest MailboxOfChosenFolders(const QString& path, const QString& server, const QString& group,
                                      const QStringList& folders);
// The databases of a run as its status list shows them, one row each, grouped as listed.
QList<FileGroup> RunRows(const MigrationRequest& request);

class CMigrationWorker : private IRunProgress {
public:
    CMigrationWorker(IMigrationFacade* facade, IMigrationProgress* progress, IPercentProgressCtrl* folderBar,
                     IPercentProgressCtrl* overallBar, IPercentProgressCtrl* itemBar);

    void SetRun(const MigrationRequest& request) { m_request = request; }

    // The worker's entry: runs the whole migration and reports its end. Returns 1.
    int MigrationThread();

    // Stop answered Yes (or the window closing): the run ends at its next check.
    void Abort();
    CPauseGate m_pauseGate;

    // Outcome of the last run, for the step and for tests.
    MigrationResult GetResult() const { return m_result; }
    // How many engines this run started (successfully or not).
    int GetEngineStarts() const { return m_nEngineStarts; }
    // The cause a failed engine start named (a path, a folder, the engine's refusal), else empty.
    QString GetStartRefusal() const { return m_strStartRefusal; }

private:
    // IRunProgress: the run's progress on the step's page.
    void Checkpoint() override;
    void DatabaseStarted(int index, const DatabaseRequest& database) override;
    void FoldersChosen(int count) override;
    void FolderStarted(int folder, int count, const QString& notesFolder) override;
    void DatabaseEnded(int index, const DatabaseAccount& database) override;

    IMigrationFacade* m_pFacade;
    IMigrationProgress* m_pProgress;
    IPercentProgressCtrl* m_pFolderProgress;
    CGatedProgressCtrl m_overallProgress;
    CGatedProgressCtrl m_itemProgress;

    MigrationRequest m_request;
    int m_nEngineStarts = 0;
    QString m_strStartRefusal;
    MigrationResult m_result = MIGRATION_RESULT_COMPLETE;
    RunAccount m_account;
    StopToken m_stop; // the run's one stop
};
