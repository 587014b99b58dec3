/*
 * Wizard page with five item kind checkboxes, all checked at first. GetItemMask ORs together the
 * bit of each checked box. validatePage turns down an empty mask and otherwise writes the mask
 * into the sheet's m_itemMask, which the migration options read.
 */
#include "FilterOnItemType.h"

#include "FilterAndMigrationPropertySheet.h"

#include "OsMessageBox.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QVBoxLayout>

CFilterOnItemType::CFilterOnItemType() {
    auto* group = new QGroupBox(ITEM_TYPE_GROUP);
    auto* boxes = new QVBoxLayout(group);
    auto add = [&](const char* text) {
        auto* box = new QCheckBox(QString::fromLatin1(text));
        box->setChecked(true);
        boxes->addWidget(box);
        return box;
    };
    m_checkMails = add("Mails");
    m_checkAppointments = add("Appointments");
    m_checkTasks = add("Tasks");
    m_checkContacts = add("Contacts");
    m_checkJournals = add("Journals");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addStretch();
}

ItemTypeMask CFilterOnItemType::GetItemMask() const {
    // Each box is paired with its bit; for example, with only Mails and Tasks checked, the mask is
    // ITEM_MASK_MAIL | ITEM_MASK_TASK.
    const Kind kinds[] = {{m_checkMails, ITEM_MASK_MAIL},
                          {m_checkAppointments, ITEM_MASK_CALENDAR},
                          {m_checkTasks, ITEM_MASK_TASK},
                          {m_checkContacts, ITEM_MASK_CONTACT},
                          {m_checkJournals, ITEM_MASK_JOURNAL}};
    ItemTypeMask mask = 0;
    for (const Kind& kind : kinds)
        if (kind.box->isChecked())
            mask |= kind.bit;
    return mask;
}

bool CFilterOnItemType::validatePage() {
    const ItemTypeMask mask = GetItemMask();
    if (mask == 0) {
        OsMessageBox(ITEM_TYPE_NONE_MESSAGE, QString(), MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    // When the page is in some other wizard the cast yields null and nothing is written, yet the
    // page still lets Next go ahead.
    if (auto* sheet = qobject_cast<CFilterAndMigrationPropertySheet*>(wizard()))
        sheet->m_itemMask = mask;
    return true;
}
