#include "2QuenlyFolderTreeView.h"

#include "DlgPleaseWait.h"
#include "FolderTreeCtrl.h"
#include "ItemListWnd.h"
#include "ItemPreviewPane.h"
#include "ItemPreviewPaneAccessible.h"
#include "MainFrame.h"
#include "NotesThreadScope.h"
#include "OsMessageBox.h"
#include "SplitterCtrl.h"
#include "UiThread.h"

#include <QPainter>
#include <QResizeEvent>

#include <utility>

QString g_strSelectedFolder;

namespace {
const QString EXPORT_ICON = QStringLiteral(":/wizard/tb_export.png");
} // namespace

C2QuenlyFolderTreeView::C2QuenlyFolderTreeView(QWidget* parent) : CQuenlyCommonBaseView(parent) {
    CItemPreviewPaneAccessible::Install();
    m_wndFolderTree = new CFolderTreeCtrl(this);
    m_wndFolderTree->setGeometry(10, 10, 290, 90);
    m_wndFolderTree->SetWorkerGate(&m_pauseGate);
    m_wndItemList = new CItemListWnd(this);
    m_wndItemList->setGeometry(10, 10, 140, 40);
    m_wndItemList->SetWorkerGate(&m_pauseGate);
    m_wndIcon = new QLabel(this);
    m_wndIcon->setPixmap(QIcon(EXPORT_ICON).pixmap(32, 32));
    // The picture stands for the caption painted beside it.
    m_wndIcon->setAccessibleName(FOLDER_STEP_CAPTION.trimmed());
    m_wndPreviewPane = new CItemPreviewPane(this);
    m_wndPreviewPane->setProperty("controlId", PREVIEW_PANE_ID);
    m_wndPreviewPane->setGeometry(10, 10, 90, 90);

    m_wndHorizSplitter = new CSplitterCtrl;
    m_wndHorizSplitter->Create(SPLITTER_HORIZONTAL, this, m_wndItemList, m_wndPreviewPane, HORIZ_SPLITTER_ID,
                               QRect(0, 0, 2000, 2000), 10, 10);
    m_wndVertSplitter = new CSplitterCtrl;
    m_wndVertSplitter->Create(SPLITTER_VERTICAL, this, m_wndFolderTree, m_wndHorizSplitter, VERT_SPLITTER_ID,
                              QRect(0, 0, 2000, 2000), 10, 10);
    SetTabOrder({m_wndFolderTree, m_wndItemList->GetGrid(), m_wndPreviewPane, m_pBackButton, m_pNextButton});
}

C2QuenlyFolderTreeView::~C2QuenlyFolderTreeView() {
    StopThreads();
    // The reader must not keep a tree that is going away.
    if (m_pFrame) {
        IFolderTreeCtrl* tree = m_wndFolderTree;
        m_pFrame->WithReader([tree](CLotusNotesReader& reader, CFolderMapper&) {
            if (reader.m_pFolderTree == tree)
                reader.m_pFolderTree = nullptr;
        });
    }
}

void C2QuenlyFolderTreeView::OnInitialUpdate() {
    CQuenlyCommonBaseView::OnInitialUpdate();
    SetCurrentStep(TAB_SELECT_FOLDERS);
    HideExitButton();
    m_pNextButton->setText(QStringLiteral("Export"));
}

qint64 C2QuenlyFolderTreeView::HandleMessage(quint32 message, quint64 wParam, qint64 lParam) {
    switch (message) {
    case WM_FOLDER_SELECTED:
        // The path travels as a string object, whatever its length.
        return wParam ? OnFolderSelected(*reinterpret_cast<const QString*>(quintptr(wParam))) : 0;
    case WM_ITEM_SELECTED:
        OnItemSelected(quint32(wParam), int(lParam));
        return 0;
    case WM_STOP_PROCESS:
        OnStepStop();
        return 1;
    case WM_START_EXPORT:
        return OnStartExportMessage();
    default:
        return CQuenlyCommonBaseView::HandleMessage(message, wParam, lParam);
    }
}

// --- Workers ---------------------------------------------------------------------------------------

void C2QuenlyFolderTreeView::ForgetThread(QThread*& thread) {
    if (!thread)
        return;
    thread->wait();
    delete thread;
    thread = nullptr;
}

