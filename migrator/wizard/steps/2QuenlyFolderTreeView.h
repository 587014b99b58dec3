#pragma once
// Step 2: the folders of the database chosen with Preview on the first step, the items of the clicked
// folder and the preview of the clicked item. The checked folders are what Export hands to the
// migration. The Notes work runs on two worker threads of the step (folder enumeration, item
// listing) while the main frame's wait dialog shows progress and offers Stop; the workers reach the
// step's controls only through queued calls (RunOnUiThread), and the step ends them by the reader's stop flag
// and waits for them before it goes.
#include "MigrationWorker.h"
#include "QuenlyCommonBaseView.h"
#include "StopToken.h"

#include <QLabel>
#include <QThread>

#include <atomic>

class CFolderTreeCtrl;
class CItemPreviewPane;
class CItemListWnd;
class CSplitterCtrl;

inline const QString MSG_SELECT_ONE_FOLDER = QStringLiteral("Please select at least one folder.");
inline const QString MSG_STOP_CURRENT_PROCESS =
    QStringLiteral("Are you sure you want to stop current process ?");
inline const QString MSG_ENUMERATING_FOLDERS = QStringLiteral("Please wait while enumerating folders.");
inline const QString FOLDER_STEP_CAPTION = QStringLiteral("  Click any folder to view converted emails");
inline const QColor FOLDER_STEP_FRAME_COLOR = QColor(172, 192, 205);
constexpr int VERT_SPLITTER_ID = 61191;
constexpr int HORIZ_SPLITTER_ID = 59397;
constexpr int PREVIEW_PANE_ID = 1;

// The folder whose items the item listing thread lists: written on the user-interface thread before
// that thread starts, read only by it.
extern QString g_strSelectedFolder;

class C2QuenlyFolderTreeView : public CQuenlyCommonBaseView {
    Q_OBJECT
public:
    explicit C2QuenlyFolderTreeView(QWidget* parent = nullptr);
    ~C2QuenlyFolderTreeView() override;

    void OnInitialUpdate() override;
    bool OnStepActivate() override;
    void OnStepNext() override;
    void OnStepBack() override;
    void OnStepStop() override;
    void RaiseStopFlags() override;
    qint64 HandleMessage(quint32 message, quint64 wParam = 0, qint64 lParam = 0) override;

    // WM_FOLDER_SELECTED: lists the items of the folder with that path.
    qint64 OnFolderSelected(const QString& path);
    // WM_ITEM_SELECTED: previews the item with that note ID, shown in grid row `row`.
    void OnItemSelected(quint32 noteId, int row);
    // WM_START_EXPORT: Export, while the Next button is visible.
    qint64 OnStartExportMessage();
    // Raises the reader's stop flag and waits for both workers to end.
    void StopThreads();
    // Stops the scan and the listing, whichever runs (each has its own stop on the reader).
    void StopOperations();
    // True while either worker runs or what it posted to the controls has not all been shown.
    bool IsWorking() const;

    // The gate both workers pass before every folder and every item; Stop holds them there while it
    // asks.
    CPauseGate* GetPauseGate() { return &m_pauseGate; }
    CFolderTreeCtrl* GetFolderTree() const { return m_wndFolderTree; }
    CItemListWnd* GetItemList() const { return m_wndItemList; }
    CItemPreviewPane* GetPreviewPane() const { return m_wndPreviewPane; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void EnumerateFoldersThread();
    void FillFolderTree();
    void ListItemsThread();
    // Waits for a finished or stopping worker and forgets it.
    void ForgetThread(QThread*& thread);
    void StartThread(QThread*& slot, std::function<void()> body);
    // Empties the preview pane's texts (body, From, Subject, Date) and forgets its attachments.
    void ClearPreviewPane();

    CSplitterCtrl* m_wndVertSplitter = nullptr;
    CSplitterCtrl* m_wndHorizSplitter = nullptr;
    CItemListWnd* m_wndItemList = nullptr;
    QLabel* m_wndIcon = nullptr;
    CFolderTreeCtrl* m_wndFolderTree = nullptr;
    CItemPreviewPane* m_wndPreviewPane = nullptr;
    QThread* m_hFolderThread = nullptr;
    QThread* m_hItemThread = nullptr;

    CMainFrame* m_pFrame = nullptr;
    int m_nPendingWorkers = 0;   // user-interface thread only
    bool m_bRefocusTree = false; // user-interface thread only
    CPauseGate m_pauseGate;
    StopToken m_enumerationStop; // the folder scan's, made before its worker starts
    StopToken m_listingStop;     // the item listing's, made before its worker starts
};
