/*
 * Wizard that owns the four option pages and the option values they fill in. AddPages must run
 * before the sheet is shown. The item type page writes m_itemMask, and the date page writes
 * m_dateFilter through a pointer; the destination and body format are read back from their own
 * pages. GetMigrationOptions gathers these values into one MigrationOptions.
 */
#include "FilterAndMigrationPropertySheet.h"

#include "DialogSupport.h"
#include "DlgSaveTextType.h"
#include "FilterByItemProperty.h"
#include "FilterOnItemType.h"
#include "GroupWiseMailBoxDestination.h"

CFilterAndMigrationPropertySheet::CFilterAndMigrationPropertySheet(QWidget* parent) : QWizard(parent) {
    setWindowTitle(OPTIONS_SHEET_CAPTION);
    setWizardStyle(QWizard::ClassicStyle);
    setOption(QWizard::NoBackButtonOnStartPage, false);
}

CFilterAndMigrationPropertySheet::~CFilterAndMigrationPropertySheet() = default;

void CFilterAndMigrationPropertySheet::AddPages() {
    // A second call returns at once, so each page is added only once.
    if (m_pDestinationPage)
        return;
    m_pDestinationPage = new CGroupWiseMailBoxDestination;
    m_pItemTypePage = new CFilterOnItemType;
    // The page keeps this pointer and writes into the sheet's own settings, so the page must not
    // outlive the sheet.
    m_pDatePage = new CFilterByItemProperty(&m_dateFilter);
    m_pSaveTextTypePage = new CDlgSaveTextType;
    addPage(m_pDestinationPage);
    addPage(m_pItemTypePage);
    addPage(m_pDatePage);
    addPage(m_pSaveTextTypePage);
    // Escape cancels the sheet as its Cancel does; Enter presses the focused button (Back, Browse),
    // and Next or Finish from anywhere else.
    UseDialogKeys(this);
}

QString CFilterAndMigrationPropertySheet::GetMailboxDestination() const {
    return m_pDestinationPage ? m_pDestinationPage->m_strDestination : QString();
}

BodyFormat CFilterAndMigrationPropertySheet::GetSaveTextType() const {
    return m_pSaveTextTypePage ? m_pSaveTextTypePage->m_format : BODY_FORMAT_TEXT;
}

MigrationOptions CFilterAndMigrationPropertySheet::GetMigrationOptions() const {
    MigrationOptions options;
    options.itemMask = m_itemMask;
    options.dateFilter = m_dateFilter;
    options.bodyFormat = GetSaveTextType();
    return options;
}

void CFilterAndMigrationPropertySheet::showEvent(QShowEvent* event) {
    // The constructor's caption ends in a full stop; once the sheet is shown, the title without it
    // replaces that caption.
    setWindowTitle(OPTIONS_SHEET_TITLE);
    QWizard::showEvent(event);
}
