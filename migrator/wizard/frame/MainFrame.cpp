#include "MainFrame.h"

#include "1QuenlyWelcomeView.h"
#include "2QuenlyFolderTreeView.h"
#include "3QuenlySaveNsfToPst.h"
#include "AboutDlg.h"
#include "CommandBarTheme.h"
#include "DlgAdvanceSettings.h"
#include "DlgLargeItemPrompt.h"
#include "DlgPleaseWait.h"
#include "FilterAndMigrationPropertySheet.h"
#include "OsMessageBox.h"
#include "PavrelEmlConverterGuiView.h"
#include "PercentProgressCtrl.h"
#include "ProfileKeys.h"
#include "QuenlyCommonBaseView.h"
#include "UiThread.h"
#include "WizardSeams.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

#include <algorithm>

std::atomic<CMainFrame*> g_pMainFrame{nullptr};
std::atomic<CMainFrame*> g_pDominoDialogFrame{nullptr};
QString g_strAppFolder;

static void InitWizardResources() {
    Q_INIT_RESOURCE(wizard);
}

namespace {
constexpr int STATUS_BAR_ID = 59393;
const QSize MINIMUM_FRAME_SIZE(600, 450);
const QColor STRIP_TRANSPARENT(255, 0, 255);
// The item and folder images in list order: folder images, item kinds and the mail image come first,
// then the strip whose second image marks a row with attachments.
const char* const IMAGE_LIST_FILES[] = {
    "img00_root",  "img01_empty_folder", "img02_folder", "img03_calendar", "img04_contacts",
    "img05_tasks", "img06_view",         "img07_trash",  "img08_inbox",    "img09_journal",
    "img10_sent",  "img11_mail",         "img12_drafts", "img13_junk"};
const char* const IMAGE_STRIP_FILE = "strip135_items";
const QString COMMAND_BARS_KEY = QStringLiteral("/State");

int AskBox(const QString& text, unsigned flags) {
    return OsMessageBox(text, APP_TITLE, flags);
}
} // namespace

std::vector<StepViewFactory> DefaultStepViewFactories() {
    return {[] { return new C1QuenlyWelcomeView; }, [] { return new C2QuenlyFolderTreeView; },
            [] { return new C3QuenlySaveNsfToPst; }};
}

CMainFrame::CMainFrame(std::vector<StepViewFactory> stepFactories, QWidget* parent)
    : QMainWindow(parent), m_stepFactories(std::move(stepFactories)) {
    InitWizardResources();
    setWindowTitle(APP_TITLE);
    setMinimumSize(MINIMUM_FRAME_SIZE);
    CreateCommands();
}

CMainFrame::~CMainFrame() {
    // Nothing may go while a worker still runs; a window closed without the question gets here too.
    if (!m_bClosing)
        StopAllWork();
    // The steps go first, while the reader and the mapper they may reach still exist.
    delete m_pMainView;
    m_pMainView = nullptr;
    delete m_pWaitDialog;
    m_pWaitDialog = nullptr;
    {
        QMutexLocker lock(&m_readerLock);
        m_reader.m_pWaitDialog = nullptr;
        m_reader.m_pLargeItemPrompt = nullptr;
        m_reader.CloseSession();
    }
    if (GetDominoServerListing() == this)
        SetDominoServerListing(nullptr);
    CMainFrame* self = this;
    g_pMainFrame.compare_exchange_strong(self, nullptr);
    self = this;
    g_pDominoDialogFrame.compare_exchange_strong(self, nullptr);
}

