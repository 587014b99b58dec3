#pragma once
// The main window's client area: the three wizard steps as the pages of a tab control whose headers
// the user never sees, so that the steps change only when the program asks. It selects pages for
// WM_GOTO_STEP, activates the new page's step, and relays the frame's private messages to the step
// that should have them.
#include "MainFrame.h"

#include <QTabWidget>
#include <QWidget>

#include <vector>

class CQuenlyCommonBaseView;

class CPavrelEmlConverterGuiView : public QWidget {
    Q_OBJECT
public:
    CPavrelEmlConverterGuiView(CMainFrame* frame, std::vector<StepViewFactory> stepFactories);
    ~CPavrelEmlConverterGuiView() override;

    // Makes a page with `factory` and adds it as a tab; false when no page could be made.
    bool AddViewTab(const StepViewFactory& factory, const QString& caption, int imageIndex);

    // A private message for the main view: WM_GOTO_STEP, WM_STOP_PROCESS, WM_FILE_OPEN_NSF,
    // WM_LOCATE_NSF, WM_ADD_DOMINO_FILES, WM_START_EXPORT. Returns the message's result.
    qint64 SendMessage(quint32 message, quint64 wParam = 0, qint64 lParam = 0);

    CQuenlyCommonBaseView* GetStepView(int tab) const;
    int GetCurrentTab() const { return m_pTabControl->currentIndex(); }
    int GetTabCount() const { return m_pTabControl->count(); }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void OnTabChanged(int index);
    qint64 OnGotoStep(qint64 tab);
    qint64 OnFileOpenNsf();
    qint64 RelayToStep(quint32 message);

    CMainFrame* m_pFrame;
    QTabWidget* m_pTabControl = nullptr;
    CQuenlyCommonBaseView* m_pCurrentView = nullptr;
};
