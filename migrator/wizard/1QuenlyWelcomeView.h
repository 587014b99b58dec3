#pragma once
// Step 1: the source databases. The page shows the step list and its buttons; the file list and its
// commands are added on top of it.
#include "QuenlyCommonBaseView.h"

class C1QuenlyWelcomeView : public CQuenlyCommonBaseView {
    Q_OBJECT
public:
    explicit C1QuenlyWelcomeView(QWidget* parent = nullptr);

    void OnInitialUpdate() override;
    bool OnStepActivate() override;

    // Ctrl+O on this step: the choice of local database files.
    virtual void LocateNsfFile() {}

protected:
    void resizeEvent(QResizeEvent* event) override;
};
