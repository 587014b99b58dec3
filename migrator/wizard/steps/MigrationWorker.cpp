/*
 * Runs one migration on its own thread and reports each stage to IMigrationProgress. CPauseGate
 * holds the worker whenever it passes the gate while paused; the two gated bars and Checkpoint are
 * where it passes. The helpers turn file groups into mailbox requests and status rows.
 * MigrationThread runs each mailbox in order, counts the ones it skipped, picks a result and
 * writes the run log. It calls SetRun before MigrationThread, and Abort may be called from any
 * thread.
 */
#include "MigrationWorker.h"

#include "LNNotesSession.h"
#include "MigrationSession.h"
#include "RunLog.h"

void CPauseGate::Pause() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bPaused = true;
}

// The lock is released before notify_all, so a woken worker does not block at once on the mutex.
// Pause needs no notify, because workers only wait while the gate is paused.
void CPauseGate::Resume() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bPaused = false;
    }
    m_resumed.notify_all();
}

void CPauseGate::Pass() {
    std::unique_lock<std::mutex> lock(m_mutex);
    // Counting waiters lets IsHolding tell a pause that was only asked for apart from one a worker
    // is actually sitting in.
    ++m_nWaiting;
    m_resumed.wait(lock, [this] { return !m_bPaused; });
    --m_nWaiting;
}

bool CPauseGate::IsHolding() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bPaused && m_nWaiting > 0;
}

bool CGatedProgressCtrl::HasWindow() const {
    return m_pTarget && m_pTarget->HasWindow();
}

// Each report passes the gate before it reaches the bar, so a paused run stops here. A null target
// still passes the gate and then drops the report.
void CGatedProgressCtrl::SetPos(int position) {
    m_pGate->Pass();
    if (m_pTarget)
        m_pTarget->SetPos(position);
}

void CGatedProgressCtrl::SetWindowText(const QString& text) {
    m_pGate->Pass();
    if (m_pTarget)
        m_pTarget->SetWindowText(text);
}

void CGatedProgressCtrl::SetProgress(int position, const QString& text) {
    m_pGate->Pass();
    if (m_pTarget)
        m_pTarget->SetProgress(position, text);
}

// The bars take the address of m_pauseGate, which is declared before them, so the gate already
// exists. `facade` must not be null, since the run's stop is taken from it here.
CMigrationWorker::CMigrationWorker(IMigrationFacade* facade, IMigrationProgress* progress,
                                   IPercentProgressCtrl* folderBar, IPercentProgressCtrl* overallBar,
                                   IPercentProgressCtrl* itemBar)
    : m_pFacade(facade), m_pProgress(progress), m_pFolderProgress(folderBar),
      m_overallProgress(overallBar, &m_pauseGate), m_itemProgress(itemBar, &m_pauseGate),
      m_stop(facade->NewReaderStop()) {}

void CMigrationWorker::Abort() {
    m_stop->Stop();
}

// A default group with files a and b gives two mailboxes, each named from its path. A group "G"
// with files x and y gives one mailbox "G" holding both. A file with no matching entry in Servers
// gets an empty server.
QList<MailboxRequest> MailboxesOfFileGroups(const QList<FileGroup>& groups) {
    QList<MailboxRequest> mailboxes;
    for (const FileGroup& group : groups) {
        const bool ownMailboxes = IsDefaultGroupName(group.GroupName);
        for (int i = 0; i < group.FileCount(); ++i) {
            DatabaseRequest database;
            database.path = group.Files[i];
            database.server = i < group.Servers.size() ? group.Servers[i] : QString();
            database.group = group.GroupName;
            // A database of the default group gets a mailbox of its own; a named group's share one.
            if (ownMailboxes || mailboxes.isEmpty() || i == 0)
                mailboxes.append({ownMailboxes ? MailboxNameFromPath(database.path) : group.GroupName, {}});
            mailboxes.last().databases.append(database);
        }
    }
    return mailboxes;
}

MailboxRequest MailboxOfChosenFolders(const QString& path, const QString& server, const QString& group,
                                      const QStringList& folders) {
    DatabaseRequest database;
    database.path = path;
    database.server = server;
    // An empty group is filed under the default group, and the mailbox is then named after the
    // database's path.
    database.group = group.isEmpty() ? DEFAULT_GROUP_NAME : group;
    database.wholeDatabase = false;
    database.chosenFolders = folders;
    return {IsDefaultGroupName(database.group) ? MailboxNameFromPath(path) : database.group, {database}};
}

QList<FileGroup> RunRows(const MigrationRequest& request) {
    QList<FileGroup> rows;
    for (const MailboxRequest& mailbox : request.run.mailboxes) {
        for (const DatabaseRequest& database : mailbox.databases) {
            // Rows of one group stand together on one colour, as the file list groups them.
            if (rows.isEmpty() || rows.last().GroupName != database.group) {
                rows.append(FileGroup());
                rows.last().GroupName = database.group;
            }
            rows.last().AddFile(database.path, database.server,
                                database.server.isEmpty() ? FILE_KIND_LOCAL : FILE_KIND_REMOTE);
        }
    }
    return rows;
}

