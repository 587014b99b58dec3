#include "MigrationWorker.h"

#include "EngineLink.h"
#include "LNNotesSession.h"
#include "LotusNotesReader.h"
#include "RunLog.h"

void CPauseGate::Pause() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bPaused = true;
}

void CPauseGate::Resume() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bPaused = false;
    }
    m_resumed.notify_all();
}

void CPauseGate::Pass() {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_resumed.wait(lock, [this] { return !m_bPaused; });
}

bool CPauseGate::IsPaused() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bPaused;
}

bool CGatedProgressCtrl::HasWindow() const {
    return m_pTarget && m_pTarget->HasWindow();
}

void CGatedProgressCtrl::SetPos(int position) {
    const int from = m_nFrom;
    SetBarPos(from + (m_nTo - from) * qBound(0, position, 100) / 100);
}

void CGatedProgressCtrl::SetSpan(int from, int to) {
    m_nFrom = from;
    m_nTo = to;
}

void CGatedProgressCtrl::SetBarPos(int position) {
    m_pGate->Pass();
    if (m_pTarget)
        m_pTarget->SetPos(position);
}

void CGatedProgressCtrl::SetWindowText(const QString& text) {
    m_pGate->Pass();
    if (m_pTarget)
        m_pTarget->SetWindowText(text);
}

CMigrationWorker::CMigrationWorker(std::atomic<bool>* abortFlag, IMigrationFacade* facade,
                                   IMigrationProgress* progress, IPercentProgressCtrl* folderBar,
                                   IPercentProgressCtrl* overallBar, IPercentProgressCtrl* itemBar)
    : m_bAbort(*abortFlag), m_pFacade(facade), m_pProgress(progress), m_pFolderProgress(folderBar),
      m_overallProgress(overallBar, &m_pauseGate), m_itemProgress(itemBar, &m_pauseGate),
      m_stop(facade->NewReaderStop()) {}

void CMigrationWorker::Abort() {
    // The run's flag first: a folder that the reader's flag cuts short must already count as stopped.
    m_bAbort = true;
    m_stop->Stop();
}

namespace {
// Why a run ended inside a database: an engine that went away raises the stop flag too.
QString StopReason() {
    return g_bEngineReachable ? REASON_RUN_STOPPED : REASON_ENGINE_GONE;
}

QString MailboxName(const QString& group, const QString& path) {
    return IsDefaultGroupName(group) ? MailboxNameFromPath(path) : group;
}
} // namespace

int CMigrationWorker::MigrationThread() {
    m_nRow = 0;
    m_bEngineStarted = false;
    m_bStartFailure = false;
    m_bFolderLoopResult = false;
    m_nEngineStarts = 0;
    m_arrFolders.clear();
    m_account = RunAccount();
    m_account.started = QDateTime::currentDateTime();
    m_account.destination = m_setup.destination;
    m_nDatabase = 0;

    // The reader keeps the run's options for the whole run, so no part of it falls back to defaults.
    m_pFacade->SetRunControls(&m_overallProgress, &m_itemProgress, &m_setup.options, m_stop);
    m_pProgress->RunStarting();

    LNNotesSession threadSession;
    threadSession.InitThread();

    m_pProgress->ShowProgressBars();
    if (m_setup.mode == MIGRATION_MODE_ALL_FILES)
        MigrateAllFiles();
    else
        MigrateChosenFolders();

    threadSession.TermThread();
    m_pFacade->SetRunControls(nullptr, nullptr, nullptr, nullptr);

    if (!g_bEngineReachable)
        m_result = MIGRATION_RESULT_ENGINE_UNREACHABLE;
    else if (m_bAbort)
        m_result = MIGRATION_RESULT_ABORTED;
    else if (!m_bStartFailure)
        m_result = MIGRATION_RESULT_COMPLETE;
    else
        m_result = MIGRATION_RESULT_START_FAILED;
    // The next run starts with the engine taken as reachable.
    g_bEngineReachable = 1;
    m_account.ended = QDateTime::currentDateTime();
    // A run that never reached a database has nothing to account for, and no folder to log into.
    if (!m_account.destination.isEmpty() && !m_account.databases.isEmpty())
        WriteRunLog(&m_account);
    m_pProgress->RunFinished(m_result, m_account);
    return 1;
}

bool CMigrationWorker::StartEngine() {
    ++m_nEngineStarts;
    m_bEngineStarted = m_pFacade->StartEngine();
    return m_bEngineStarted;
}

void CMigrationWorker::MarkNotReached(int first, const QString& reason) {
    for (int i = first; i < m_account.databases.size(); ++i)
        if (m_account.databases[i].error.isEmpty() && m_account.databases[i].folders.isEmpty())
            m_account.databases[i].error = reason;
}

