#pragma once
// The question the item preview asks before it reads a very large body. Each question starts with
// its check box cleared, as a newly made dialog would; the box's state when the question closed,
// by OK or by Cancel, is kept for the reader to look at.
#include "ItemPreview.h"

#include <QDialog>
#include <QString>

class QCheckBox;
class QLabel;
class QPushButton;

inline const QString LARGE_ITEM_PROMPT_TITLE = QStringLiteral("Pavrel Exporter");
inline const QString LARGE_ITEM_PROMPT_TEXT =
    QStringLiteral("Text content of the item is too large to display, It will take some time to display , "
                   "Are you sure , you want to see preview of this item?");
inline const QString LARGE_ITEM_PROMPT_DONT_SHOW = QStringLiteral("Don't show this message again.");

class CDlgLargeItemPrompt : public QDialog, public IDlgLargeItemPrompt {
    Q_OBJECT
public:
    explicit CDlgLargeItemPrompt(QWidget* parent = nullptr);

    // Runs the question modally (through the wizard's modal-dialog seam); true on OK.
    bool DoModal() override;
    bool GetDontShowAgain() const override { return m_bDontShowAgain; }

    QLabel* m_text = nullptr;
    QCheckBox* m_checkDontShow = nullptr;
    QPushButton* m_buttonOk = nullptr;
    QPushButton* m_buttonCancel = nullptr;
    bool m_bDontShowAgain = false;

    void OnOK();
    void OnCancel();

protected:
    // Escape ends the question as Cancel does, keeping the box's state too.
    void reject() override;
};
