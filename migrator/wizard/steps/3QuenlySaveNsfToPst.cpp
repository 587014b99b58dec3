#include "3QuenlySaveNsfToPst.h"

#include "DialogSupport.h"
#include "MainFrame.h"
#include "MigrationCompleteDlg.h"
#include "OsMessageBox.h"
#include "PercentProgressCtrl.h"
#include "UiThread.h"
#include "WizardSeams.h"

#include <QHeaderView>
#include <QLabel>
#include <QResizeEvent>
#include <QStyle>
#include <QThread>
#include <QTreeWidget>

namespace {
enum StatusColumn { STATUS_COLUMN_GROUP = 0, STATUS_COLUMN_FILE, STATUS_COLUMN_SERVER, STATUS_COLUMN_STATUS };
constexpr int ROW_COLOR_ROLE = Qt::UserRole;
constexpr int STATUS_COLUMN_WIDTHS[STATUS_LIST_COLUMNS] = {100, 300, 200, 200};
// What a column that gives way keeps: a few letters about the ellipsis.
constexpr int STATUS_COLUMN_MIN_WIDTH = 48;

} // namespace

std::array<int, STATUS_LIST_COLUMNS> StatusColumnWidths(int width, int statusWidth) {
    std::array<int, STATUS_LIST_COLUMNS> widths;
    std::copy(std::begin(STATUS_COLUMN_WIDTHS), std::end(STATUS_COLUMN_WIDTHS), widths.begin());
    const int others =
        widths[STATUS_COLUMN_GROUP] + widths[STATUS_COLUMN_FILE] + widths[STATUS_COLUMN_SERVER];
    if (width >= others + statusWidth)
        return widths; // the Status column stretches to the end of the rows
    // The status whole where the others can give way; else as much of it as leaves them a few letters.
    widths[STATUS_COLUMN_STATUS] =
        qMax(STATUS_COLUMN_MIN_WIDTH, qMin(statusWidth, width - 3 * STATUS_COLUMN_MIN_WIDTH));
    // The others keep their few letters; what is left goes to Group Name, then Server, then File
    // Name, each up to its own width, so the file name (shown with its middle left out) gives way first.
    int left = width - widths[STATUS_COLUMN_STATUS] - 3 * STATUS_COLUMN_MIN_WIDTH;
    for (int column : {STATUS_COLUMN_GROUP, STATUS_COLUMN_SERVER, STATUS_COLUMN_FILE}) {
        const int more = qBound(0, left, STATUS_COLUMN_WIDTHS[column] - STATUS_COLUMN_MIN_WIDTH);
        widths[size_t(column)] = STATUS_COLUMN_MIN_WIDTH + more;
        left -= more;
    }
    return widths;
}

int StatusCellMargins(const QWidget* view) {
    return 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
}

