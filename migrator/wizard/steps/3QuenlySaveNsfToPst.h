#pragma once
// Step 3: the migration and its progress. Activating the step warns about running GroupWise
// clients, waits two seconds and starts the migration worker on a thread of its own; the page shows
// one status row per database, three progress bars and a caption, lets the user stop the run, and
// ends with the run's result.
#include "MigrationWorker.h"
#include "QuenlyCommonBaseView.h"

#include <QTimer>

#include <array>
#include <atomic>
#include <memory>

class CPercentProgressCtrl;
class QLabel;
class QThread;
class QTreeWidget;

inline const QString MSG_CLOSE_GROUPWISE =
    QStringLiteral("It is recommended to close all instances of Novell GroupWise.");
inline const QString MSG_STOP_QUESTION =
    QStringLiteral("Are you sure you want to stop the migration process ?");
inline const QString MSG_ENGINE_UNREACHABLE = QStringLiteral("Failed to communicate with GroupWise engine.");
inline const QString CAPTION_ABORTED =
    QStringLiteral("Process aborted by user, Click Next button to convert another file or click Exit button "
                   "to close the software.");
inline const QString CAPTION_COMPLETE =
    QStringLiteral("Migration Complete , Click Next button to convert another file or click Exit button to "
                   "close the software.");
inline const QString CAPTION_NOT_INSTALLED =
    QStringLiteral("Novell GroupWise is not installed or no profile exist.");
inline const QString MSG_NEXT_OR_EXIT =
    QStringLiteral("Click Next button to convert another file or click Exit button to close the software.");
inline const QString MSG_ABORTED = QStringLiteral("Process aborted by user , \r\n") + MSG_NEXT_OR_EXIT;
inline const QString MSG_NOT_INSTALLED =
    QStringLiteral("Novell GroupWise is not installed or no profile exist , \r\n") + MSG_NEXT_OR_EXIT;
// Where the run's log went, shown under the caption at the end of every run that reached a database.
inline const QString RUN_LOG_LABEL_FORMAT = QStringLiteral("Run log: %1");
inline const QString RUN_LOG_SENTENCE_FORMAT = QStringLiteral("The run log is %1.");

// The names a screen reader gives the status list and, while they show no caption, the bars.
inline const QString STATUS_LIST_ACCESSIBLE_NAME = QStringLiteral("Migration status");
inline const QString ITEM_PROGRESS_ACCESSIBLE_NAME = QStringLiteral("Item progress");
inline const QString OVERALL_PROGRESS_ACCESSIBLE_NAME = QStringLiteral("Overall progress");
inline const QString FOLDER_PROGRESS_ACCESSIBLE_NAME = QStringLiteral("Folder progress");

// The status list's columns: Group Name, File Name, Server, Status.
constexpr int STATUS_LIST_COLUMNS = 4;
// The widths of the status list's columns in rows `width` pixels wide, when its statuses need
// `statusWidth`: 100, 300, 200 and the rest while the Status column has what it needs; in narrower
// rows the File Name column gives way first, then Server, then Group Name, each down to a few letters,
// so that the status stays in sight.
std::array<int, STATUS_LIST_COLUMNS> StatusColumnWidths(int width, int statusWidth);
// The room the item delegate leaves on both sides of a cell's text in `view`.
int StatusCellMargins(const QWidget* view);

// Row colours of the status list, by the row's item data: alternate groups alternate.
inline const QColor STATUS_ROW_COLOR_1 = Qt::white;
inline const QColor STATUS_ROW_COLOR_2 = QColor(200, 200, 200);

class C3QuenlySaveNsfToPst : public CQuenlyCommonBaseView, private IMigrationProgress {
    Q_OBJECT
public:
    explicit C3QuenlySaveNsfToPst(QWidget* parent = nullptr);
    ~C3QuenlySaveNsfToPst() override;

    void OnInitialUpdate() override;
    bool OnStepActivate() override;
    void OnStepNext() override;
    void OnStepBack() override;
    void OnStepExit() override;
    void OnStepStop() override;
    void RaiseStopFlags() override;
    // While held, a running worker waits at its next check and a run still in its pause does not
    // start; the pause goes on with the time it had left.
    void HoldWork() override;
    void ResumeWork() override;

    // Asks the worker to end and waits for it; used when the page goes away.
    void StopThread();
    // True while a run's worker exists and has not ended.
    bool IsRunning() const;
    // True once a hold (HoldWork) has taken effect: the worker waits at its next check, or the run's
    // pause stands still with the time it had left.
    bool IsHeld() const;
    // The result of the last run that ended.
    MigrationResult GetLastResult() const { return m_lastResult; }
    int GetEngineStarts() const { return m_pWorker ? m_pWorker->GetEngineStarts() : 0; }

    CPercentProgressCtrl* m_folderProgress = nullptr;
    CPercentProgressCtrl* m_overallProgress = nullptr;
    CPercentProgressCtrl* m_itemProgress = nullptr;
    QLabel* m_statusCaption = nullptr;
    QTreeWidget* m_statusList = nullptr;
    QLabel* m_runLogLabel = nullptr;
    // The account of the last run that ended.
    const RunAccount& GetLastAccount() const { return m_lastAccount; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void StartWorker();
    // Stop answered Yes before the worker started: no engine is started and nothing is written; the
    // page ends the run as stopped.
    void EndRunInPause();

    // IMigrationProgress, called on the worker's thread; each passes its work on through
    // RunOnUiThread.
    void RunStarting() override;
    void ShowProgressBars() override;
    void ShowStatusList(bool show) override;
    void FillStatusList(const QList<FileGroup>& groups) override;
    void SetRowStatus(int row, const QString& status, const QString& detail) override;
    void SetCaption(const QString& text) override;
    void RunFinished(MigrationResult result, const RunAccount& account) override;
    void ShowResult(MigrationResult result, const RunAccount& account);
    // One "Pending..." row per database, rows of alternate groups on alternate colours.
    void FillRows(const QList<FileGroup>& groups);
    void SetBarsVisible(bool visible);
    // Places the status list, the caption and the run log line. While the bars show, the caption has
    // its one line above them; after a run it takes the room the bars left, as high as its sentences
    // need, with the run log line under it; the status list has the room down to the caption, and
    // gives up room when they need more. A caption of several lines is named on one line.
    void LayoutCaption();
    // Gives the status list's columns their widths (StatusColumnWidths) for the rows' width and the
    // statuses shown.
    void FitStatusColumns();
    // The status list's height when it shows all its rows under its header.
    int StatusListHeightForRows() const;

    std::unique_ptr<CMigrationWorker> m_pWorker;
    QThread* m_hThread = nullptr;
    QTimer m_startTimer;
    int m_nHolds = 0;        // HoldWork calls not yet resumed
    int m_nPauseLeftMs = -1; // the pause's time left while a hold keeps the run from starting
    MigrationResult m_lastResult = MIGRATION_RESULT_COMPLETE;
    RunAccount m_lastAccount;
};

// What a run that did not carry everything adds to its caption, box and completion dialog: what was
// not migrated and where the run log is. Empty for a whole run.
QString RunOutcomeText(const RunAccount& account);