void C2QuenlyFolderTreeView::StartThread(QThread*& slot, std::function<void()> body) {
    ForgetThread(slot);
    ++m_nPendingWorkers;
    slot = QThread::create([this, body = std::move(body)] {
        body();
        // Runs after every call the worker queued.
        RunOnUiThread(this, [this] { --m_nPendingWorkers; });
    });
    if (m_pFrame)
        m_pFrame->RegisterWorker(slot);
    slot->start();
}

bool C2QuenlyFolderTreeView::IsWorking() const {
    ASSERT_UI_THREAD();
    return m_nPendingWorkers > 0 || (m_hFolderThread && m_hFolderThread->isRunning()) ||
           (m_hItemThread && m_hItemThread->isRunning());
}

void C2QuenlyFolderTreeView::RaiseStopFlags() {
    StopOperations();
    m_pauseGate.Resume();
}

void C2QuenlyFolderTreeView::StopOperations() {
    // Set on this thread before each worker starts; the tokens themselves may be stopped from here.
    for (const StopToken& stop : {m_enumerationStop, m_listingStop})
        if (stop)
            stop->Stop();
}

void C2QuenlyFolderTreeView::StopThreads() {
    ASSERT_UI_THREAD();
    if (!m_hFolderThread && !m_hItemThread)
        return;
    RaiseStopFlags();
    // The reader tests its stop flag before every folder and every item, and the workers never wait
    // for this thread, so both end promptly; neither is ever cut off in the middle of Notes work.
    ForgetThread(m_hFolderThread);
    ForgetThread(m_hItemThread);
}

bool C2QuenlyFolderTreeView::OnStepActivate() {
    ASSERT_UI_THREAD();
    CMainFrame* frame = GetMainFrame();
    if (!frame)
        return false;
    // A scan or a listing of an earlier activation reads the frame and its stop while it runs: it
    // ends before either is replaced.
    ForgetThread(m_hFolderThread);
    ForgetThread(m_hItemThread);
    m_pFrame = frame;
    m_wndFolderTree->SetImageList(&frame->m_imageList);
    m_wndItemList->SetImageList(&frame->m_imageList);

    m_wndFolderTree->DeleteAllItems();
    m_wndItemList->Reset();
    ClearPreviewPane();
    m_wndPreviewPane->ShowStatus(PREVIEW_STATUS_ENUMERATING);

    frame->m_nWizardStep = STEP_SELECT_FOLDERS;
    frame->UpdateCommandUI();
    // The scan's own stop, made before the worker starts, so a Stop pressed once the wait dialog
    // shows is never lost and a stop of some earlier work never empties this database's tree.
    m_enumerationStop = frame->NewReaderStop();
    StartThread(m_hFolderThread, [this] { EnumerateFoldersThread(); });
    m_pNextButton->setIcon(QIcon(EXPORT_ICON));
    return true;
}

void C2QuenlyFolderTreeView::EnumerateFoldersThread() {
    RunOnUiThread(this, [this] { m_wndItemList->setEnabled(false); });
    {
        NotesThreadScope notes;
        FillFolderTree();
        m_wndPreviewPane->ShowStatus(PREVIEW_STATUS_SELECT_ITEM);
    }
    RunOnUiThread(this, [this] {
        m_wndItemList->setEnabled(true);
        m_wndPreviewPane->update();
        m_wndItemList->update();
        m_wndHorizSplitter->update();
        m_wndVertSplitter->update();
    });
}

void C2QuenlyFolderTreeView::FillFolderTree() {
    CMainFrame* frame = m_pFrame;
    RunOnUiThread(this, [this] {
        HideBackButton();
        HideNextButton();
        HideStopButton();
    });
    frame->ShowWaitDialog(MSG_ENUMERATING_FOLDERS);
    RunOnUiThread(this, [this] { m_wndFolderTree->setEnabled(false); });
    m_wndFolderTree->DeleteAllItems();

    IFolderTreeCtrl* tree = m_wndFolderTree;
    frame->WithReader([tree](CLotusNotesReader& reader, CFolderMapper&) { reader.m_pFolderTree = tree; });
    QStringList folders;
    if (!frame->EnumerateFolders(&folders, false, m_enumerationStop)) {
        const QString error = frame->GetReaderErrorText();
        if (!error.isEmpty())
            RunOnUiThread(this, [error] { OsMessageBox(error); });
    }

    RunOnUiThread(this, [this] {
        if (QTreeWidgetItem* root = m_wndFolderTree->GetRootItem())
            root->setExpanded(true);
        ShowNextButton();
        ShowBackButton();
        HideStopButton();
        update();
    });
    frame->HideWaitDialog();
    RunOnUiThread(this, [this] {
        m_wndFolderTree->setEnabled(true);
        // The keyboard goes on in the tree that has just been filled.
        if (isVisible())
            m_wndFolderTree->setFocus(Qt::OtherFocusReason);
    });
}

