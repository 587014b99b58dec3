/*
 * Builds the large-item question with fixed geometry scaled to the dialog's font, and reports OK
 * or Cancel along with the check box's state. Every way out records that state first: OnOK before
 * accepting, OnCancel before rejecting, and the overridden reject by way of OnCancel.
 */
#include "DlgLargeItemPrompt.h"

#include "DialogSupport.h"
#include "UiThread.h"
#include "WizardSeams.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>

namespace {
// The question keeps the proportions of a dialog laid out in dialog units: four to a character's
// average width across, eight to its height down.
struct DialogUnits {
    explicit DialogUnits(const QFont& font) {
        const QFontMetrics metrics(font);
        // Example: a font with average width 7 and height 16 turns Rect(7, 7, 234, 28) into left
        // 12, top 14, width 409, height 56, since integer division drops each fraction.
        x = metrics.averageCharWidth();
        y = metrics.height();
    }
    QRect Rect(int left, int top, int width, int height) const {
        return QRect(left * x / 4, top * y / 8, width * x / 4, height * y / 8);
    }
    int x, y;
};
} // namespace

CDlgLargeItemPrompt::CDlgLargeItemPrompt(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setWindowTitle(LARGE_ITEM_PROMPT_TITLE);
    setModal(true);
    const DialogUnits units(font());
    m_text = new QLabel(LARGE_ITEM_PROMPT_TEXT, this);
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    m_text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_text->setGeometry(units.Rect(7, 7, 234, 28));
    m_checkDontShow = new QCheckBox(LARGE_ITEM_PROMPT_DONT_SHOW, this);
    m_checkDontShow->setGeometry(units.Rect(8, 41, 222, 13));
    m_buttonOk = new QPushButton(QStringLiteral("OK"), this);
    m_buttonOk->setDefault(true);
    m_buttonOk->setGeometry(units.Rect(71, 60, 50, 14));
    m_buttonCancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_buttonCancel->setGeometry(units.Rect(135, 60, 50, 14));
    setFixedSize(units.Rect(0, 0, 248, 81).size());

    connect(m_buttonOk, &QPushButton::clicked, this, &CDlgLargeItemPrompt::OnOK);
    connect(m_buttonCancel, &QPushButton::clicked, this, &CDlgLargeItemPrompt::OnCancel);
    UseDialogKeys(this);
}

bool CDlgLargeItemPrompt::DoModal() {
    ASSERT_UI_THREAD();
    m_checkDontShow->setChecked(false);
    m_bDontShowAgain = false;
    m_buttonOk->setFocus();
    return RunModalDialog(this) == QDialog::Accepted;
}

void CDlgLargeItemPrompt::OnOK() {
    m_bDontShowAgain = m_checkDontShow->isChecked();
    accept();
}

void CDlgLargeItemPrompt::OnCancel() {
    m_bDontShowAgain = m_checkDontShow->isChecked();
    // The base reject is named in full because reject is overridden to call OnCancel; a plain
    // reject() here would call back into itself.
    QDialog::reject();
}

void CDlgLargeItemPrompt::reject() {
    OnCancel();
}
