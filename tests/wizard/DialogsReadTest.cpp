// The dialogs as people read them: every column heading whole at the smallest and a large size of
// its dialog, the sorted-column marking of the folder mapping grid, and the accessible name of every
// control as a screen reader gets it through Qt's accessibility interfaces.
#include "AboutDlg.h"
#include "DlgAddUserFolder.h"
#include "DlgAdvanceSettings.h"
#include "DlgDateRange.h"
#include "DlgDominoServerFiles.h"
#include "DlgSelectDatabaseFiles.h"
#include "FilterAndMigrationPropertySheet.h"
#include "FilterByItemProperty.h"
#include "GroupWiseMailBoxDestination.h"
#include "MailboxNameCombo.h"
#include "OsPaths.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLineEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {
// The dialogs shown as they open, the advanced settings on a program folder of the test's own.
class DialogsRead : public ::testing::Test {
protected:
    void SetUp() override {
        m_previousExeFolder = GetExeFolder();
        SetExeFolderOverride(m_programFolder.path());
    }
    void TearDown() override { SetExeFolderOverride(m_previousExeFolder); }

    template <class T, class... Args> T* Show(Args&&... args) {
        auto dialog = std::make_unique<T>(std::forward<Args>(args)...);
        T* shown = dialog.get();
        shown->show();
        m_dialogs.push_back(std::move(dialog));
        return shown;
    }
    // The options sheet with its pages, each page shown in turn by the caller.
    CFilterAndMigrationPropertySheet* ShowSheet() {
        auto* sheet = Show<CFilterAndMigrationPropertySheet>();
        sheet->AddPages();
        return sheet;
    }

    QTemporaryDir m_programFolder;
    QString m_previousExeFolder;
    std::vector<std::unique_ptr<QWidget>> m_dialogs;
};

QString Name(QWidget* widget) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible ? accessible->text(QAccessible::Name) : QStringLiteral("<not accessible>");
}

// Every control a screen reader meets in the window's accessibility tree that has no name, as
// "<class>" of its widget.
void CollectNameless(QAccessibleInterface* node, QStringList* nameless) {
    static const QAccessible::Role controls[] = {
        QAccessible::PushButton,   QAccessible::CheckBox,    QAccessible::RadioButton, QAccessible::ComboBox,
        QAccessible::EditableText, QAccessible::SpinBox,     QAccessible::List,        QAccessible::Table,
        QAccessible::Tree,         QAccessible::ProgressBar, QAccessible::Graphic};
    if (node->state().invisible)
        return;
    if (std::find(std::begin(controls), std::end(controls), node->role()) != std::end(controls) &&
        node->text(QAccessible::Name).trimmed().isEmpty()) {
        QObject* object = node->object();
        nameless->append(object ? QString::fromLatin1(object->metaObject()->className()) : QString("?"));
    }
    for (int i = 0; i < node->childCount(); ++i)
        if (QAccessibleInterface* child = node->child(i))
            CollectNameless(child, nameless);
}

QStringList Nameless(QWidget* window) {
    QStringList nameless;
    CollectNameless(QAccessible::queryAccessibleInterface(window), &nameless);
    return nameless;
}

// Headings of the window's lists and grids that do not stand whole in their view.
QStringList CutHeadings(QWidget* window) {
    QStringList cut;
    for (QHeaderView* header : window->findChildren<QHeaderView*>()) {
        if (header->orientation() != Qt::Horizontal || !header->isVisible())
            continue;
        for (int section = 0; section < header->count(); ++section) {
            const QString text = header->model()->headerData(section, Qt::Horizontal).toString();
            const int right = header->sectionViewportPosition(section) + header->sectionSize(section);
            if (header->sectionSize(section) < header->sectionSizeHint(section) || right > header->width())
                cut << text;
        }
    }
    return cut;
}
} // namespace

