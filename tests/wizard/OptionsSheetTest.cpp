// The migration options sheet driven through its real widgets: every page's checks and messages, the
// date ranges, and the value the sheet yields at Finish.
#include "OptionsDialogSupport.h"

#include "DlgDateRange.h"
#include "DlgSaveTextType.h"
#include "FileChooser.h"
#include "FilterAndMigrationPropertySheet.h"
#include "FilterByItemProperty.h"
#include "FilterOnItemType.h"
#include "GroupWiseMailBoxDestination.h"
#include "OsClock.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {
// Clicks a button where a user would: on its indicator for a check box or a radio button (whose
// widget may be wider than its text), in the middle otherwise.
void Click(QAbstractButton* button) {
    // qobject_cast yields null for any other kind of button, so the wizard's Next, Back and Finish
    // and the dialogs' push buttons take the plain centred click.
    if (qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button))
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
    else
        QTest::mouseClick(button, Qt::LeftButton);
}

// Every clock-dependent case is measured against this fixed day, and the range cases are written
// as day offsets from it, so the outcome does not depend on when the tests run.
const QDate TODAY(2026, 6, 15);

// The clock stands at `time` (local) on TODAY.
void SetNow(const QTime& time) {
    // The local wall time is kept as a UTC instant, so reading the clock back in local time gives
    // TODAY at `time` in whatever time zone the test runs; 23:59:50 therefore stays on TODAY and
    // does not slip into the next day.
    const QDateTime now = QDateTime(TODAY, time).toUTC();
    // Each call replaces the previous override; TearDown hands an empty function to go back to the
    // real clock.
    SetClockOverride([now] { return now; });
}
} // namespace

// Gives every test a temporary folder that passes as a writable destination, a recorder of the
// message boxes raised, and one sheet already shown on its first page.
class OptionsSheetTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A failed ASSERT here ends SetUp, and gtest then skips the test body.
        ASSERT_TRUE(m_dir.isValid());
        m_sheet.AddPages();
        m_sheet.show();
        // Mouse clicks from QTest only reach widgets of an exposed window, so every test waits for
        // it first.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_sheet));
    }
    // Puts back each global that a test may change: the clock, the folder chooser and the default
    // locale, which the ranges test sets to English (United States).
    void TearDown() override {
        SetClockOverride({});
        SetFolderChooser({});
        QLocale::setDefault(QLocale::system());
    }

    // Goes through the real Next button, so the current page runs its checks and any refusal is
    // recorded as a message box.
    void Next() { Click(m_sheet.button(QWizard::NextButton)); }
    // Leaves the first two pages with valid answers.
    void GoToDatePage() {
        // The fixture's temporary folder passes the destination check, and the item page is left
        // with its default check boxes, which must already be enough to pass it.
        m_sheet.m_pDestinationPage->m_editDestination->setText(m_dir.path());
        Next();
        Next();
        ASSERT_EQ(m_sheet.currentPage(), m_sheet.m_pDatePage);
    }
    // Adds a range through the page's "Add New Range" and the real date range dialog.
    void AddRange(const QDate& from, const QDate& to) {
        // The action is registered before the click because the click does not return while the
        // modal dialog is open; the action fills the pickers and presses Add from inside that
        // dialog.
        WhenModal<CDlgDateRange>([from, to](CDlgDateRange* dialog) {
            dialog->m_pickerFrom->setDate(from);
            dialog->m_pickerTo->setDate(to);
            // Add closes the dialog only when the range passes its checks; a refused range leaves
            // a recorded message and keeps the dialog open.
            Click(dialog->m_buttonAdd);
        });
        Click(m_sheet.m_pDatePage->m_buttonAddRange);
    }

    // Declared first, the folder is built before the sheet and destroyed after it.
    QTemporaryDir m_dir;
    // Each Take() hands over the texts recorded since the previous call, so every step's messages
    // are checked on their own.
    MessageBoxRecorder m_boxes;
    CFilterAndMigrationPropertySheet m_sheet;
};