C3QuenlySaveNsfToPst::C3QuenlySaveNsfToPst(QWidget* parent) : CQuenlyCommonBaseView(parent) {
    auto makeBar = [this](const char* name, int id) {
        auto* bar = new CPercentProgressCtrl(this);
        bar->setObjectName(QString::fromLatin1(name));
        bar->setProperty("controlId", id);
        bar->SetWindowText(QString());
        return bar;
    };
    m_folderProgress = makeBar("FolderProgress", 59394);
    m_overallProgress = makeBar("OverallProgress", 59395);
    m_itemProgress = makeBar("ItemProgress", 59395);
    // What a screen reader calls a bar while it shows no caption.
    m_folderProgress->setAccessibleName(FOLDER_PROGRESS_ACCESSIBLE_NAME);
    m_overallProgress->setAccessibleName(OVERALL_PROGRESS_ACCESSIBLE_NAME);
    m_itemProgress->setAccessibleName(ITEM_PROGRESS_ACCESSIBLE_NAME);

    m_statusCaption = new QLabel(this);
    m_statusCaption->setObjectName(QStringLiteral("StatusCaption"));
    m_statusCaption->setTextFormat(Qt::PlainText);
    m_statusCaption->setAlignment(Qt::AlignCenter);
    m_statusCaption->setAutoFillBackground(true);
    QPalette captionColours = m_statusCaption->palette();
    captionColours.setColor(QPalette::Window, QColor(255, 254, 239));
    captionColours.setColor(QPalette::WindowText, Qt::red);
    m_statusCaption->setPalette(captionColours);

    m_statusList = new QTreeWidget(this);
    m_statusList->setObjectName(QStringLiteral("StatusList"));
    m_statusList->setProperty("controlId", 1);
    m_statusList->setColumnCount(STATUS_LIST_COLUMNS);
    m_statusList->setHeaderLabels({QStringLiteral("Group Name"), QStringLiteral("File Name"),
                                   QStringLiteral("Server"), QStringLiteral("Status")});
    for (int column = 0; column < STATUS_LIST_COLUMNS; ++column)
        m_statusList->setColumnWidth(column, STATUS_COLUMN_WIDTHS[column]);
    // A path too long for its cell keeps its beginning and its file name.
    m_statusList->setTextElideMode(Qt::ElideMiddle);
    m_statusList->setRootIsDecorated(false);
    m_statusList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_statusList->setFrameShape(QFrame::Box);
    m_statusList->setAccessibleName(STATUS_LIST_ACCESSIBLE_NAME);
    SetTabOrder({m_statusList, m_pStopButton, m_pBackButton, m_pNextButton, m_pExitButton});

    m_runLogLabel = new QLabel(this);
    m_runLogLabel->setObjectName(QStringLiteral("RunLogLabel"));
    m_runLogLabel->setTextFormat(Qt::PlainText);
    m_runLogLabel->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_runLogLabel->setWordWrap(true);
    m_runLogLabel->hide();

    // The columns follow the rows' width (the list's, and the vertical scroll bar's coming and going)
    // and the statuses they show.
    m_statusList->viewport()->installEventFilter(this);
    QAbstractItemModel* rows = m_statusList->model();
    connect(rows, &QAbstractItemModel::dataChanged, this, &C3QuenlySaveNsfToPst::FitStatusColumns);
    connect(rows, &QAbstractItemModel::rowsInserted, this, &C3QuenlySaveNsfToPst::FitStatusColumns);
    connect(rows, &QAbstractItemModel::modelReset, this, &C3QuenlySaveNsfToPst::FitStatusColumns);

    m_startTimer.setSingleShot(true);
    connect(&m_startTimer, &QTimer::timeout, this, &C3QuenlySaveNsfToPst::StartWorker);
}

C3QuenlySaveNsfToPst::~C3QuenlySaveNsfToPst() {
    StopThread();
    // The list empties its rows as it goes, after this page's own part is gone.
    disconnect(m_statusList->model(), nullptr, this, nullptr);
    m_statusList->viewport()->removeEventFilter(this);
}

void C3QuenlySaveNsfToPst::OnInitialUpdate() {
    CQuenlyCommonBaseView::OnInitialUpdate();
    SetCurrentStep(TAB_MIGRATE);
}

void C3QuenlySaveNsfToPst::resizeEvent(QResizeEvent* event) {
    CQuenlyCommonBaseView::resizeEvent(event);
    const int w = width();
    const int h = height();
    m_pExitButton->setGeometry(w - 125, h - 45, 118, 23);
    m_pNextButton->setGeometry(w - 250, h - 45, 118, 23);
    m_pBackButton->setGeometry(w - 375, h - 45, 118, 23);
    const int m = h / 2;
    const int x = 250;
    const int barWidth = w - 300;
    m_itemProgress->setGeometry(x, m - 20, barWidth, 20);
    m_overallProgress->setGeometry(x, m + 20, barWidth, 20);
    m_folderProgress->setGeometry(x, m + 60, barWidth, 20);
    LayoutCaption();
}

bool C3QuenlySaveNsfToPst::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_statusList->viewport() && event->type() == QEvent::Resize)
        FitStatusColumns();
    return CQuenlyCommonBaseView::eventFilter(watched, event);
}