TEST_F(DialogsRead, EveryHeadingStandsWholeAtEverySize) {
    QStringList headings;
    auto* advance = Show<CDlgAdvanceSettings>();
    for (QWidget* dialog :
         {static_cast<QWidget*>(Show<CDlgSelectDatabaseFiles>()),
          static_cast<QWidget*>(Show<CDlgDominoServerFiles>()), static_cast<QWidget*>(advance)}) {
        SCOPED_TRACE(dialog->metaObject()->className());
        for (const QSize size : {QSize(1, 1), QSize(1280, 800)}) {
            dialog->resize(size); // the smallest is as small as the dialog lets itself be made
            QTest::qWait(1);
            EXPECT_EQ(CutHeadings(dialog), QStringList())
                << "at " << dialog->width() << "x" << dialog->height();
        }
        for (QHeaderView* header : dialog->findChildren<QHeaderView*>())
            for (int section = 0; section < header->count(); ++section)
                headings << header->model()->headerData(section, Qt::Horizontal).toString();
    }
    // The date ranges of the options sheet, on their page.
    CFilterAndMigrationPropertySheet* sheet = ShowSheet();
    sheet->setStartId(sheet->pageIds().value(2));
    sheet->restart();
    ASSERT_TRUE(sheet->m_pDatePage->m_listRanges->isVisible());
    for (const QSize size : {QSize(1, 1), QSize(1280, 800)}) {
        sheet->resize(size);
        QTest::qWait(1);
        EXPECT_EQ(CutHeadings(sheet), QStringList()) << "at " << sheet->width() << "x" << sheet->height();
    }
    // The two headings that were cut are among those looked at.
    EXPECT_TRUE(headings.contains("Domino Server Name"));
    EXPECT_TRUE(headings.contains("Default Lotus Notes Folders"));
}

// The grid's sorted-column marking is on; the grid is never sorted, so the mark stands on no column
// and the rows keep the mapping's order.
TEST_F(DialogsRead, FolderMappingGridMarksItsSortedColumn) {
    auto* dialog = Show<CDlgAdvanceSettings>();
    QHeaderView* header = dialog->m_wndFolderGrid->horizontalHeader();
    EXPECT_TRUE(header->isSortIndicatorShown());
    EXPECT_EQ(header->sortIndicatorSection(), -1);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(1) + 10, header->height() / 2));
    EXPECT_EQ(header->sortIndicatorSection(), -1);
    QStringList firstColumn;
    for (int row = 0; row < dialog->m_wndFolderGrid->rowCount(); ++row)
        firstColumn << dialog->m_wndFolderGrid->item(row, 0)->text();
    EXPECT_EQ(firstColumn, (QStringList{"Inbox", "Trash", "To Do", "Tasks"}));
}

TEST_F(DialogsRead, EveryControlOfTheDialogsHasTheNameAPersonSees) {
    auto* files = Show<CDlgSelectDatabaseFiles>();
    auto* domino = Show<CDlgDominoServerFiles>();
    auto* advance = Show<CDlgAdvanceSettings>();
    auto* add = Show<CDlgAddUserFolder>();
    auto* range = Show<CDlgDateRange>(nullptr);
    auto* about = Show<CAboutDlg>();
    advance->m_checkEditNames->setChecked(true);

    const struct {
        QWidget* control;
        QString name;
    } named[] = {
        // On this platform Qt names a combo box by the text it shows; the field one types into
        // carries the combo's name.
        {files->m_listFiles, "Database File"},
        {files->m_comboMailboxName->lineEdit(), MAILBOX_NAME_ACCESSIBLE_NAME},
        {domino->m_editServer, "Domino Server Name"},
        {domino->m_listServers, "Domino Server Name(s)"},
        {domino->m_listDatabases, "Domino Server nsf Files"},
        {domino->m_comboMailboxName->lineEdit(), MAILBOX_NAME_ACCESSIBLE_NAME},
        {domino->m_animation, DOMINO_ANIMATION_NAME},
        {advance->m_wndFolderGrid, "Edit Folder Name"},
        {add->m_editNotesFolder, "Lotus Notes Folder Name"},
        {add->m_editGroupWiseFolder, "GroupWise Folders"},
        {range->findChildren<QDateEdit*>().value(0), "From"},
        {range->findChildren<QDateEdit*>().value(1), "To"},
    };
    for (const auto& n : named) {
        ASSERT_NE(n.control, nullptr) << n.name.toStdString();
        EXPECT_EQ(Name(n.control), n.name) << n.control->metaObject()->className();
    }
    for (QWidget* dialog : std::initializer_list<QWidget*>{files, domino, advance, add, range, about})
        EXPECT_EQ(Nameless(dialog), QStringList()) << dialog->metaObject()->className();

    // The options sheet, page by page: the destination field among them.
    CFilterAndMigrationPropertySheet* sheet = ShowSheet();
    EXPECT_EQ(Name(sheet->m_pDestinationPage->m_editDestination), "Mailbox destination");
    EXPECT_EQ(Name(sheet->m_pDatePage->m_listRanges), "Select date range");
    for (const int page : sheet->pageIds()) {
        SCOPED_TRACE(page);
        sheet->setStartId(page);
        sheet->restart();
        sheet->m_pDatePage->m_radioUserDefined->setChecked(true);
        EXPECT_EQ(Nameless(sheet), QStringList());
    }
}
