#include "3QuenlySaveNsfToPst.h"

#include "MainFrame.h"

C3QuenlySaveNsfToPst::C3QuenlySaveNsfToPst(QWidget* parent) : CQuenlyCommonBaseView(parent) {}

C3QuenlySaveNsfToPst::~C3QuenlySaveNsfToPst() {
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
