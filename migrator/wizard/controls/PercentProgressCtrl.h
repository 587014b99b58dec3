#pragma once
// A progress bar that paints its percentage and its caption over a white-to-green fill. Workers move
// it through IPercentProgressCtrl; those calls are passed to the user-interface thread and applied
// there in order, so the worker never waits for the widget. Screen readers see a progress bar
// named by its caption (else by its accessible name), whose value is the percent it paints.
#include "ReaderControls.h"

#include <QMutex>
#include <QWidget>

#include <atomic>

// What a screen reader calls a bar that has neither a caption nor a name of its own.
inline const QString PROGRESS_ACCESSIBLE_NAME = QStringLiteral("Progress");

class CPercentProgressCtrl : public QWidget, public IPercentProgressCtrl {
    Q_OBJECT
public:
    explicit CPercentProgressCtrl(QWidget* parent = nullptr);
    ~CPercentProgressCtrl() override;

    // IPercentProgressCtrl; callable from any thread.
    bool HasWindow() const override { return m_bAlive.load(); }
    void SetPos(int position) override;
    void SetWindowText(const QString& text) override;
    void SetProgress(int position, const QString& text) override;

    // The rest on the user-interface thread.
    void SetRange(int lower, int upper);
    int GetPos() const { return m_nPos; }
    int GetLower() const { return m_nLower; }
    int GetUpper() const { return m_nUpper; }
    QString GetWindowText() const { return m_strText; }

    // The percent the bar shows: position x 100 / upper bound, 0 when the upper bound is below 1.
    int Percent() const;
    // The right edge (exclusive) of the fill for a client width and a percent; 0 for no fill.
    static int FillRight(int clientWidth, int percent);
    // What the bar writes: the percent, "% ", then the caption.
    QString CaptionText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Tells accessibility clients that the value or the name changed.
    void NotifyValueChanged();
    void NotifyNameChanged();
    // On this thread: shows the position or the caption.
    void ShowPos(int position);
    void ShowText(const QString& text);
    // From a worker: queues the one call that shows its latest position and caption, unless it is
    // queued already.
    void QueueWorkerChanges();

    int m_nLower = 0;
    int m_nUpper = 100;
    int m_nPos = 0;
    QString m_strText;
    std::atomic<bool> m_bAlive{true};
    // A worker's latest position and caption, not yet shown, and whether the call that shows them is
    // queued.
    QMutex m_workerLock;
    int m_workerPos = 0;
    QString m_workerText;
    bool m_bWorkerPosSet = false;
    bool m_bWorkerTextSet = false;
    std::atomic<bool> m_bWorkerQueued{false};
};
