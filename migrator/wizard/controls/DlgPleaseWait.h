#pragma once
// The modeless wait dialog that shows a scan's progress and offers Stop. The main frame creates it
// hidden and shows it for a worker; a 500 ms timer hides it once the worker has cleared the busy
// flag, even when nobody hid it explicitly. Workers reach it through IDlgPleaseWait and the main
// frame's ShowWaitDialog/HideWaitDialog; every such call is carried out on the user-interface thread.
#include "ReaderControls.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>

#include <atomic>

// Where the wait dialog's Stop goes: the window whose current step stops its work.
class IStopProcessTarget {
public:
    virtual ~IStopProcessTarget() = default;
    virtual void OnStopProcess() = 0;
};
class CPercentProgressCtrl;

inline const QString WAIT_DIALOG_CAPTION = QStringLiteral("Please wait while current process finish....");
inline const QString WAIT_LABEL_TEXT = QStringLiteral("Please wait...");
inline const QString WAIT_STOP_TEXT = QStringLiteral("&Stop");
constexpr int WAIT_DIALOG_TIMER_MS = 500;

// The dialog's status label: paints its text itself, as plain text.
class CWaitLabel : public QLabel {
    Q_OBJECT
public:
    explicit CWaitLabel(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

class CDlgPleaseWait : public QDialog, public IDlgPleaseWait {
    Q_OBJECT
public:
    explicit CDlgPleaseWait(QWidget* parent = nullptr);
    ~CDlgPleaseWait() override;

    // IDlgPleaseWait; callable from any thread.
    bool HasWindow() const override { return m_bAlive.load(); }
    void SetProgressPos(int position) override;
    void UpdateScanStatus(int folders, int items, const QString& lastFolder) override;

    // The rest on the user-interface thread but where said.
    void SetMessage(const QString& text);
    QString GetMessage() const;
    void SetTargetWindow(IStopProcessTarget* target) { m_pTargetWindow = target; }

    // Busy flag: set and cleared by the main frame for the worker that uses the dialog; any thread.
    void SetBusy(bool busy) { m_bBusy = busy; }
    bool IsBusy() const { return m_bBusy.load(); }

    CPercentProgressCtrl* GetProgressCtrl() const { return m_pProgress; }
    CWaitLabel* GetLabel() const { return m_pLabel; }
    QPushButton* GetStopButton() const { return m_pStopButton; }

public slots:
    void OnStop();
    // Escape: the same as Stop; the dialog stays while its worker runs.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void ResetLabel();

    CWaitLabel* m_pLabel = nullptr;
    CPercentProgressCtrl* m_pProgress = nullptr;
    QPushButton* m_pStopButton = nullptr;
    QString m_strMessage;
    IStopProcessTarget* m_pTargetWindow = nullptr;
    std::atomic<bool> m_bBusy{false};
    std::atomic<bool> m_bAlive{true};
    int m_nTimerId = 0;
};