void C3QuenlySaveNsfToPst::FitStatusColumns() {
    // Wide enough for each status a row shows or will show while the run goes on, so the columns
    // do not move with every row's change; a run's end may bring a longer one.
    QStringList statuses{m_statusList->headerItem()->text(STATUS_COLUMN_STATUS), STATUS_PENDING,
                         STATUS_PROCESSING, STATUS_SAVE_DONE, STATUS_SAVE_FAILED};
    for (int row = 0; row < m_statusList->topLevelItemCount(); ++row)
        statuses << m_statusList->topLevelItem(row)->text(STATUS_COLUMN_STATUS);
    const QFontMetrics metrics = m_statusList->fontMetrics();
    int statusWidth = m_statusList->header()->sectionSizeHint(STATUS_COLUMN_STATUS);
    for (const QString& status : statuses)
        statusWidth = qMax(statusWidth, metrics.horizontalAdvance(status) + StatusCellMargins(m_statusList));
    const auto widths = StatusColumnWidths(m_statusList->viewport()->width(), statusWidth);
    for (int column = 0; column < STATUS_LIST_COLUMNS; ++column)
        if (m_statusList->columnWidth(column) != widths[size_t(column)])
            m_statusList->setColumnWidth(column, widths[size_t(column)]);
}

int C3QuenlySaveNsfToPst::StatusListHeightForRows() const {
    const int rows = m_statusList->topLevelItemCount();
    const int rowHeight = rows > 0 ? qMax(0, m_statusList->sizeHintForRow(0)) : 0;
    return 2 * m_statusList->frameWidth() + m_statusList->header()->sizeHint().height() + rows * rowHeight;
}

void C3QuenlySaveNsfToPst::LayoutCaption() {
    const int w = width();
    const int h = height();
    const int m = h / 2;
    const int x = 250;
    const int width = qMax(0, w - 300);
    int listHeight = m - 120;
    QRect caption(QPoint(x, m - 80), QPoint(w - 50, m - 40));
    if (!m_itemProgress->isVisibleTo(this)) {
        // The caption stays in its place, or goes down below the status list's rows while there is
        // room for it and the run log line above the buttons, or goes up into the list as far as
        // the list keeps a row or two. The list has the room down to the caption.
        const int bottom = h - 53;
        const int gap = 6;
        const int captionHeight = qMax(caption.height(), m_statusCaption->heightForWidth(caption.width()));
        const int logHeight =
            m_runLogLabel->text().isEmpty() ? 0 : qMax(20, m_runLogLabel->heightForWidth(width)) + gap;
        const int highest = 20 + qMin(listHeight, 60) + gap;
        const int belowRows = m_statusList->isVisibleTo(this) ? 20 + StatusListHeightForRows() + gap : 0;
        const int lowest = bottom - captionHeight - logHeight;
        const int top = qMax(highest, qMin(lowest, qMax(caption.top(), belowRows)));
        caption = QRect(caption.left(), top, caption.width(), captionHeight);
        listHeight = top - gap - 20;
        m_runLogLabel->setGeometry(x, caption.bottom() + 1 + gap, width, logHeight - gap);
    } else {
        m_runLogLabel->setGeometry(x, m - 30, width, 20);
    }
    m_statusList->setGeometry(x, 20, width, qMax(0, listHeight));
    m_statusCaption->setGeometry(caption);
    // The caption's sentences stand on lines of their own on the page; a screen reader gets them on
    // one line (its own text, while that is one).
    const QString captionText = m_statusCaption->text();
    m_statusCaption->setAccessibleName(captionText.contains(QLatin1Char('\n')) ? OneLineName(captionText)
                                                                               : QString());
}

void C3QuenlySaveNsfToPst::SetBarsVisible(bool visible) {
    ASSERT_UI_THREAD();
    m_folderProgress->setVisible(visible);
    m_overallProgress->setVisible(visible);
    m_itemProgress->setVisible(visible);
    LayoutCaption();
}