int CMigrationWorker::DatabaseCount() const {
    return qMax(1, int(m_account.databases.size()));
}

void CMigrationWorker::ShowDatabaseRow(bool opened) {
    // The overall bar first: a row shown done never stands beside a bar that has not moved past it.
    m_overallProgress.SetSpan(0, 100);
    m_overallProgress.SetBarPos(100 * (m_nDatabase + 1) / DatabaseCount());
    const DatabaseAccount& database = CurrentDatabase();
    QString status = STATUS_SAVE_DONE;
    // Stopped by the user: not done, and the row says how far it got. An engine that went away fails
    // the database as any other failure does.
    if (database.stopped == REASON_RUN_STOPPED && opened && database.error.isEmpty())
        status = STATUS_STOPPED_PREFIX + DatabaseProgressText(database);
    else if (!database.IsWhole())
        status = STATUS_SAVE_FAILED;
    m_pProgress->SetRowStatus(m_nRow, status,
                              database.IsWhole() ? QString() : DatabaseShortfallText(database));
}

QList<FileGroup> RunRows(const MigrationRequest& setup, const QString& nsfPath) {
    if (setup.mode == MIGRATION_MODE_ALL_FILES)
        return setup.fileGroups;
    FileGroup group;
    group.GroupName = DEFAULT_GROUP_NAME;
    group.Files << nsfPath;
    group.Servers << setup.chosenServer;
    return {group};
}

void CMigrationWorker::MigrateChosenFolders() {
    // The database the folder selection step opened gets its row like a run of every database.
    const QString path = m_pFacade->GetNsfPath();
    m_pProgress->ShowStatusList(true);
    m_pProgress->FillStatusList(RunRows(m_setup, path));
    m_nRow = 0;
    m_account.AddDatabase(path, m_setup.chosenServer, MailboxNameFromPath(path));
    m_nDatabase = 0;
    m_pProgress->SetRowStatus(m_nRow, STATUS_PROCESSING);

    m_arrFolders = m_setup.chosenFolders;
    CurrentDatabase().foldersListed = int(m_arrFolders.size());
    m_bFolderLoopResult = false;
    if (StartEngine())
        m_bFolderLoopResult = MigrateFolders(path);
    else
        CurrentDatabase().error = m_pFacade->GetLastErrorText();
    if (m_bFolderLoopResult) {
        m_pFacade->NotifyMigrationFinished();
    } else {
        // Stopped before the first folder: the engine that did start is not left running.
        if (m_bEngineStarted)
            m_pFacade->StopEngine();
        m_bStartFailure = true;
        if (m_bEngineStarted && CurrentDatabase().error.isEmpty())
            CurrentDatabase().stopped = REASON_RUN_STOPPED;
    }
    ShowDatabaseRow(m_bEngineStarted);
}

void CMigrationWorker::MigrateAllFiles() {
    m_pProgress->ShowStatusList(true);
    m_pProgress->FillStatusList(RunRows(m_setup, QString()));
    // Every database of the list is in the account from the start: one the run never reaches says so.
    for (const FileGroup& group : m_setup.fileGroups)
        for (int i = 0; i < group.FileCount(); ++i)
            m_account.AddDatabase(group.Files[i], i < group.Servers.size() ? group.Servers[i] : QString(),
                                  MailboxName(group.GroupName, group.Files[i]));
    m_nRow = 0;
    for (const FileGroup& group : m_setup.fileGroups) {
        m_pFacade->SetGroupName(group.GroupName);
        const bool goOn =
            IsDefaultGroupName(group.GroupName) ? MigrateDefaultGroup(group) : MigrateNamedGroup(group);
        if (!goOn || m_bAbort)
            break;
    }
    MarkNotReached(m_nRow, m_bAbort || !g_bEngineReachable
                               ? QStringLiteral("not reached: ") + StopReason()
                               : QStringLiteral("not reached: an engine did not start"));
}

bool CMigrationWorker::MigrateDefaultGroup(const FileGroup& group) {
    for (int i = 0; i < group.FileCount(); ++i) {
        // A stopped run starts no further engine (it would only leave an empty mailbox behind).
        if (m_bAbort)
            return true;
        m_pFacade->SetNsfPath(group.Files[i]);
        if (!StartEngine()) {
            m_bStartFailure = true;
            m_account.databases[m_nRow].error = m_pFacade->GetLastErrorText();
            return false;
        }
        if (m_bAbort) {
            m_pFacade->StopEngine();
            return true;
        }
        MigrateFile(group, i);
        m_pFacade->NotifyMigrationFinished();
    }
    return true;
}