qint64 C2QuenlyFolderTreeView::OnFolderSelected(const QString& path) {
    ASSERT_UI_THREAD();
    CMainFrame* frame = m_pFrame ? m_pFrame : GetMainFrame();
    if (!frame)
        return 1;
    // The last listing reads its stop while it runs: it ends before the stop is replaced. A scan
    // reads the frame, which is set here only when no worker has been started yet.
    ForgetThread(m_hItemThread);
    if (!m_pFrame)
        m_pFrame = frame;
    m_listingStop = frame->NewReaderStop();
    g_strSelectedFolder = path;

    // A folder chosen in the tree (by a click or Enter) leaves the keyboard in the tree once its
    // items are listed; the tree is disabled meanwhile.
    m_bRefocusTree = m_wndFolderTree->hasFocus();
    HideBackButton();
    HideNextButton();
    HideStopButton();
    m_wndFolderTree->setEnabled(false);
    ClearPreviewPane();
    m_wndPreviewPane->ShowStatus(PREVIEW_STATUS_FILLING_LIST);
    m_wndItemList->Reset();
    StartThread(m_hItemThread, [this] { ListItemsThread(); });
    return 1;
}

void C2QuenlyFolderTreeView::ListItemsThread() {
    CMainFrame* frame = m_pFrame;
    const QString folder = g_strSelectedFolder;
    RunOnUiThread(this, [this] {
        m_wndItemList->setEnabled(false);
        ClearPreviewPane();
        m_wndPreviewPane->update();
    });
    frame->ShowWaitDialog(QString());
    QString shortfall;
    {
        NotesThreadScope notes;
        frame->ListFolderItems(m_wndItemList, folder, m_listingStop);
        // Why the list is not whole, when a read failed (a stop is no failure and leaves it empty).
        shortfall = frame->GetReaderErrorText();
        const bool hasItems = m_wndItemList->GetItemCount() > 0;
        RunOnUiThread(this, [this, hasItems] {
            ClearPreviewPane();
            m_wndPreviewPane->ShowStatus(hasItems ? PREVIEW_STATUS_SELECT_ITEM : PREVIEW_STATUS_NO_ITEM);
            m_wndPreviewPane->update();
        });
        RunOnUiThread(this, [this] {
            m_wndFolderTree->setEnabled(true);
            m_wndItemList->setEnabled(true);
            if (std::exchange(m_bRefocusTree, false) && isVisible())
                m_wndFolderTree->setFocus(Qt::OtherFocusReason);
            m_wndFolderTree->update();
            m_wndItemList->update();
            m_wndHorizSplitter->update();
            m_wndVertSplitter->update();
        });
    }
    RunOnUiThread(this, [this] {
        ShowBackButton();
        ShowNextButton();
        HideStopButton();
    });
    frame->HideWaitDialog();
    if (!shortfall.isEmpty())
        RunOnUiThread(this, [shortfall] { OsMessageBox(shortfall); });
}

// --- Preview ---------------------------------------------------------------------------------------

void C2QuenlyFolderTreeView::ClearPreviewPane() {
    m_wndPreviewPane->SetBodyText(QString());
    m_wndPreviewPane->SetFrom(QString());
    m_wndPreviewPane->SetSubject(QString());
    m_wndPreviewPane->SetDate(QString());
    m_wndPreviewPane->SetAttachments(QString());
}