TEST_F(OptionsSheetTest, DestinationChecksAndTheStoredFolder) {
    const QString root = m_dir.path();
    ASSERT_TRUE(QDir(root).mkpath("out"));
    // A folder that already holds WRITE_TEST_DIRECTORY is refused as read-only; the accepted rows
    // in turn check, at the end of their branch, that no such probe folder remains.
    ASSERT_TRUE(QDir(root).mkpath("leftover/" + WRITE_TEST_DIRECTORY));
    ASSERT_TRUE(QDir(root).mkpath("readonly"));
    // Owner read and execute but no write, so a user other than root cannot create anything inside
    // it.
    QFile::setPermissions(root + "/readonly", QFile::ReadOwner | QFile::ExeOwner);
    // Root passes the permission bits, which changes two rows: the read-only folder is skipped and
    // "///" is accepted as "/".
    const bool root_user = ::geteuid() == 0;
    const QString savedCurrent = QDir::currentPath();
    // The relative row "out/" is resolved against the current folder, so the current folder is set
    // to the temporary root here and put back after the loop.
    QDir::setCurrent(root);

    struct Case {
        QString text;
        QString message; // "" when accepted
        QString stored;
        bool skipAsRoot = false;
    };
    // Trailing separators of either kind are stripped before storing: "out///" and "out" followed
    // by two backslashes both become root + "/out".
    const Case cases[] = {
        {"", DESTINATION_EMPTY_MESSAGE, ""},
        {root + "/missing", DESTINATION_MISSING_MESSAGE, ""},
        {root + "/out", "", root + "/out"},
        {root + "/out///", "", root + "/out"},
        {root + "/out\\\\", "", root + "/out"},
        {"out/", "", root + "/out"}, // relative: made absolute against the current folder
        {root + "/leftover", DESTINATION_READ_ONLY_MESSAGE, ""},
        {root + "/readonly", DESTINATION_READ_ONLY_MESSAGE, "", true},
        // The root keeps its "/" and is tested as itself.
        {"///", root_user ? "" : DESTINATION_READ_ONLY_MESSAGE, root_user ? "/" : ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // The read-only row only proves something when permissions apply, so it is skipped for
        // root.
        if (c.skipAsRoot && root_user)
            continue; // root writes into a read-only folder; that row says nothing here
        // A fresh sheet for each row, so neither a destination stored by an earlier row nor a page
        // reached by it carries over.
        CFilterAndMigrationPropertySheet sheet;
        sheet.AddPages();
        sheet.show();
        sheet.m_pDestinationPage->m_editDestination->setText(c.text);
        Click(sheet.button(QWizard::NextButton));
        if (c.message.isEmpty()) {
            EXPECT_TRUE(m_boxes.Take().isEmpty());
            EXPECT_EQ(sheet.currentPage(), sheet.m_pItemTypePage);
            // Only an accepted destination is stored, in its normalised absolute form.
            EXPECT_EQ(sheet.GetMailboxDestination(), c.stored);
            // The write check leaves no probe folder behind in an accepted destination.
            EXPECT_FALSE(QFileInfo::exists(c.stored + "/" + WRITE_TEST_DIRECTORY));
        } else {
            EXPECT_EQ(m_boxes.Take(), QStringList{c.message});
            EXPECT_EQ(sheet.currentPage(), sheet.m_pDestinationPage);
            // A refused entry stores nothing, not even the text that was typed.
            EXPECT_EQ(sheet.GetMailboxDestination(), "");
        }
    }
    QDir::setCurrent(savedCurrent);
    // Write permission is given back so that QTemporaryDir can delete the folder.
    QFile::setPermissions(root + "/readonly", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST_F(OptionsSheetTest, BrowsePutsTheChosenFolderIntoTheEdit) {
    QString title;
    // The chooser is replaced, so no real dialog opens; the caption it receives is captured to
    // check the title the page passes.
    SetFolderChooser([&](QWidget*, const QString& t) {
        title = t;
        return m_dir.path();
    });
    Click(m_sheet.m_pDestinationPage->m_buttonBrowse);
    EXPECT_EQ(title, DESTINATION_BROWSE_TITLE);
    EXPECT_EQ(m_sheet.m_pDestinationPage->m_editDestination->text(), m_dir.path());

    // An empty path stands for a cancelled chooser, and the page then keeps the text already in
    // the edit.
    SetFolderChooser([](QWidget*, const QString&) { return QString(); }); // cancelled: text kept
    Click(m_sheet.m_pDestinationPage->m_buttonBrowse);
    EXPECT_EQ(m_sheet.m_pDestinationPage->m_editDestination->text(), m_dir.path());
}

TEST_F(OptionsSheetTest, ItemKindsGiveTheirBitsAndNoneIsRefused) {
    m_sheet.m_pDestinationPage->m_editDestination->setText(m_dir.path());
    Next();
    CFilterOnItemType* page = m_sheet.m_pItemTypePage;
    ASSERT_EQ(m_sheet.currentPage(), page);
    EXPECT_FALSE(m_sheet.button(QWizard::BackButton)->isHidden());

    QCheckBox* boxes[] = {page->m_checkMails, page->m_checkAppointments, page->m_checkTasks,
                          page->m_checkContacts, page->m_checkJournals};
    // setChecked changes the boxes without clicks, so only the Next below triggers the page's
    // check.
    for (QCheckBox* box : boxes)
        box->setChecked(false);
    Next();
    // With no kind checked the page refuses to be left and shows one message.
    EXPECT_EQ(m_boxes.Take(), QStringList{ITEM_TYPE_NONE_MESSAGE});
    EXPECT_EQ(m_sheet.currentPage(), page);

    struct Case {
        QCheckBox* box;
        ItemTypeMask bit;
    };
    const Case cases[] = {{page->m_checkMails, ITEM_MASK_MAIL},
                          {page->m_checkAppointments, ITEM_MASK_CALENDAR},
                          {page->m_checkTasks, ITEM_MASK_TASK},
                          {page->m_checkContacts, ITEM_MASK_CONTACT},
                          {page->m_checkJournals, ITEM_MASK_JOURNAL}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box->text().toStdString());
        c.box->setChecked(true);
        // GetItemMask is read straight from the page while exactly one box is checked, so each box
        // must give its own bit and nothing more.
        EXPECT_EQ(page->GetItemMask(), c.bit);
        c.box->setChecked(false);
    }
    // Each click turns a box from off to on, leaving Tasks and Mail checked.
    Click(page->m_checkTasks);
    Click(page->m_checkMails);
    Next();
    EXPECT_TRUE(m_boxes.Take().isEmpty());
    EXPECT_EQ(m_sheet.currentPage(), m_sheet.m_pDatePage);
    // Leaving the page copies the OR of the checked bits into the sheet's m_itemMask.
    EXPECT_EQ(m_sheet.m_itemMask, ITEM_MASK_TASK | ITEM_MASK_MAIL);
}

TEST_F(OptionsSheetTest, PredefinedPeriodsAndTheEnablingOfBothChoices) {
    GoToDatePage();
    CFilterByItemProperty* page = m_sheet.m_pDatePage;
    // The page opens with "Migrate all" selected and the range list and its buttons disabled.
    EXPECT_EQ(page->m_comboPeriod->count(), DATE_PERIOD_COUNT);
    EXPECT_EQ(page->m_comboPeriod->currentText(), "Migrate all");
    EXPECT_TRUE(page->m_comboPeriod->isEnabled());
    EXPECT_FALSE(page->m_listRanges->isEnabled());
    EXPECT_FALSE(page->m_buttonAddRange->isEnabled());
    EXPECT_FALSE(page->m_buttonRemove->isEnabled());

    // The two radio buttons are exclusive, and choosing user-defined swaps which controls are
    // enabled.
    Click(page->m_radioUserDefined);
    EXPECT_FALSE(page->m_radioPredefined->isChecked());
    EXPECT_FALSE(page->m_comboPeriod->isEnabled());
    EXPECT_TRUE(page->m_listRanges->isEnabled());
    EXPECT_TRUE(page->m_buttonAddRange->isEnabled());
    EXPECT_TRUE(page->m_buttonRemove->isEnabled());
    Next(); // no range yet
    // User-defined with an empty list cannot be left.
    EXPECT_EQ(m_boxes.Take(), QStringList{DATE_FILTER_NO_RANGE_MESSAGE});
    EXPECT_EQ(m_sheet.currentPage(), page);

    Click(page->m_radioPredefined);
    // setCurrentText selects the entry with exactly that text, which sits at index 11 of the
    // combo.
    page->m_comboPeriod->setCurrentText("Latest 4 Years items");
    Next();
    EXPECT_EQ(m_sheet.m_dateFilter.mode, DATE_FILTER_PERIOD);
    EXPECT_EQ(m_sheet.m_dateFilter.periodIndex, 11);

    // Back to "Migrate all": no filter, and the index stays as it was.
    Click(m_sheet.button(QWizard::BackButton));
    // Index 0 is "Migrate all": the mode becomes DATE_FILTER_NONE while the stored periodIndex
    // keeps 11.
    page->m_comboPeriod->setCurrentIndex(0);
    Next();
    EXPECT_EQ(m_sheet.m_dateFilter.mode, DATE_FILTER_NONE);
    EXPECT_EQ(m_sheet.m_dateFilter.periodIndex, 11);
    EXPECT_TRUE(m_boxes.Take().isEmpty());
}

// The range dialog checks days against today, whatever the time of day of the clock or of the
// ranges already listed.
TEST_F(OptionsSheetTest, DateRangeChecksCompareDays) {
    // The listed range's times are neither midnight nor the end of a day, yet a new range of the
    // same two days still counts as a duplicate.
    const QList<DateRange> listed = {
        {QDateTime(QDate(2026, 3, 1), QTime(13, 45)), QDateTime(QDate(2026, 3, 5), QTime(8, 10))}};
    struct Case {
        QTime now;
        QDate from, to;
        QString message; // "" when accepted
    };
    // Near midnight the time of day must not matter: TODAY is accepted at 00:00:30 and at
    // 23:59:50, and tomorrow is refused even ten seconds before midnight. From after To is
    // refused. A range differing from the listed one by a single day at either end is accepted.
    const Case cases[] = {
        {QTime(0, 0, 30), TODAY, TODAY, ""},
        {QTime(23, 59, 50), TODAY, TODAY, ""},
        {QTime(0, 0, 30), TODAY.addDays(-10), TODAY.addDays(-1), ""},
        {QTime(23, 59, 50), TODAY.addDays(1), TODAY.addDays(1), DATE_RANGE_FROM_FUTURE},
        {QTime(0, 0, 30), TODAY, TODAY.addDays(1), DATE_RANGE_TO_FUTURE},
        {QTime(12, 0), TODAY.addDays(-1), TODAY.addDays(-2), DATE_RANGE_REVERSED},
        {QTime(12, 0), QDate(2026, 3, 1), QDate(2026, 3, 5), DATE_RANGE_EXISTS},
        {QTime(12, 0), QDate(2026, 3, 1), QDate(2026, 3, 6), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.now.toString() + " " + c.from.toString() + " " + c.to.toString()).toStdString());
        SetNow(c.now);
        // The dialog takes a pointer to the ranges already listed, which it checks against for
        // duplicates.
        CDlgDateRange dialog(&listed);
        dialog.show();
        // The pickers open at the clock's day, which here is the overridden TODAY.
        EXPECT_EQ(dialog.m_pickerFrom->date(), TODAY); // the pickers start at today
        dialog.m_pickerFrom->setDate(c.from);
        dialog.m_pickerTo->setDate(c.to);
        Click(dialog.m_buttonAdd);
        if (c.message.isEmpty()) {
            EXPECT_TRUE(m_boxes.Take().isEmpty());
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
            QDateTime from, to;
            dialog.GetRange(&from, &to);
            // An accepted range runs from the start of its first day to the end of its last day,
            // e.g. 2026-06-15 00:00 through 23:59:59.999.
            EXPECT_EQ(from, c.from.startOfDay());
            EXPECT_EQ(to, c.to.endOfDay());
        } else {
            EXPECT_EQ(m_boxes.Take(), QStringList{c.message});
            // A refused range keeps the dialog open for another try.
            EXPECT_TRUE(dialog.isVisible());
        }
    }
}

TEST_F(OptionsSheetTest, RangesAreAddedAndRemovedByTheirOwnRow) {
    // A short date format with a two-digit year shows 1/1/26 for two ranges a century apart; the
    // row still removes its own range.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // At 09:00 on TODAY, 2026-01-01 lies in the past and is accepted.
    SetNow(QTime(9, 0));
    GoToDatePage();
    CFilterByItemProperty* page = m_sheet.m_pDatePage;
    Click(page->m_radioUserDefined);

    Click(page->m_buttonRemove);
    // Remove with no row selected shows a message and changes nothing.
    EXPECT_EQ(m_boxes.Take(), QStringList{DATE_FILTER_NO_ROW_MESSAGE});

    AddRange(QDate(1926, 1, 1), QDate(1926, 1, 1));
    AddRange(QDate(2026, 1, 1), QDate(2026, 1, 1));
    // A cancelled dialog adds nothing, so the list still holds two rows afterwards.
    WhenModal<CDlgDateRange>([](CDlgDateRange* dialog) { Click(dialog->m_buttonCancel); });
    Click(page->m_buttonAddRange);
    ASSERT_EQ(page->m_listRanges->rowCount(), 2);
    // Both rows show the same text, so removing by row must not match ranges by their displayed
    // text.
    EXPECT_EQ(page->m_listRanges->item(0, 0)->text(), page->m_listRanges->item(1, 0)->text());
    ASSERT_EQ(m_sheet.m_dateFilter.ranges.size(), 2);

    // Row 1 is the 2026 range; the range left behind must be the 1926 one.
    page->m_listRanges->selectRow(1);
    Click(page->m_buttonRemove);
    ASSERT_EQ(page->m_listRanges->rowCount(), 1);
    ASSERT_EQ(m_sheet.m_dateFilter.ranges.size(), 1);
    EXPECT_EQ(m_sheet.m_dateFilter.ranges[0].from, QDate(1926, 1, 1).startOfDay());
    EXPECT_EQ(m_sheet.m_dateFilter.ranges[0].to, QDate(1926, 1, 1).endOfDay());

    Next();
    // Leaving the page with at least one range listed selects DATE_FILTER_RANGES.
    EXPECT_EQ(m_sheet.m_dateFilter.mode, DATE_FILTER_RANGES);
    EXPECT_TRUE(m_boxes.Take().isEmpty());
}

// Escape cancels the sheet as its Cancel does, from any page; so does the close box.
TEST_F(OptionsSheetTest, EscapeAndTheCloseBoxCancelTheSheetAsItsCancelDoes) {
    EXPECT_EQ(m_sheet.windowTitle(), OPTIONS_SHEET_TITLE);
    // The window must be active for key presses to reach the focused widget.
    ASSERT_TRUE(ActivateWindow(&m_sheet));
    QLineEdit* destination = m_sheet.m_pDestinationPage->m_editDestination;
    destination->setFocus(Qt::TabFocusReason);
    // Escape from the first page rejects the sheet without any message.
    QTest::keyClick(destination, Qt::Key_Escape);
    EXPECT_FALSE(m_sheet.isVisible());
    EXPECT_EQ(m_sheet.result(), QDialog::Rejected);

    CFilterAndMigrationPropertySheet sheet;
    sheet.AddPages();
    sheet.show();
    ASSERT_TRUE(ActivateWindow(&sheet));
    sheet.m_pDestinationPage->m_editDestination->setText(m_dir.path());
    for (int page = 1; page <= 2; ++page) {
        Click(sheet.button(QWizard::NextButton));
        // Page ids follow the order of the pages, so the date page has id 2.
        ASSERT_EQ(sheet.currentId(), page);
    }
    QComboBox* period = sheet.m_pDatePage->m_comboPeriod;
    period->setFocus(Qt::TabFocusReason);
    // Escape is pressed while the combo is closed, so it reaches the sheet and cancels it from a
    // later page too.
    QTest::keyClick(period, Qt::Key_Escape);
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_EQ(sheet.result(), QDialog::Rejected);

    CFilterAndMigrationPropertySheet closed;
    closed.AddPages();
    closed.show();
    // close() stands in for the close box and must give the same Rejected result.
    closed.close();
    EXPECT_FALSE(closed.isVisible());
    EXPECT_EQ(closed.result(), QDialog::Rejected);
    EXPECT_TRUE(m_boxes.Take().isEmpty());
}

TEST_F(OptionsSheetTest, FinishYieldsTheDestinationAndTheOptions) {
    struct Case {
        // A pointer to member picks which radio button of the text-type page to click in each
        // case.
        QRadioButton* CDlgSaveTextType::*radio;
        BodyFormat format;
    };
    const Case cases[] = {{&CDlgSaveTextType::m_radioText, BODY_FORMAT_TEXT},
                          {&CDlgSaveTextType::m_radioRtf, BODY_FORMAT_RTF},
                          {&CDlgSaveTextType::m_radioRtfBest, BODY_FORMAT_RTF_BEST}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.format));
        CFilterAndMigrationPropertySheet sheet;
        sheet.AddPages();
        sheet.show();
        // The trailing "/" is stripped before storing, as the last check on the destination
        // expects.
        sheet.m_pDestinationPage->m_editDestination->setText(m_dir.path() + "/");
        Click(sheet.button(QWizard::NextButton));
        // All five kinds start checked, so one click leaves every kind but contacts.
        Click(sheet.m_pItemTypePage->m_checkContacts); // off
        Click(sheet.button(QWizard::NextButton));
        sheet.m_pDatePage->m_comboPeriod->setCurrentIndex(2);
        Click(sheet.button(QWizard::NextButton));
        ASSERT_EQ(sheet.currentPage(), sheet.m_pSaveTextTypePage);
        // Plain text is the default choice, and Finish is shown on this last page.
        EXPECT_TRUE(sheet.m_pSaveTextTypePage->m_radioText->isChecked());
        EXPECT_FALSE(sheet.button(QWizard::FinishButton)->isHidden());
        Click(sheet.m_pSaveTextTypePage->*c.radio);
        Click(sheet.button(QWizard::FinishButton));

        EXPECT_EQ(sheet.result(), QDialog::Accepted);
        EXPECT_EQ(sheet.GetMailboxDestination(), m_dir.path());
        EXPECT_EQ(sheet.GetSaveTextType(), c.format);
        const MigrationOptions options = sheet.GetMigrationOptions();
        // The options joined at Finish carry what each page stored when it was left.
        EXPECT_EQ(options.itemMask, ITEM_MASK_ALL & ~ITEM_MASK_CONTACT);
        EXPECT_EQ(options.dateFilter.mode, DATE_FILTER_PERIOD);
        EXPECT_EQ(options.dateFilter.periodIndex, 2);
        EXPECT_EQ(options.bodyFormat, c.format);
    }
    EXPECT_TRUE(m_boxes.Take().isEmpty());
}
