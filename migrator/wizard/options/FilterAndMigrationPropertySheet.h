#pragma once
// The options a migration asks for before it starts, as a four-page wizard: where the new mailbox
// directories go, which kinds of items, which items by date, and the body format. Export creates a
// fresh sheet and runs it; at Finish it yields the destination folder and a MigrationOptions value,
// which is all the migration reads.
#include "MigrationOptions.h"

#include <QString>
#include <QWizard>

class CGroupWiseMailBoxDestination;
class CFilterOnItemType;
class CFilterByItemProperty;
class CDlgSaveTextType;

inline const QString OPTIONS_SHEET_CAPTION = QStringLiteral("Options for Migration.");
inline const QString OPTIONS_SHEET_TITLE = QStringLiteral("Options for Migration");

class CFilterAndMigrationPropertySheet : public QWizard {
    Q_OBJECT
public:
    explicit CFilterAndMigrationPropertySheet(QWidget* parent = nullptr);
    ~CFilterAndMigrationPropertySheet() override;

    // Creates the four pages in their order and hands the date filter settings to the date page.
    void AddPages();

    // The destination accepted on the first page: absolute, without trailing separators; "" before
    // that page was left with Next or when it does not exist.
    QString GetMailboxDestination() const;
    // The body format chosen at Finish; plain text until then.
    BodyFormat GetSaveTextType() const;
    // Everything the run reads: kinds, date filter and body format, as a value of its own.
    MigrationOptions GetMigrationOptions() const;

    CGroupWiseMailBoxDestination* m_pDestinationPage = nullptr;
    CFilterOnItemType* m_pItemTypePage = nullptr;
    CFilterByItemProperty* m_pDatePage = nullptr;
    CDlgSaveTextType* m_pSaveTextTypePage = nullptr;
    ItemTypeMask m_itemMask = ITEM_MASK_ALL; // written when the item type page is left with Next
    DateFilterSettings m_dateFilter;         // the date page writes it

protected:
    void showEvent(QShowEvent* event) override;
};
