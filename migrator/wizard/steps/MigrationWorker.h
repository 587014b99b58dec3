#pragma once
// CMigrationWorker: the work of one migration run, on a thread of its own. For every database of the
// run it starts an engine (one per file of the default group, one per named group), opens the
// database, hands each folder to the folder mapper and sends the finish record. It reaches the Notes
// side only through the main frame's facade (IMigrationFacade) and reports to the migration step
// through IMigrationProgress; it never touches a widget, a dialog or the file list. The run's file
// groups, chosen folders and options are copies taken before the run starts.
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

// Texts of the migration step that the run produces.
inline const QString STATUS_PENDING = QStringLiteral("Pending...");
inline const QString STATUS_PROCESSING = QStringLiteral("Current processing...");
inline const QString STATUS_SAVE_DONE = QStringLiteral("Save Done...");
inline const QString STATUS_SAVE_FAILED = QStringLiteral("Fail to save...");
// A database that a stop cut short: how far it got follows (DatabaseProgressText).
inline const QString STATUS_STOPPED_PREFIX = QStringLiteral("Stopped: ");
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
    MIGRATION_RESULT_START_FAILED = 3,       // an engine did not start (or, for chosen folders, nothing ran)
};

// What the worker needs of the main frame. Every call runs on the worker's thread; the frame
// serialises the calls that reach the Notes reader.
class IMigrationFacade {
public:
    virtual ~IMigrationFacade() = default;
    virtual void SetNsfPath(const QString& path) = 0;
    virtual QString GetNsfPath() const = 0;
    virtual void SetServerName(const QString& server) = 0;
    virtual void SetGroupName(const QString& name) = 0;
    // A new engine for the current database and group; false when it did not start or log in.
    virtual bool StartEngine() = 0;
    // Stops the current engine without a finish record (a run that was stopped before it used it).
    virtual void StopEngine() = 0;
    // Opens the current database silently and lists its folders.
    virtual bool EnumerateFolders(QStringList* folders) = 0;
    // The views and folders of the database just opened that could not be opened, with the reason.
    virtual QList<QPair<QString, QString>> GetUnlistedFolders() = 0;
    // The reader's error text of the last operation (why a database could not be opened).
    virtual QString GetReaderErrorText() = 0;
    // The last engine start's failure, as the user should read it.
    virtual QString GetLastErrorText() = 0;
    // Migrates one folder, counting it and its items into `account`.
    virtual bool MigrateFolder(const QString& folderPath, FolderAccount* account) = 0;
    virtual void LoadUserFolderMap() = 0;
    virtual void NotifyMigrationFinished() = 0;
    // Hands the reader the run's bars, options and stop for the whole run (nulls take them back).
    virtual void SetRunControls(IPercentProgressCtrl* overall, IPercentProgressCtrl* item,
                                const MigrationOptions* options, const StopToken& stop) = 0;
    // A stop for the run's work on the reader.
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
    bool IsPaused() const;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_resumed;
    bool m_bPaused = false;
};

// A progress bar as the reader sees it during a run: every report first passes the pause gate, so a
// paused run stops between items and while a body is read, then goes to the step's bar. The
// positions the reader gives (0 to 100 through one folder) can be made to fill a part of the bar:
// the overall bar of a run moves through the whole run, a part per database and folder.
class CGatedProgressCtrl : public IPercentProgressCtrl {
public:
    CGatedProgressCtrl(IPercentProgressCtrl* target, CPauseGate* gate) : m_pTarget(target), m_pGate(gate) {}
    bool HasWindow() const override;
    void SetPos(int position) override;
    void SetWindowText(const QString& text) override;
    // Positions 0 to 100 fill the bar from `from` to `to` from now on.
    void SetSpan(int from, int to);
    // Puts the bar itself at `position`, whatever the span.
    void SetBarPos(int position);

private:
    IPercentProgressCtrl* m_pTarget;
    CPauseGate* m_pGate;
    std::atomic<int> m_nFrom{0};
    std::atomic<int> m_nTo{100};
};

// A run's request: what one run works on, made once when the options sheet of an Export finishes
// (CMainFrame::RunOptionsSheet) and handed to the worker as a copy, so nothing it reads can change
// under it.
struct MigrationRequest {
    MigrationMode mode = MIGRATION_MODE_ALL_FILES;
    QList<FileGroup> fileGroups; // mode 2: every database of the file list
    QStringList chosenFolders;   // mode 1: the folders chosen in the folder selection step
    QString chosenServer;        // mode 1: the server of the database the folder selection step opened
    MigrationOptions options;
    QString destination; // where the mailboxes and the run log go
};

// The databases of a run as its status list shows them: every file of the list, or for chosen folders
// the one database `nsfPath` that the folder selection step opened.
QList<FileGroup> RunRows(const MigrationRequest& setup, const QString& nsfPath);

class CMigrationWorker {
public:
    // `abortFlag` is the step's stop flag: raised by Stop (Yes) and by the engine link when the engine
    // cannot be reached; the run polls it.
    CMigrationWorker(std::atomic<bool>* abortFlag, IMigrationFacade* facade, IMigrationProgress* progress,
                     IPercentProgressCtrl* folderBar, IPercentProgressCtrl* overallBar,
                     IPercentProgressCtrl* itemBar);

    void SetRun(const MigrationRequest& setup) { m_setup = setup; }

    // The worker's entry: runs the whole migration and reports its end. Returns 1.
    int MigrationThread();

    // Stop answered Yes: the run's loops and the reader's item loop end at their next check.
    void Abort();
    CPauseGate m_pauseGate;

    // Outcome of the last run, for the step and for tests.
    MigrationResult GetResult() const { return m_result; }
    // How many engines this run started (successfully or not).
    int GetEngineStarts() const { return m_nEngineStarts; }
    // The account of the last run: every database, folder and item, and where its run log went.
    const RunAccount& GetAccount() const { return m_account; }

private:
    void MigrateAllFiles();
    void MigrateChosenFolders();
    bool MigrateDefaultGroup(const FileGroup& group);
    bool MigrateNamedGroup(const FileGroup& group);
    void MigrateFile(const FileGroup& group, int file);
    bool MigrateFolders(const QString& path);
    bool StartEngine();
    // The database being migrated, in the account.
    DatabaseAccount& CurrentDatabase() { return m_account.databases[m_nDatabase]; }
    // Marks the databases of the account from `first` on that the run never reached.
    void MarkNotReached(int first, const QString& reason);
    // The row of the current database, from its account; the overall bar moves past the database.
    void ShowDatabaseRow(bool opened);
    // How many databases the run goes through, for the overall bar.
    int DatabaseCount() const;

    std::atomic<bool>& m_bAbort;
    IMigrationFacade* m_pFacade;
    IMigrationProgress* m_pProgress;
    IPercentProgressCtrl* m_pFolderProgress;
    CGatedProgressCtrl m_overallProgress;
    CGatedProgressCtrl m_itemProgress;

    MigrationRequest m_setup;
    QStringList m_arrFolders;
    QString m_strFolderStatus;
    int m_nRow = 0;
    bool m_bEngineStarted = false;
    bool m_bStartFailure = false;
    bool m_bFolderLoopResult = false;
    bool m_bFolderFailed = false; // a folder of the current database was refused or could not be read
    int m_nEngineStarts = 0;
    MigrationResult m_result = MIGRATION_RESULT_COMPLETE;
    RunAccount m_account;
    int m_nDatabase = 0;
    StopToken m_stop; // the run's work on the reader
};