bool CMainFrame::Create() {
    // 1. The main view with its three steps; adding the first page activates step 1.
    setCentralWidget(new CPavrelEmlConverterGuiView(this, m_stepFactories));
    // 2 and 3. Status bar and command bars.
    CreateBars();
    // 4. Notes.
    bool session;
    {
        QMutexLocker lock(&m_readerLock);
        session = m_reader.InitSession();
    }
    if (!session) {
        AskBox(MSG_NOTES_MISSING, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    // 5. The wait dialog, hidden until a worker shows it.
    if (!m_pWaitDialog) {
        m_pWaitDialog = new CDlgPleaseWait(this);
        m_pWaitDialog->SetTargetWindow(this);
    }
    // The question a preview asks before it reads a very large body.
    if (!m_pLargeItemPrompt) {
        m_pLargeItemPrompt = new CDlgLargeItemPrompt(this);
        QMutexLocker lock(&m_readerLock);
        m_reader.m_pLargeItemPrompt = m_pLargeItemPrompt;
    }
    // 6. The shared image list. Without it the tree and the list show no pictures; everything else
    // still stands, so creation goes on.
    BuildImageList();
    // 7. The help file is looked for where the program was started.
    g_strAppFolder = QDir::currentPath();
    if (!g_strAppFolder.endsWith(QLatin1Char('/')))
        g_strAppFolder += QLatin1Char('/');
    // 8 and 9.
    ReadAdvancedSettingsFlag();
    EnableFileCommands();
    g_pMainFrame = this;
    g_mainFrameWindow = quint64(winId());
    SetDominoServerListing(this);
    return true;
}

void CMainFrame::CreateCommands() {
    struct Command {
        int id;
        const char* text;
        const char* tip;
        const char* status;
        const char* icon;
    };
    const Command commands[] = {
        {ID_ADD_FILES, "Add File(S)", "Add File(S)", "Add File(S)", "tb_add_files"},
        {ID_ADD_DOMINO_FILES, "Add Domino File(S)", "Add Domino File(S)", "Add Domino File(S)",
         "tb_add_domino"},
        {ID_EXPORT, "Export", "Export", "Export", "tb_export"},
        {ID_HELP_CONTENTS, "Help", "Help", "Click to open software help", "tb_help"},
        {ID_FILE_OPEN, "Open", "", "Click to locate .NSF file", nullptr},
        {ID_ADVANCE_SETTINGS, "Advance Settings", "", "", nullptr},
        {ID_APP_ABOUT, "&About Pavrel Migrator", "", "", nullptr},
        {ID_APP_EXIT, "E&xit", "", "", nullptr},
    };
    for (const Command& c : commands) {
        auto* action = new QAction(QString::fromLatin1(c.text), this);
        action->setData(c.id);
        if (*c.tip)
            action->setToolTip(QString::fromLatin1(c.tip));
        if (*c.status)
            action->setStatusTip(QString::fromLatin1(c.status));
        if (c.icon)
            action->setIcon(QIcon(QStringLiteral(":/wizard/%1.png").arg(QLatin1String(c.icon))));
        m_commands.append(action);
    }
    auto relay = [this](quint32 message) {
        return [this, message] {
            if (m_pMainView)
                m_pMainView->SendMessage(message);
        };
    };
    connect(GetCommand(ID_ADD_FILES), &QAction::triggered, this, relay(WM_LOCATE_NSF));
    connect(GetCommand(ID_ADD_DOMINO_FILES), &QAction::triggered, this, relay(WM_ADD_DOMINO_FILES));
    connect(GetCommand(ID_EXPORT), &QAction::triggered, this, relay(WM_START_EXPORT));
    connect(GetCommand(ID_FILE_OPEN), &QAction::triggered, this, relay(WM_FILE_OPEN_NSF));
    connect(GetCommand(ID_HELP_CONTENTS), &QAction::triggered, this, &CMainFrame::OnHelp);
    connect(GetCommand(ID_ADVANCE_SETTINGS), &QAction::triggered, this, &CMainFrame::OnAdvanceSettings);
    connect(GetCommand(ID_APP_ABOUT), &QAction::triggered, this, &CMainFrame::OnAbout);
    connect(GetCommand(ID_APP_EXIT), &QAction::triggered, this, &QWidget::close);
    GetCommand(ID_FILE_OPEN)->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    GetCommand(ID_HELP_CONTENTS)->setShortcut(QKeySequence(Qt::Key_F1));
    // Ctrl+O and F1 work anywhere in the window, whether or not a bar shows their command.
    addAction(GetCommand(ID_FILE_OPEN));
    addAction(GetCommand(ID_HELP_CONTENTS));
}

void CMainFrame::CreateBars() {
    m_wndStatusBar = statusBar();
    m_wndStatusBar->setProperty("controlId", STATUS_BAR_ID);
    for (const char* indicator : {"CAP", "NUM", "SCRL"}) {
        auto* pane = new QLabel(QString::fromLatin1(indicator), m_wndStatusBar);
        pane->setEnabled(false);
        m_wndStatusBar->addPermanentWidget(pane);
    }
    // The idle text is a widget of the bar, not a message: a command's prompt (shown while the pointer
    // is over a button or a menu entry) hides it for as long as it stands, and clearing the prompt
    // shows it again.
    auto* idle = new QLabel(STATUS_BAR_IDLE_TEXT, m_wndStatusBar);
    idle->setObjectName(QStringLiteral("statusIdleText"));
    m_wndStatusBar->addWidget(idle, 1);

    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("Menu Bar"));
    bar->setAccessibleName(bar->objectName());
    QMenu* file = bar->addMenu(QStringLiteral("&File"));
    file->addAction(GetCommand(ID_APP_EXIT));
    QMenu* tools = bar->addMenu(QStringLiteral("&Tools"));
    tools->addAction(GetCommand(ID_ADVANCE_SETTINGS));
    QMenu* help = bar->addMenu(QStringLiteral("&Help"));
    help->addAction(GetCommand(ID_HELP_CONTENTS));
    help->addAction(GetCommand(ID_APP_ABOUT));
    for (QMenu* menu : {file, tools, help})
        connect(menu, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommandUI);

    m_pToolBar = new QToolBar(STANDARD_TOOLBAR_TITLE, this);
    m_pToolBar->setObjectName(STANDARD_TOOLBAR_TITLE);
    m_pToolBar->setIconSize(QSize(32, 32));
    m_pToolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    for (int id : {ID_ADD_FILES, ID_ADD_DOMINO_FILES, ID_EXPORT, ID_HELP_CONTENTS})
        m_pToolBar->addAction(GetCommand(id));
    addToolBar(Qt::TopToolBarArea, m_pToolBar);

    auto* theme = new CCommandBarTheme;
    theme->setParent(this);
    bar->setStyle(theme);
    m_pToolBar->setStyle(theme);
    m_wndStatusBar->setStyle(theme);
    RestoreCommandBars();
    UpdateCommandUI();
}

bool CMainFrame::BuildImageList() {
    if (!m_imageList.Create(QSize(16, 16)))
        return false;
    bool complete = true;
    for (const char* name : IMAGE_LIST_FILES)
        complete &= m_imageList.Add(QPixmap(QStringLiteral(":/wizard/%1.png").arg(QLatin1String(name)))) >= 0;
    const QImage strip(QStringLiteral(":/wizard/%1.png").arg(QLatin1String(IMAGE_STRIP_FILE)));
    complete &= m_imageList.AddStrip(strip, STRIP_TRANSPARENT) >= 0;
    return complete;
}

QAction* CMainFrame::GetCommand(int id) const {
    for (QAction* action : m_commands)
        if (action->data().toInt() == id)
            return action;
    return nullptr;
}

void CMainFrame::UpdateCommandUI() {
    RunOnUiThread(this, [this] {
        if (m_commands.isEmpty())
            return;
        const int step = m_nWizardStep.load();
        const bool fileCommands = m_bFileCommandsEnabled.load();
        GetCommand(ID_ADD_FILES)->setEnabled(step != STEP_SELECT_FOLDERS && step != STEP_MIGRATE);
        GetCommand(ID_ADD_DOMINO_FILES)->setEnabled(step != STEP_SELECT_FOLDERS && step != STEP_MIGRATE);
        GetCommand(ID_EXPORT)->setEnabled(step != STEP_MIGRATE);
        GetCommand(ID_FILE_OPEN)->setEnabled(fileCommands);
        GetCommand(ID_ADVANCE_SETTINGS)->setEnabled(fileCommands);
    });
}

void CMainFrame::EnableFileCommands() {
    m_bFileCommandsEnabled = true;
    UpdateCommandUI();
}

void CMainFrame::DisableFileCommands() {
    m_bFileCommandsEnabled = false;
    UpdateCommandUI();
}

int CMainFrame::GoToNextStep(int currentTab) {
    ASSERT_UI_THREAD();
    const qint64 result =
        m_pMainView ? m_pMainView->SendMessage(WM_GOTO_STEP, quint64(qint64(currentTab + 1))) : 0;
    currentTab + 1 == TAB_SELECT_FILES ? EnableFileCommands() : DisableFileCommands();
    return int(result);
}

int CMainFrame::GoToPreviousStep(int currentTab) {
    ASSERT_UI_THREAD();
    const qint64 result =
        m_pMainView ? m_pMainView->SendMessage(WM_GOTO_STEP, quint64(qint64(currentTab - 1))) : 0;
    currentTab - 1 == TAB_SELECT_FILES ? EnableFileCommands() : DisableFileCommands();
    return int(result);
}

bool CMainFrame::RunOptionsSheet(MigrationMode mode, const QStringList& folders) {
    ASSERT_UI_THREAD();
    CFilterAndMigrationPropertySheet sheet(this);
    sheet.AddPages();
    if (RunModalDialog(&sheet) != QDialog::Accepted)
        return false;
    // The one place a run's values come from: every database with its path, server and group, the
    // options and the destination, made once here.
    MigrationRequest request;
    request.mode = mode;
    if (mode == MIGRATION_MODE_ALL_FILES && m_pFileGroups) {
        QList<FileGroup> groups;
        for (const FileGroup* group : *m_pFileGroups)
            groups.append(*group);
        request.run.mailboxes = MailboxesOfFileGroups(groups);
    }
    if (mode == MIGRATION_MODE_CHOSEN_FOLDERS)
        request.run.mailboxes = {
            MailboxOfChosenFolders(GetNsfPath(), GetServerName(), GetGroupName(), folders)};
    request.run.options = sheet.GetMigrationOptions();
    {
        // The run takes the views the folder step shows.
        QMutexLocker lock(&m_readerLock);
        request.run.viewFolders = m_reader.m_bListAllViews;
    }
    request.run.destination = sheet.GetMailboxDestination();
    m_runRequest = request;
    return true;
}

void CMainFrame::SetNsfPath(const QString& path) {
    QMutexLocker lock(&m_stateLock);
    m_strNsfPath = path;
}
QString CMainFrame::GetNsfPath() const {
    QMutexLocker lock(&m_stateLock);
    return m_strNsfPath;
}
void CMainFrame::SetServerName(const QString& server) {
    QMutexLocker lock(&m_stateLock);
    m_strServerName = server;
}
QString CMainFrame::GetServerName() const {
    QMutexLocker lock(&m_stateLock);
    return m_strServerName;
}
void CMainFrame::SetGroupName(const QString& name) {
    QMutexLocker lock(&m_stateLock);
    m_strGroupName = name;
}
QString CMainFrame::GetGroupName() const {
    QMutexLocker lock(&m_stateLock);
    return m_strGroupName;
}
QString CMainFrame::GetLastErrorText() {
    QMutexLocker lock(&m_stateLock);
    return m_strLastError;
}
bool CMainFrame::EnumerateFolders(QStringList* folders, bool silent, const StopToken& stop) {
    const QString path = GetNsfPath();
    const QString server = GetServerName();
    QMutexLocker lock(&m_readerLock);
    CReaderOperation operation(m_reader.m_bCancel, stop);
    if (!silent && m_pWaitDialog && m_pWaitDialog->HasWindow())
        m_reader.m_pWaitDialog = m_pWaitDialog;
    return m_reader.OpenDatabase(path, server, folders, silent);
}

void CMainFrame::ListFolderItems(IItemListWnd* list, const QString& folderPath, const StopToken& stop) {
    QMutexLocker lock(&m_readerLock);
    CReaderOperation operation(m_reader.m_bCancel, stop);
    m_reader.OpenFolder(list, folderPath);
}

QString CMainFrame::GetItemPreview(LNNOTEID noteId, PreviewKind* kind, QStringList* names,
                                   QStringList* sizes) {
    // The reader exports a preview's body into a work file of its own, never a run's. Nothing stops a
    // preview but the window going away.
    QMutexLocker lock(&m_readerLock);
    CReaderOperation operation(m_reader.m_bCancel, NewReaderStop());
    return m_reader.GetItemPreview(noteId, kind, names, sizes);
}

bool CMainFrame::EnumerateDominoServers(QStringList* servers) {
    // A reader of its own, so a server search never disturbs the open database.
    CLotusNotesReader reader;
    reader.InitSession();
    const bool listed = reader.GetServerList(servers);
    {
        // Also after a search that listed servers: it names the ones it could not read.
        QMutexLocker lock(&m_stateLock);
        m_strLastError = reader.GetErrorText();
    }
    reader.CloseSession();
    return listed;
}

bool CMainFrame::EnumerateServerFiles(const QString& server, QStringList* paths, QStringList* names,
                                      const StopToken& stop) {
    QMutexLocker lock(&m_readerLock);
    CReaderOperation operation(m_reader.m_bCancel, stop);
    return m_reader.GetDatabaseList(server, paths, names);
}

QString CMainFrame::GetReaderErrorText() {
    QMutexLocker lock(&m_readerLock);
    return m_reader.GetErrorText();
}

StopToken CMainFrame::NewReaderStop() {
    StopToken token = NewStopToken();
    QMutexLocker lock(&m_stopsLock);
    m_readerStops.erase(std::remove_if(m_readerStops.begin(), m_readerStops.end(),
                                       [](const std::weak_ptr<CStopToken>& stop) { return stop.expired(); }),
                        m_readerStops.end());
    m_readerStops.push_back(token);
    return token;
}

void CMainFrame::StopReaderWork() {
    std::vector<StopToken> live;
    {
        QMutexLocker lock(&m_stopsLock);
        for (const std::weak_ptr<CStopToken>& stop : m_readerStops)
            if (StopToken token = stop.lock())
                live.push_back(token);
    }
    for (const StopToken& token : live)
        token->Stop();
}

void CMainFrame::WithReader(const std::function<void(CLotusNotesReader&, CFolderMapper&)>& work) {
    QMutexLocker lock(&m_readerLock);
    work(m_reader, m_folderMapper);
}

void CMainFrame::StopEngine() {
    m_session.StopEngine();
}

CMigrationSession& CMainFrame::RunSession() {
    return m_session;
}

void CMainFrame::ShowWaitDialog(const QString& text) {
    RunOnUiThread(this, [this, text] {
        if (!m_pWaitDialog)
            return;
        m_pWaitDialog->GetProgressCtrl()->SetPos(0);
        m_pWaitDialog->SetMessage(text);
        // Busy before visible: the dialog's timer must never see it shown and idle.
        m_pWaitDialog->SetBusy(true);
        m_pWaitDialog->show();
    });
}

void CMainFrame::HideWaitDialog() {
    RunOnUiThread(this, [this] {
        if (!m_pWaitDialog)
            return;
        m_pWaitDialog->GetProgressCtrl()->SetPos(100);
        m_pWaitDialog->hide();
        m_pWaitDialog->SetBusy(false);
    });
}

void CMainFrame::RegisterWorker(QThread* thread) {
    QMutexLocker lock(&m_workersLock);
    m_workers.removeAll(nullptr);
    m_workers.append(thread);
}

void CMainFrame::StopAllWork() {
    ASSERT_UI_THREAD();
    m_bShuttingDown = true;
    StopReaderWork();
    // Work on the reader that holds no stop of its own (WithReader) ends at the flag itself.
    m_reader.m_bCancel = true;
    if (m_pMainView)
        for (int tab = 0; tab < m_pMainView->GetTabCount(); ++tab)
            if (CQuenlyCommonBaseView* step = m_pMainView->GetStepView(tab))
                step->RaiseStopFlags();
    // The raised stops end every wait of a worker on its engine: an engine that does not answer
    // within seconds of the stop is ended by the worker's own link, so this thread never waits on an
    // engine, only (handling events) on workers that end within seconds.
    WaitForWorkers();
    // A run ends its engine itself; one left by a run that did not (none is expected) goes too.
    StopEngine();
}

void CMainFrame::WaitForWorkers() {
    ASSERT_UI_THREAD();
    for (;;) {
        QPointer<QThread> running;
        {
            QMutexLocker lock(&m_workersLock);
            for (const QPointer<QThread>& thread : m_workers)
                if (thread && thread->isRunning()) {
                    running = thread;
                    break;
                }
        }
        if (!running)
            break;
        // Events keep flowing meanwhile: a worker may be waiting for a message box or a queued call.
        while (running && !running->wait(QDeadlineTimer(20)))
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
    }
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    if (m_bClosing)
        return event->accept();
    if (m_pWaitDialog && m_pWaitDialog->isVisible())
        return event->ignore();
    // A run waits while the question is open, as it does for its own Stop: nothing more is written
    // until the answer, and after a No it goes on where it stood.
    const auto forEachStep = [this](void (CQuenlyCommonBaseView::*hook)()) {
        if (m_pMainView)
            for (int tab = 0; tab < m_pMainView->GetTabCount(); ++tab)
                if (CQuenlyCommonBaseView* step = m_pMainView->GetStepView(tab))
                    (step->*hook)();
    };
    forEachStep(&CQuenlyCommonBaseView::HoldWork);
    if (AskBox(MSG_CLOSE_QUESTION, MB_YESNO | MB_ICONEXCLAMATION) != IDYES) {
        forEachStep(&CQuenlyCommonBaseView::ResumeWork);
        return event->ignore();
    }
    SaveCommandBars();
    m_bClosing = true;
    StopAllWork();
    if (m_pWaitDialog)
        m_pWaitDialog->hide();
    event->accept();
}

void CMainFrame::SaveCommandBars() {
    OpenProfile()->setValue(PROFILE_SECTION_COMMAND_BARS + COMMAND_BARS_KEY, saveState());
}

void CMainFrame::RestoreCommandBars() {
    const QByteArray state =
        OpenProfile()->value(PROFILE_SECTION_COMMAND_BARS + COMMAND_BARS_KEY).toByteArray();
    if (!state.isEmpty())
        restoreState(state);
}

void CMainFrame::OnStopProcess() {
    ASSERT_UI_THREAD();
    if (m_pMainView)
        m_pMainView->SendMessage(WM_STOP_PROCESS);
}

void CMainFrame::OnHelp() {
    ASSERT_UI_THREAD();
    const QString path = g_strAppFolder + HELP_FILE_NAME;
    const QFileInfo file(path);
    if (!file.isFile() || !file.isReadable()) {
        AskBox(QLatin1Char('"') + HELP_FILE_NAME + QLatin1Char('"') + MSG_HELP_MISSING_SUFFIX,
               MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (!ShellOpen(path))
        AskBox(MSG_HELP_NOT_OPENED.arg(QDir::toNativeSeparators(path)), MB_OK | MB_ICONEXCLAMATION);
}

void CMainFrame::ReadAdvancedSettingsFlag() {
    const bool listAll = ReadListAllViewsSetting();
    QMutexLocker lock(&m_readerLock);
    m_reader.m_bListAllViews = listAll;
}

void CMainFrame::OnAdvanceSettings() {
    ASSERT_UI_THREAD();
    const DialogFactory factory = AdvanceSettingsDialogFactory();
    if (QDialog* dialog = factory ? factory(this) : new CDlgAdvanceSettings(this)) {
        RunModalDialog(dialog);
        delete dialog;
    }
    // Whatever the dialog's result, the switch may have been stored.
    ReadAdvancedSettingsFlag();
}

void CMainFrame::OnAbout() {
    ASSERT_UI_THREAD();
    CAboutDlg dialog(this);
    RunModalDialog(&dialog);
}
