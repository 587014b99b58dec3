/*
 * Step 2's page. Its first update makes the folder step current, hides Exit and labels Next
 * "Export". Activation records the main frame in g_pFolderStepFrame and the step in the frame.
 * Resizes put Next at the right edge with Back to its left.
 */
#include "2QuenlyFolderTreeView.h"

#include "MainFrame.h"

#include <QResizeEvent>

C2QuenlyFolderTreeView::C2QuenlyFolderTreeView(QWidget* parent) : CQuenlyCommonBaseView(parent) {}

void C2QuenlyFolderTreeView::OnInitialUpdate() {
    CQuenlyCommonBaseView::OnInitialUpdate();
    SetCurrentStep(TAB_SELECT_FOLDERS);
    HideExitButton();
    m_pNextButton->setText(QStringLiteral("Export"));
}

bool C2QuenlyFolderTreeView::OnStepActivate() {
    if (CMainFrame* frame = GetMainFrame()) {
        g_pFolderStepFrame = frame;
        frame->m_nWizardStep = STEP_SELECT_FOLDERS;
    }
    return true;
}

void C2QuenlyFolderTreeView::resizeEvent(QResizeEvent* event) {
    CQuenlyCommonBaseView::resizeEvent(event);
    m_pNextButton->setGeometry(width() - 125, height() - 45, 118, 23);
    m_pBackButton->setGeometry(width() - 250, height() - 45, 118, 23);
}
