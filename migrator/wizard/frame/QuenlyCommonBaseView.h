#pragma once
// CQuenlyCommonBaseView: what every wizard step page has in common: the painted list of the three
// steps on the left with the current one highlighted, the Next, Back, Exit, Stop and Preview buttons,
// and the hooks those buttons and the main view's messages reach. A step derives from it, overrides
// the hooks it needs and sets its own index in the step list.
#include "WizardTypes.h"

#include <QAbstractItemView>
#include <QPersistentModelIndex>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QWidget>

#include <initializer_list>
#include <utility>
#include <vector>

class CMainFrame;

// Button command ids.
enum : int {
    IDC_STEP_NEXT = 1,
    IDC_STEP_BACK = 2,
    IDC_STEP_EXIT = 3,
    IDC_STEP_STOP = 4,
    IDC_STEP_PREVIEW = 5,
};

inline const QString STEP_TITLES[TAB_COUNT] = {QStringLiteral("Step 1"), QStringLiteral("Step 2"),
                                               QStringLiteral("Step 3")};
inline const QString STEP_DESCRIPTIONS[TAB_COUNT] = {
    QStringLiteral("Please select NSF file(s) or Domino file(s) to be converted. "),
    QStringLiteral("Preview Emails of NSF database (in case of single NSF file selection only. )"),
    QStringLiteral("Select and Save folder in Novell GroupWise Mailbox.")};
// The name a screen reader gives the painted list of the steps.
inline const QString STEP_LIST_ACCESSIBLE_NAME = QStringLiteral("Steps");

class CQuenlyCommonBaseView : public QWidget {
    Q_OBJECT
public:
    explicit CQuenlyCommonBaseView(QWidget* parent = nullptr);
    ~CQuenlyCommonBaseView() override;

    // The step hooks. The base bodies do nothing; OnStepActivate returns true.
    virtual void OnStepNext() {}
    virtual void OnStepBack() {}
    virtual void OnStepExit() {}
    virtual void OnStepStop() {}
    virtual void OnStepPreview() {}
    virtual bool OnStepActivate() { return true; }

    // A private message delivered to this page by the main view: WM_STEP_ACTIVATE runs
    // OnStepActivate; a step that takes other messages (WM_LOCATE_NSF, WM_ADD_DOMINO_FILES,
    // WM_START_EXPORT) overrides this and passes the rest on. Returns the message's result.
    virtual qint64 HandleMessage(quint32 message, quint64 wParam = 0, qint64 lParam = 0);

    // Raises this step's own stop flags before the window closes (its workers are registered with
    // the main frame, which waits for them). Must not block.
    virtual void RaiseStopFlags() {}
    // Holds this step's work where it stands while the window asks whether to close, as the step's own
    // Stop question does, and lets it go on when the answer is No (ResumeWork). Calls pair up and may
    // nest. Must not block.
    virtual void HoldWork() {}
    virtual void ResumeWork() {}

    // The framework's initial update: button icons and the step list. Derived steps call it first,
    // then set their index with SetCurrentStep.
    virtual void OnInitialUpdate();

    void AddStep(const QString& title, const QString& description);
    void SetCurrentStep(int index);
    int GetCurrentStep() const { return m_nCurrentStep; }
    int GetStepCount() const { return int(m_stepTitles.size()); }
    QString GetStepTitle(int index) const;
    QString GetStepDescription(int index) const;

    // Focuses the first control of the page, in Tab order, that can take the focus now (the page
    // itself when none can).
    void FocusFirstControl();

    void ShowNextButton();
    void HideNextButton();
    void ShowBackButton();
    void HideBackButton();
    void ShowExitButton();
    void HideExitButton();
    void ShowStopButton();
    void HideStopButton();

    QPushButton* GetButton(int id) const;
    CMainFrame* GetMainFrame() const;

    // Layout of the step list.
    static constexpr int TITLE_OFFSET = 40;
    static constexpr int ROW_HEIGHT = 90;
    static constexpr int LEFT_PANEL_WIDTH = 200;
    // The least space between the step list and the logo below it.
    static constexpr int LOGO_GAP = 10;
    // The title and description rectangles of row i of the step list.
    static QRect StepTitleRect(int row);
    static QRect StepDescriptionRect(int row);
    // Where the logo is drawn in a page of that height; empty when there is no room for it.
    QRect LogoRect(int clientHeight) const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    // A list's current row reads to screen readers as focused whether or not the list has the focus;
    // on a page that is not shown none may: each list's current row is put aside while the page is
    // hidden and given back when it shows again.
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // Paints the panels and the step list; derived pages paint their own parts after it.
    void DrawBase(QPainter& painter);
    // Makes Tab go through `widgets` in this order; the first is where the keyboard starts.
    void SetTabOrder(std::initializer_list<QWidget*> widgets);

    QPushButton* m_pNextButton = nullptr;
    QPushButton* m_pBackButton = nullptr;
    QPushButton* m_pExitButton = nullptr;
    QPushButton* m_pStopButton = nullptr;
    QPushButton* m_pPreviewButton = nullptr;

private:
    QStringList m_stepTitles;
    QStringList m_stepDescriptions;
    QPixmap m_currentIcon;
    QPixmap m_doneIcon;
    QPixmap m_logo;
    int m_nCurrentStep = 0;
    QPointer<QWidget> m_pFirstInTabOrder;
    std::vector<std::pair<QPointer<QAbstractItemView>, QPersistentModelIndex>> m_hiddenCurrentRows;
};
