/*
 * Step 3's page and the engine link's stop target. Activation registers it in g_pSaveStepFrame and
 * records the step. Resizes line up Exit, Next and Back from the right, moving Exit from where the
 * base put it.
 */
#include "3QuenlySaveNsfToPst.h"

#include "MainFrame.h"

#include <QResizeEvent>

C3QuenlySaveNsfToPst::C3QuenlySaveNsfToPst(QWidget* parent) : CQuenlyCommonBaseView(parent) {}

C3QuenlySaveNsfToPst::~C3QuenlySaveNsfToPst() {
    // The atomic holds an ISaveStepStop pointer, so this is converted first. The global is cleared
    // only if it still names this page, which leaves a newer registration alone.
    ISaveStepStop* self = this;
    g_pSaveStepFrame.compare_exchange_strong(self, nullptr);
}

void C3QuenlySaveNsfToPst::OnInitialUpdate() {
    CQuenlyCommonBaseView::OnInitialUpdate();
    SetCurrentStep(TAB_MIGRATE);
}

bool C3QuenlySaveNsfToPst::OnStepActivate() {
    g_pSaveStepFrame = this;
    if (CMainFrame* frame = GetMainFrame())
        frame->m_nWizardStep = STEP_MIGRATE;
    return true;
}

void C3QuenlySaveNsfToPst::resizeEvent(QResizeEvent* event) {
    CQuenlyCommonBaseView::resizeEvent(event);
    const int w = width();
    const int h = height();
    m_pExitButton->setGeometry(w - 125, h - 45, 118, 23);
    m_pNextButton->setGeometry(w - 250, h - 45, 118, 23);
    m_pBackButton->setGeometry(w - 375, h - 45, 118, 23);
}