bool C3QuenlySaveNsfToPst::OnStepActivate() {
    ASSERT_UI_THREAD();
    SetBarsVisible(false);
    for (CPercentProgressCtrl* bar : {m_folderProgress, m_overallProgress, m_itemProgress})
        bar->SetWindowText(QString());
    ShowStopButton();
    m_pStopButton->setEnabled(true);
    HideNextButton();
    HideBackButton();
    HideExitButton();
    m_statusList->hide();
    m_statusCaption->hide();
    // Nothing of the last run's end stays: not its sentences as the caption's tooltip and
    // description, nor its run log.
    m_statusCaption->setToolTip(QString());
    m_statusCaption->setWordWrap(false);
    m_runLogLabel->hide();
    m_runLogLabel->clear();

    CMainFrame* frame = GetMainFrame();
    if (!frame)
        return true;
    frame->m_nWizardStep = STEP_MIGRATE;

    // A run that is still ending (its last calls queued) is let finish before a new one is set up.
    if (m_hThread)
        m_hThread->wait();

    // The request the options sheet made, as a copy: nothing the run reads changes under it.
    const MigrationRequest setup = frame->GetRunRequest();

    // Other Notes work (a folder listing, a Domino dialog's listing) is stopped and ends in the pause;
    // the run's own stop, made with its worker below, is not among it.
    frame->StopReaderWork();
    IMigrationProgress* progress = this;
    m_pWorker = std::make_unique<CMigrationWorker>(frame, progress, m_folderProgress, m_overallProgress,
                                                   m_itemProgress);
    m_pWorker->SetRun(setup);

    OsMessageBox(MSG_CLOSE_GROUPWISE);
    // The page shows the run from the start: its bars at 0, the first caption and a pending row for
    // each database, while the pause lets other Notes work end.
    m_statusCaption->setText(CAPTION_INITIALIZING);
    m_statusCaption->show();
    for (CPercentProgressCtrl* bar : {m_folderProgress, m_overallProgress, m_itemProgress})
        bar->SetPos(0);
    SetBarsVisible(true);
    FillRows(RunRows(setup));
    m_statusList->show();

    // Stop is offered from the start: pressed in the pause, it ends the run before any engine starts.
    m_nHolds = 0;
    m_nPauseLeftMs = -1;
    m_startTimer.start(MigrationStartPause());
    return true;
}

void C3QuenlySaveNsfToPst::StartWorker() {
    ASSERT_UI_THREAD();
    CMainFrame* frame = GetMainFrame();
    if (!frame || !m_pWorker)
        return;
    // The reader is the run's alone from here: other Notes work (a folder listing, a Domino dialog's
    // listing) has ended, told to by the stop flag raised for the pause.
    frame->WaitForWorkers();
    CMigrationWorker* worker = m_pWorker.get();
    delete m_hThread;
    m_hThread = QThread::create([worker] { worker->MigrationThread(); });
    m_hThread->setObjectName(QStringLiteral("MigrationThread"));
    frame->RegisterWorker(m_hThread);
    m_hThread->start();
}

bool C3QuenlySaveNsfToPst::IsRunning() const {
    ASSERT_UI_THREAD();
    // A run held in its pause by a question is running too.
    return m_startTimer.isActive() || m_nPauseLeftMs >= 0 || (m_hThread && !m_hThread->isFinished());
}

bool C3QuenlySaveNsfToPst::IsHeld() const {
    ASSERT_UI_THREAD();
    if (m_nHolds == 0)
        return false;
    if (m_nPauseLeftMs >= 0)
        return !m_startTimer.isActive();
    return m_pWorker && m_pWorker->m_pauseGate.IsHolding();
}

void C3QuenlySaveNsfToPst::OnStepStop() {
    ASSERT_UI_THREAD();
    if (!m_pWorker || !IsRunning())
        return;
    // The worker waits at its next check, and a run in its pause does not start, while the question is
    // open.
    HoldWork();
    const int answer = OsMessageBox(MSG_STOP_QUESTION, QString(), MB_YESNO);
    bool endedInPause = false;
    if (answer == IDYES) {
        m_pStopButton->setEnabled(false);
        m_pWorker->Abort();
        // The worker never started: the pause ends here, with the run.
        endedInPause = m_nPauseLeftMs >= 0;
        m_nPauseLeftMs = -1;
    }
    ResumeWork();
    if (endedInPause)
        EndRunInPause();
}

void C3QuenlySaveNsfToPst::HoldWork() {
    ASSERT_UI_THREAD();
    if (m_nHolds++ > 0)
        return;
    if (m_startTimer.isActive()) {
        m_nPauseLeftMs = qMax(0, m_startTimer.remainingTime());
        m_startTimer.stop();
    }
    if (m_pWorker)
        m_pWorker->m_pauseGate.Pause();
}

void C3QuenlySaveNsfToPst::ResumeWork() {
    ASSERT_UI_THREAD();
    if (m_nHolds == 0 || --m_nHolds > 0)
        return;
    if (m_pWorker)
        m_pWorker->m_pauseGate.Resume();
    if (m_nPauseLeftMs >= 0)
        m_startTimer.start(m_nPauseLeftMs);
    m_nPauseLeftMs = -1;
}