void C2QuenlyFolderTreeView::OnItemSelected(quint32 noteId, int row) {
    ASSERT_UI_THREAD();
    CMainFrame* frame = m_pFrame ? m_pFrame : GetMainFrame();
    if (!frame)
        return;
    ClearPreviewPane();
    m_wndPreviewPane->ShowStatus(PREVIEW_STATUS_GENERATING);

    PreviewKind kind = PREVIEW_KIND_NONE;
    QStringList names, sizes;
    QString text;
    QString failure;
    // Whatever an item holds, a preview that fails says so in the pane, with the reader's reason, and
    // never takes the program down.
    try {
        text = frame->GetItemPreview(noteId, &kind, &names, &sizes);
        if (kind == PREVIEW_KIND_NONE)
            failure = frame->GetReaderErrorText();
    } catch (...) {
        kind = PREVIEW_KIND_NONE;
    }
    ClearPreviewPane();
    m_wndPreviewPane->m_kind = kind;
    m_wndPreviewPane->update();
    switch (kind) {
    case PREVIEW_KIND_MAIL:
    case PREVIEW_KIND_CALENDAR:
    case PREVIEW_KIND_TASK:
    case PREVIEW_KIND_JOURNAL:
        m_wndPreviewPane->SetBodyText(text);
        m_wndPreviewPane->SetFrom(m_wndItemList->GetItemText(row, 0));
        m_wndPreviewPane->SetSubject(m_wndItemList->GetItemText(row, 1));
        m_wndPreviewPane->SetDate(m_wndItemList->GetItemText(row, 2));
        m_wndPreviewPane->SetAttachments(m_wndItemList->GetItemText(row, 4));
        break;
    case PREVIEW_KIND_CONTACT:
        m_wndPreviewPane->SetAttachments(m_wndItemList->GetItemText(row, 4));
        break;
    default:
        m_wndPreviewPane->ShowPreviewFailure(failure); // no texts in the header
        return;
    }
    m_wndPreviewPane->ShowItem(text, &names, &sizes);
    m_wndPreviewPane->update();
}

// --- Buttons ---------------------------------------------------------------------------------------

void C2QuenlyFolderTreeView::OnStepNext() {
    CMainFrame* frame = m_pFrame ? m_pFrame : GetMainFrame();
    if (!frame)
        return;
    QStringList folders;
    m_wndFolderTree->GetCheckedFolders(&folders);
    if (folders.isEmpty()) {
        OsMessageBox(MSG_SELECT_ONE_FOLDER);
        return;
    }
    if (!frame->RunOptionsSheet(MIGRATION_MODE_CHOSEN_FOLDERS, folders))
        return;
    frame->GoToNextStep(TAB_SELECT_FOLDERS);
}

qint64 C2QuenlyFolderTreeView::OnStartExportMessage() {
    if (!m_pNextButton->isHidden())
        OnStepNext();
    return 1;
}

void C2QuenlyFolderTreeView::OnStepBack() {
    if (CMainFrame* frame = m_pFrame ? m_pFrame : GetMainFrame())
        frame->GoToPreviousStep(TAB_SELECT_FOLDERS);
}

void C2QuenlyFolderTreeView::OnStepStop() {
    ASSERT_UI_THREAD();
    CMainFrame* frame = m_pFrame ? m_pFrame : GetMainFrame();
    if (!frame)
        return;
    // The workers wait at their next folder or item while the question is open.
    m_pauseGate.Pause();
    if (OsMessageBox(MSG_STOP_CURRENT_PROCESS, APP_TITLE, MB_YESNO | MB_ICONEXCLAMATION) == IDYES)
        StopOperations();
    m_pauseGate.Resume();
}

// --- Layout and painting ---------------------------------------------------------------------------

void C2QuenlyFolderTreeView::resizeEvent(QResizeEvent* event) {
    CQuenlyCommonBaseView::resizeEvent(event);
    const int w = width();
    const int h = height();
    m_pNextButton->setGeometry(w - 125, h - 45, 118, 23);
    m_pBackButton->setGeometry(w - 250, h - 45, 118, 23);
    m_wndVertSplitter->setGeometry(203, 53, qMax(0, w - 206), qMax(0, h - 116));
    m_wndIcon->setGeometry(250, 5, 32, 32);
}

void C2QuenlyFolderTreeView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    DrawBase(p);
    QFont bold = font();
    bold.setBold(true);
    p.setFont(bold);
    p.setPen(Qt::black);
    p.drawText(QRect(286, 20, qMax(0, width() - 286), 30), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
               FOLDER_STEP_CAPTION);
    // Shows as a frame around the splitters.
    p.fillRect(QRect(QPoint(200, 50), QPoint(width() - 1, height() - 61)), FOLDER_STEP_FRAME_COLOR);
}
