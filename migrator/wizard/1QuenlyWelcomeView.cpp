/*
 * Step 1's page over the common base view. Its first update makes the file step current, hides
 * Stop, Exit and Back, and labels Next "Export". Activating it records the step in the main frame.
 * Each resize places Next and Preview after the base has placed Exit and Stop.
 */
#include "1QuenlyWelcomeView.h"

#include "MainFrame.h"

#include <QResizeEvent>

C1QuenlyWelcomeView::C1QuenlyWelcomeView(QWidget* parent) : CQuenlyCommonBaseView(parent) {}

void C1QuenlyWelcomeView::OnInitialUpdate() {
    CQuenlyCommonBaseView::OnInitialUpdate();
    SetCurrentStep(TAB_SELECT_FILES);
    HideStopButton();
    HideExitButton();
    HideBackButton(); // nothing comes before the first step
    m_pNextButton->setText(QStringLiteral("Export"));
}

bool C1QuenlyWelcomeView::OnStepActivate() {
    if (CMainFrame* frame = GetMainFrame())
        frame->m_nWizardStep = STEP_SELECT_FILES;
    return true;
}

void C1QuenlyWelcomeView::resizeEvent(QResizeEvent* event) {
    CQuenlyCommonBaseView::resizeEvent(event);
    m_pNextButton->setGeometry(width() - 125, height() - 45, 118, 23);
    m_pPreviewButton->setGeometry(width() - 250, height() - 45, 118, 23);
}