void C3QuenlySaveNsfToPst::EndRunInPause() {
    ASSERT_UI_THREAD();
    // No row stays pending after a run: none of them was reached.
    for (int row = 0; row < m_statusList->topLevelItemCount(); ++row)
        m_statusList->topLevelItem(row)->setText(STATUS_COLUMN_STATUS,
                                                 STATUS_STOPPED_PREFIX + STATUS_NOT_REACHED);
    RunAccount account;
    account.started = account.ended = QDateTime::currentDateTime();
    ShowResult(MIGRATION_RESULT_ABORTED, account);
}

void C3QuenlySaveNsfToPst::RaiseStopFlags() {
    // A window closed during the pause before a run starts no run.
    m_startTimer.stop();
    m_nPauseLeftMs = -1;
    if (m_pWorker) {
        m_pWorker->Abort();
        m_pWorker->m_pauseGate.Resume();
    }
}

void C3QuenlySaveNsfToPst::StopThread() {
    m_startTimer.stop();
    m_nPauseLeftMs = -1;
    if (m_pWorker) {
        m_pWorker->Abort();
        m_pWorker->m_pauseGate.Resume();
    }
    // The worker is asked to stop and waited for; it is never terminated. A send to an engine that
    // is closed fails at once, so the wait ends.
    if (m_hThread) {
        m_hThread->wait();
        delete m_hThread;
        m_hThread = nullptr;
    }
}

void C3QuenlySaveNsfToPst::OnStepNext() {
    CMainFrame* frame = GetMainFrame();
    if (!frame)
        return;
    frame->m_bRestart = true;
    frame->GoToNextStep(-1);
}

void C3QuenlySaveNsfToPst::OnStepBack() {
    CMainFrame* frame = GetMainFrame();
    if (!frame)
        return;
    if (frame->GetRunRequest().mode == MIGRATION_MODE_ALL_FILES)
        frame->GoToNextStep(-1);
    else
        frame->GoToPreviousStep(TAB_MIGRATE);
}

void C3QuenlySaveNsfToPst::OnStepExit() {
    if (CMainFrame* frame = GetMainFrame())
        frame->close();
}

void C3QuenlySaveNsfToPst::RunStarting() {
    // The bars stay as the activation showed them: hiding them until the worker shows them again
    // would only blank the page for a moment.
    RunOnUiThread(this, [this] {
        HideNextButton();
        HideBackButton();
        HideExitButton();
        ShowStopButton();
        m_folderProgress->SetPos(0);
        m_overallProgress->SetPos(0);
        m_statusCaption->setText(CAPTION_INITIALIZING);
    });
}

void C3QuenlySaveNsfToPst::ShowProgressBars() {
    RunOnUiThread(this, [this] { SetBarsVisible(true); });
}

void C3QuenlySaveNsfToPst::ShowStatusList(bool show) {
    RunOnUiThread(this, [this, show] { m_statusList->setVisible(show); });
}

void C3QuenlySaveNsfToPst::FillStatusList(const QList<FileGroup>& groups) {
    RunOnUiThread(this, [this, groups] { FillRows(groups); });
}

void C3QuenlySaveNsfToPst::FillRows(const QList<FileGroup>& groups) {
    ASSERT_UI_THREAD();
    m_statusList->clear();
    int colour = 1;
    for (const FileGroup& group : groups) {
        for (int i = 0; i < group.FileCount(); ++i) {
            auto* row = new QTreeWidgetItem(m_statusList);
            row->setText(STATUS_COLUMN_GROUP, group.GroupName);
            row->setText(STATUS_COLUMN_FILE, group.Files[i]);
            row->setText(STATUS_COLUMN_SERVER, i < group.Servers.size() ? group.Servers[i] : QString());
            row->setText(STATUS_COLUMN_STATUS, STATUS_PENDING);
            row->setData(STATUS_COLUMN_GROUP, ROW_COLOR_ROLE, colour);
            for (int column = 0; column < STATUS_LIST_COLUMNS; ++column)
                row->setBackground(column, colour == 1 ? STATUS_ROW_COLOR_1 : STATUS_ROW_COLOR_2);
        }
        colour = colour == 1 ? 2 : 1;
    }
    // After a run the list's height follows its rows.
    LayoutCaption();
}

