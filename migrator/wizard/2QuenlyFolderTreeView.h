#pragma once
// Step 2: the folders of one database, its items and their preview. The page shows the step list and
// its buttons; the folder tree, the item list and the preview pane are added on top of it.
#include "QuenlyCommonBaseView.h"

class C2QuenlyFolderTreeView : public CQuenlyCommonBaseView {
    Q_OBJECT
public:
    explicit C2QuenlyFolderTreeView(QWidget* parent = nullptr);

    void OnInitialUpdate() override;
    bool OnStepActivate() override;

protected:
    void resizeEvent(QResizeEvent* event) override;
};
