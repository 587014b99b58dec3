#include "MigrationWorker.h"

#include "EngineLink.h"
#include "LNNotesSession.h"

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
      m_overallProgress(overallBar, &m_pauseGate), m_itemProgress(itemBar, &m_pauseGate) {}

void CMigrationWorker::Abort() {
    // The run's flag first: a folder that the reader's flag cuts short must already count as stopped.
    m_bAbort = true;
    m_pFacade->CancelReader();
}

int CMigrationWorker::MigrationThread() {
    m_nRow = 0;
    m_bEngineStarted = false;
    m_bStartFailure = false;
    m_bFolderLoopResult = false;
    m_nEngineStarts = 0;
    m_arrFolders.clear();

    // The reader keeps the run's options for the whole run, so no part of it falls back to defaults.
    m_pFacade->SetRunControls(&m_overallProgress, &m_itemProgress, &m_setup.options);
    m_pProgress->RunStarting();

    LNNotesSession threadSession;
    threadSession.InitThread();

    m_pProgress->ShowProgressBars();
    if (m_setup.mode == MIGRATION_MODE_ALL_FILES)
        MigrateAllFiles();
    else
        MigrateChosenFolders();

    threadSession.TermThread();
    m_pFacade->SetRunControls(nullptr, nullptr, nullptr);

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
    m_pProgress->RunFinished(m_result);
    return 1;
}

bool CMigrationWorker::StartEngine() {
    ++m_nEngineStarts;
    m_bEngineStarted = m_pFacade->StartEngine();
    return m_bEngineStarted;
}

void CMigrationWorker::MigrateChosenFolders() {
    m_pProgress->ShowStatusList(false);
    const QString path = m_pFacade->GetNsfPath();
    m_arrFolders = m_setup.chosenFolders;
    m_bFolderLoopResult = false;
    if (StartEngine())
        m_bFolderLoopResult = MigrateFolders(path);
    if (m_bFolderLoopResult) {
        m_pFacade->NotifyMigrationFinished();
    } else {
        // Stopped before the first folder: the engine that did start is not left running.
        if (m_bEngineStarted)
            m_pFacade->StopEngine();
        m_bStartFailure = true;
    }
}

void CMigrationWorker::MigrateAllFiles() {
    m_pProgress->ShowStatusList(true);
    m_pProgress->FillStatusList(m_setup.fileGroups);
    m_nRow = 0;
    for (const FileGroup& group : m_setup.fileGroups) {
        m_pFacade->SetGroupName(group.GroupName);
        const bool goOn =
            IsDefaultGroupName(group.GroupName) ? MigrateDefaultGroup(group) : MigrateNamedGroup(group);
        if (!goOn || m_bAbort)
            break;
    }
}

bool CMigrationWorker::MigrateDefaultGroup(const FileGroup& group) {
    for (int i = 0; i < group.FileCount(); ++i) {
        // A stopped run starts no further engine (it would only leave an empty mailbox behind).
        if (m_bAbort)
            return true;
        m_pFacade->SetNsfPath(group.Files[i]);
        if (!StartEngine()) {
            m_bStartFailure = true;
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
    m_pProgress->SetRowStatus(m_nRow, STATUS_PROCESSING);
    m_pFacade->SetNsfPath(path);
    m_pFacade->SetServerName(file < group.Servers.size() ? group.Servers[file] : QString());
    m_pProgress->SetCaption(CAPTION_GETTING_FOLDERS + path);

    QStringList folders;
    const bool opened = m_pFacade->EnumerateFolders(&folders);
    m_arrFolders = folders;
    m_bFolderFailed = false;
    m_bFolderLoopResult = MigrateFolders(path);

    // A database is saved only when every folder went through; a folder the engine refused to write
    // (or that could not be read) leaves items behind, and the row must say so.
    const bool saved = opened && m_bFolderLoopResult && g_bEngineReachable && !m_bFolderFailed;
    m_pProgress->SetRowStatus(m_nRow, saved ? STATUS_SAVE_DONE : STATUS_SAVE_FAILED);
    ++m_nRow;
    // The finish record's delivery tells whether the engine was still there at the end.
    if (saved && IsDefaultGroupName(group.GroupName))
        g_bEngineReachable = 0;
}

bool CMigrationWorker::MigrateFolders(const QString& path) {
    Q_UNUSED(path);
    m_pProgress->SetCaption(CAPTION_INITIALIZING_FOLDERS);
    if (m_bAbort)
        return false;
    const int count = int(m_arrFolders.size());
    m_pFacade->LoadUserFolderMap();
    for (int i = 0; i < count; ++i) {
        m_pauseGate.Pass();
        if (m_bAbort)
            return true;
        if (m_pFolderProgress) {
            m_pFolderProgress->SetPos(100 * (i + 1) / count);
            m_pFolderProgress->SetWindowText(FOLDER_PROGRESS_FORMAT.arg(i + 1).arg(count));
        }
        m_strFolderStatus = FOLDER_STATUS_PREFIX + m_arrFolders[i] + FOLDER_STATUS_SUFFIX;
        m_pProgress->SetCaption(m_strFolderStatus);

        g_bContactSent = 0;
        if (!m_arrFolders[i].isEmpty()) {
            const bool migrated = m_pFacade->MigrateFolder(m_arrFolders[i]);
            // A folder cut short by a stop is not a failure; the row is marked as after a whole loop.
            if (!migrated && !m_bAbort)
                m_bFolderFailed = true;
        }
        // An address book lists the same contacts in many views: once a folder ended on a contact,
        // the rest of this database's folders are left out.
        if (g_bContactSent == 1) {
            if (m_pFolderProgress) {
                m_pFolderProgress->SetWindowText(FOLDER_PROGRESS_FORMAT.arg(count).arg(count));
                m_pFolderProgress->SetPos(100);
            }
            m_strFolderStatus = FOLDER_STATUS_PREFIX + m_arrFolders.last() + FOLDER_STATUS_SUFFIX;
            m_pProgress->SetCaption(m_strFolderStatus);
            return true;
        }
    }
    return true;
}