int CMigrationWorker::MigrationThread() {
    m_nEngineStarts = 0;
    m_strStartRefusal.clear();
    m_account = RunAccount();
    m_account.started = QDateTime::currentDateTime();
    m_account.destination = m_request.run.destination;
    m_account.options = RunOptionsText(m_request.run);

    CMigrationSession& session = m_pFacade->RunSession();
    // RunMailbox hands the reader the run's options itself; the bars are the step's.
    session.SetRunControls(&m_overallProgress, &m_itemProgress);
    m_pProgress->RunStarting();

    // The Notes thread session is opened before any mailbox runs and closed once the unreached
    // mailboxes have been counted.
    LNNotesSession threadSession;
    threadSession.InitThread();

    m_pProgress->ShowProgressBars();
    m_pProgress->ShowStatusList(true);
    m_pProgress->FillStatusList(RunRows(m_request));

    bool startFailed = false;
    bool engineGone = false;
    const QList<MailboxRequest>& mailboxes = m_request.run.mailboxes;
    int next = 0;
    for (; next < mailboxes.size() && !m_stop->IsStopped(); ++next) {
        const MailboxRunOutcome outcome = RunMailbox(session, m_request.run, next, m_stop, this, &m_account);
        // A failed start counts as an engine start too, so GetEngineStarts counts attempts.
        m_nEngineStarts += outcome.engineStarted || outcome.startFailed ? 1 : 0;
        engineGone = engineGone || session.IsEngineGone();
        if (outcome.startFailed) {
            // A failed start ends the run: the mailboxes after it are not tried.
            startFailed = true;
            if (outcome.startRefused)
                m_strStartRefusal = outcome.startError;
            // The break skips the loop's own increment. With three mailboxes and a failed start on
            // mailbox 1, next becomes 2, so only mailbox 2 is counted as not reached, with
            // REASON_NO_ENGINE.
            ++next;
            break;
        }
    }
    // What the run did not reach is counted with its items and the reason, so its totals are whole.
    const QString why = startFailed ? REASON_NO_ENGINE : engineGone ? REASON_ENGINE_GONE : REASON_RUN_STOPPED;
    for (; next < mailboxes.size(); ++next)
        CountMailboxNotReached(session, mailboxes[next], why, this, &m_account);

    threadSession.TermThread();
    // The session's run controls are cleared so that it keeps no pointers to this worker's bars
    // after the run.
    session.SetRunControls(nullptr, nullptr);

    // An engine that went away wins even over a user stop, and a stop wins over a failed start.
    if (engineGone)
        m_result = MIGRATION_RESULT_ENGINE_UNREACHABLE;
    else if (m_stop->IsStopped())
        m_result = MIGRATION_RESULT_ABORTED;
    else if (startFailed)
        m_result = MIGRATION_RESULT_START_FAILED;
    else
        m_result = MIGRATION_RESULT_COMPLETE;
    m_account.ended = QDateTime::currentDateTime();
    // A run that never reached a database has nothing to account for, and no folder to log into.
    if (!m_account.destination.isEmpty() && !m_account.databases.isEmpty())
        WriteRunLog(&m_account);
    m_pProgress->RunFinished(m_result, m_account);
    return 1;
}

void CMigrationWorker::Checkpoint() {
    m_pauseGate.Pass();
}

void CMigrationWorker::DatabaseStarted(int index, const DatabaseRequest& database) {
    m_pProgress->SetRowStatus(index, STATUS_PROCESSING);
    m_pProgress->SetCaption(CAPTION_GETTING_FOLDERS + database.path);
}

void CMigrationWorker::FoldersChosen(int count) {
    Q_UNUSED(count);
    m_pProgress->SetCaption(CAPTION_INITIALIZING_FOLDERS);
}

// With folder 0 of 4, the bar shows 25 and "Migrating Folder 1 of 4 ...".
void CMigrationWorker::FolderStarted(int folder, int count, const QString& notesFolder) {
    if (m_pFolderProgress)
        m_pFolderProgress->SetProgress(100 * (folder + 1) / count,
                                       FOLDER_PROGRESS_FORMAT.arg(folder + 1).arg(count));
    m_pProgress->SetCaption(FOLDER_STATUS_PREFIX + notesFolder + FOLDER_STATUS_SUFFIX);
}

void CMigrationWorker::DatabaseEnded(int index, const DatabaseAccount& database) {
    QString status = STATUS_SAVE_DONE;
    // Stopped by the user: not done, and the row says how far it got. An engine that went away fails
    // the database as any other failure does; so does a database the run never reached.
    if (database.stopped == REASON_RUN_STOPPED && database.error.isEmpty())
        status = STATUS_STOPPED_PREFIX + DatabaseProgressText(database);
    else if (database.error.startsWith(REASON_NOT_REACHED_PREFIX + REASON_RUN_STOPPED))
        status = STATUS_STOPPED_PREFIX + STATUS_NOT_REACHED;
    else if (!database.IsWhole())
        status = STATUS_SAVE_FAILED;
    m_pProgress->SetRowStatus(index, status,
                              database.IsWhole() ? QString() : DatabaseShortfallText(database));
}