void C3QuenlySaveNsfToPst::SetRowStatus(int row, const QString& status, const QString& detail) {
    RunOnUiThread(this, [this, row, status, detail] {
        QTreeWidgetItem* item = m_statusList->topLevelItem(row);
        if (!item)
            return;
        item->setText(STATUS_COLUMN_STATUS, status);
        // What the database missed, for the pointer and for a screen reader.
        for (int column = 0; column < m_statusList->columnCount(); ++column) {
            item->setToolTip(column, detail);
            item->setData(column, Qt::AccessibleDescriptionRole, detail);
        }
    });
}

void C3QuenlySaveNsfToPst::SetCaption(const QString& text) {
    RunOnUiThread(this, [this, text] { m_statusCaption->setText(text); });
}

void C3QuenlySaveNsfToPst::RunFinished(MigrationResult result, const RunAccount& account) {
    RunOnUiThread(this, [this, result, account] { ShowResult(result, account); });
}

QString RunOutcomeText(const RunAccount& account) {
    QStringList parts;
    if (!account.IsWhole())
        parts << RunShortfallText(account);
    // A log that could not be written where it belongs is said even after a whole run.
    if (!account.logError.isEmpty())
        parts << account.logError;
    else if (!parts.isEmpty() && !account.logPath.isEmpty())
        parts << RUN_LOG_SENTENCE_FORMAT.arg(account.logPath);
    return parts.join(QLatin1Char(' '));
}

void C3QuenlySaveNsfToPst::ShowResult(MigrationResult result, const RunAccount& account) {
    ASSERT_UI_THREAD();
    m_lastResult = result;
    m_lastAccount = account;
    // A run that did not carry everything says so beside the fixed texts, which stay as they are for
    // a run that did.
    const QString outcome = RunOutcomeText(account);
    const QString added = outcome.isEmpty() ? QString() : QStringLiteral("\r\n") + outcome;
    // A start refused for the run's own values (a destination path too long or holding a double
    // quote, no private exchange folder) names that cause rather than a missing GroupWise.
    CMainFrame* frame = GetMainFrame();
    const QString refusal =
        result == MIGRATION_RESULT_START_FAILED && m_pWorker ? m_pWorker->GetStartRefusal() : QString();
    switch (result) {
    case MIGRATION_RESULT_ENGINE_UNREACHABLE:
        m_statusCaption->setText(MSG_ENGINE_UNREACHABLE + added);
        break;
    case MIGRATION_RESULT_ABORTED:
        m_statusCaption->setText(CAPTION_ABORTED + added);
        break;
    case MIGRATION_RESULT_COMPLETE:
        m_statusCaption->setText(CAPTION_COMPLETE + added);
        break;
    case MIGRATION_RESULT_START_FAILED:
        m_statusCaption->setText((refusal.isEmpty() ? CAPTION_NOT_INSTALLED : refusal) + added);
        break;
    }
    m_statusCaption->setWordWrap(true);
    m_statusCaption->setToolTip(m_statusCaption->text());
    if (!account.logPath.isEmpty()) {
        m_runLogLabel->setText(RUN_LOG_LABEL_FORMAT.arg(account.logPath));
        m_runLogLabel->show();
    }
    // The status list stays, so that a database that failed is seen beside the final caption; the
    // caption and the run log line take the room of the bars.
    SetBarsVisible(false);
    // A window that is going asks nothing more: the run's end is on the page and in its log, and no
    // box may outlive the window (nor keep the program from ending).
    const bool windowGoing = frame && frame->IsShuttingDown();
    if (!windowGoing) {
        switch (result) {
        case MIGRATION_RESULT_ENGINE_UNREACHABLE:
            OsMessageBox(MSG_ENGINE_UNREACHABLE + added);
            break;
        case MIGRATION_RESULT_ABORTED:
            OsMessageBox(MSG_ABORTED + added);
            break;
        case MIGRATION_RESULT_START_FAILED:
            OsMessageBox((refusal.isEmpty() ? MSG_NOT_INSTALLED
                                            : refusal + QStringLiteral(" \r\n") + MSG_NEXT_OR_EXIT) +
                         added);
            break;
        case MIGRATION_RESULT_COMPLETE:
            break;
        }
    }
    HideStopButton();
    ShowNextButton();
    ShowBackButton();
    ShowExitButton();
    if (result == MIGRATION_RESULT_COMPLETE && !windowGoing) {
        CMigrationCompleteDlg dialog(window(), outcome);
        RunModalDialog(&dialog);
    }
    update();
}
