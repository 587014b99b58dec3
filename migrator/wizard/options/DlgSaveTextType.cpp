/*
 * Wizard page with three exclusive radio buttons for the mail body format; the choice is copied
 * into m_format only in validatePage, so the sheet reads plain text until the page is finished.
 */
#include "DlgSaveTextType.h"

#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

CDlgSaveTextType::CDlgSaveTextType() {
    auto* group = new QGroupBox(SAVE_TEXT_TYPE_GROUP);
    auto* buttons = new QVBoxLayout(group);
    m_radioText = new QRadioButton(SAVE_TEXT_TYPE_TEXT);
    m_radioRtf = new QRadioButton(SAVE_TEXT_TYPE_RTF);
    m_radioRtfBest = new QRadioButton(SAVE_TEXT_TYPE_RTF_BEST);
    buttons->addWidget(m_radioText);
    buttons->addWidget(m_radioRtf);
    buttons->addWidget(m_radioRtfBest);
    // Text is checked by default, so one button is always on and the final else in validatePage
    // covers it.
    m_radioText->setChecked(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addStretch();
}

bool CDlgSaveTextType::validatePage() {
    if (m_radioRtf->isChecked())
        m_format = BODY_FORMAT_RTF;
    else if (m_radioRtfBest->isChecked())
        m_format = BODY_FORMAT_RTF_BEST;
    else
        m_format = BODY_FORMAT_TEXT;
    return true;
}
