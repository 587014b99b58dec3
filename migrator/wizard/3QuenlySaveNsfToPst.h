#pragma once
// Step 3: the migration and its progress. The page shows the step list and its buttons; the progress
// bars, the status list and the migration worker are added on top of it. While it exists it is the
// step whose stop flag the engine link raises when the engine cannot be reached.
#include "EngineLink.h"
#include "QuenlyCommonBaseView.h"

#include <atomic>

class C3QuenlySaveNsfToPst : public CQuenlyCommonBaseView, public ISaveStepStop {
    Q_OBJECT
public:
    explicit C3QuenlySaveNsfToPst(QWidget* parent = nullptr);
    ~C3QuenlySaveNsfToPst() override;

    void OnInitialUpdate() override;
    bool OnStepActivate() override;
    void RaiseStopFlags() override { m_bAbort = true; }

    // ISaveStepStop: the engine is gone, the run must end.
    void RaiseStopFlag() override { m_bAbort = true; }

    std::atomic<bool> m_bAbort{false};

protected:
    void resizeEvent(QResizeEvent* event) override;
};