bool CMigrationWorker::MigrateNamedGroup(const FileGroup& group) {
    if (!StartEngine()) {
        m_bStartFailure = true;
        m_account.databases[m_nRow].error = m_pFacade->GetLastErrorText();
        return false;
    }
    for (int i = 0; i < group.FileCount(); ++i) {
        if (m_bAbort)
            break;
        MigrateFile(group, i);
    }
    m_pFacade->NotifyMigrationFinished();
    return true;
}

void CMigrationWorker::MigrateFile(const FileGroup& group, int file) {
    const QString& path = group.Files[file];
    m_nDatabase = m_nRow;
    m_pProgress->SetRowStatus(m_nRow, STATUS_PROCESSING);
    m_pFacade->SetNsfPath(path);
    m_pFacade->SetServerName(file < group.Servers.size() ? group.Servers[file] : QString());
    m_pProgress->SetCaption(CAPTION_GETTING_FOLDERS + path);

    QStringList folders;
    const bool opened = m_pFacade->EnumerateFolders(&folders);
    if (!opened) {
        const QString reason = m_pFacade->GetReaderErrorText();
        CurrentDatabase().error = m_bAbort
                                      ? QStringLiteral("not reached: ") + StopReason()
                                      : QStringLiteral("the database could not be opened") +
                                            (reason.isEmpty() ? QString() : QStringLiteral(": ") + reason);
    }
    // A run of every database takes the folders the folder selection step checks by default: the view
    // that lists every document would write each item a second time.
    m_arrFolders = opened
                       ? ChooseDefaultRunFolders(folders, m_pFacade->GetUnlistedFolders(), &CurrentDatabase())
                       : QStringList();
    CurrentDatabase().foldersListed = int(m_arrFolders.size());
    m_bFolderFailed = false;
    m_bFolderLoopResult = MigrateFolders(path);

    ShowDatabaseRow(opened);
    ++m_nRow;
    // The finish record's delivery tells whether the engine was still there at the end.
    if (opened && m_bFolderLoopResult && g_bEngineReachable && !m_bFolderFailed &&
        IsDefaultGroupName(group.GroupName))
        g_bEngineReachable = 0;
}

bool CMigrationWorker::MigrateFolders(const QString& path) {
    Q_UNUSED(path);
    m_pProgress->SetCaption(CAPTION_INITIALIZING_FOLDERS);
    if (m_bAbort) {
        if (!m_arrFolders.isEmpty())
            CurrentDatabase().stopped = StopReason();
        return false;
    }
    const int count = int(m_arrFolders.size());
    m_pFacade->LoadUserFolderMap();
    for (int i = 0; i < count; ++i) {
        m_pauseGate.Pass();
        if (m_bAbort || !g_bEngineReachable) {
            // The folders left are named in the account as not reached, and the database as cut short.
            const QString why = StopReason();
            CurrentDatabase().stopped = why;
            for (int left = i; left < count; ++left)
                CurrentDatabase().AddFolder(m_arrFolders[left]).notRead =
                    QStringLiteral("not reached: ") + why;
            return true;
        }
        if (m_pFolderProgress) {
            m_pFolderProgress->SetPos(100 * (i + 1) / count);
            m_pFolderProgress->SetWindowText(FOLDER_PROGRESS_FORMAT.arg(i + 1).arg(count));
        }
        m_strFolderStatus = FOLDER_STATUS_PREFIX + m_arrFolders[i] + FOLDER_STATUS_SUFFIX;
        m_pProgress->SetCaption(m_strFolderStatus);
        // The reader's positions through this folder fill the folder's part of the whole run.
        const int databaseFrom = 100 * m_nDatabase / DatabaseCount();
        const int databaseTo = 100 * (m_nDatabase + 1) / DatabaseCount();
        m_overallProgress.SetSpan(databaseFrom + (databaseTo - databaseFrom) * i / count,
                                  databaseFrom + (databaseTo - databaseFrom) * (i + 1) / count);

        g_bContactSent = 0;
        if (!m_arrFolders[i].isEmpty()) {
            // The folder's account lives in the database's list, which grows only between folders.
            const int index = int(CurrentDatabase().folders.size());
            CurrentDatabase().AddFolder(m_arrFolders[i]);
            const bool migrated =
                m_pFacade->MigrateFolder(m_arrFolders[i], &CurrentDatabase().folders[index]);
            if (!migrated && !m_bAbort)
                m_bFolderFailed = true;
            if (m_bAbort)
                CurrentDatabase().stopped = StopReason();
        }
        // The loop goes on after a folder that ended on a contact: a contact that an earlier folder of
        // this database wrote is not written again (the reader keeps them), so the rest of the
        // database's folders are never left out for it.
    }
    if (!g_bEngineReachable)
        CurrentDatabase().stopped = REASON_ENGINE_GONE;
    return true;
}
