// The source files step on the real main window: its messages, the Ctrl keys that reach the buttons
// and still go on to their widget, Remove with and without a selection, Preview's checks, and
// Export's groups when the options sheet was cancelled before.
#include "1QuenlyWelcomeView.h"
#include "3QuenlySaveNsfToPst.h"
#include "DlgSelectDatabaseFiles.h"
#include "FileGroupSupport.h"
#include "FileListGrid.h"
#include "FilterAndMigrationPropertySheet.h"
#include "GroupWiseMailBoxDestination.h"
#include "MainFrame.h"
#include "NotesInstallation.h"
#include "OptionsDialogSupport.h"
#include "PavrelEmlConverterGuiView.h"

#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {
// Counts the key presses that reach the watched widget.
struct KeyCounter : QObject {
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress)
            ++presses;
        return false;
    }
    int presses = 0;
};
} // namespace

class SourceStepTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_EQ(NotesInstallation::Create(m_dir.filePath("notes"), nullptr), LNNOERROR);
        NotesInstallation::SetLocationOverride(m_dir.filePath("notes"));
        frame = std::make_unique<CMainFrame>();
        ASSERT_TRUE(frame->Create());
        frame->resize(1000, 700);
        frame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
        step = qobject_cast<C1QuenlyWelcomeView*>(frame->m_pMainView->GetStepView(TAB_SELECT_FILES));
        ASSERT_TRUE(step);
        list = step->m_pFileList;
    }
    void TearDown() override {
        frame->StopAllWork();
        frame.reset();
        NotesInstallation::SetLocationOverride(QString());
    }
    void Click(int id) {
        QPushButton* button = step->GetCommandButton(id) ? step->GetCommandButton(id) : step->GetButton(id);
        QTest::mouseClick(button, Qt::LeftButton);
    }
    QStringList Files() const {
        QStringList files;
        for (int row = 0; row < list->GetRowCount(); ++row)
            files << list->FileRow(row)->text(1);
        return files;
    }

    QTemporaryDir m_dir;
    MessageBoxRecorder boxes;
    std::unique_ptr<CMainFrame> frame;
    C1QuenlyWelcomeView* step = nullptr;
    CFileListGrid* list = nullptr;
    QObject watches;
};

TEST_F(SourceStepTest, RemoveAndItsMessages) {
    Click(IDC_REMOVE_FILE);
    Click(IDC_REMOVE_ALL_FILES);
    EXPECT_EQ(boxes.Take(), (QStringList{MSG_LIST_EMPTY, MSG_LIST_EMPTY}));
    EXPECT_FALSE(step->GetCommandButton(IDC_EXPAND_ALL)->isEnabled());
    EXPECT_FALSE(step->GetCommandButton(IDC_COLLAPSE_ALL)->isEnabled());

    step->AddDominoFileGroup("SALES", "Mail01/Pavrel", {"mail/a.nsf", "mail/b.nsf"});
    EXPECT_TRUE(step->GetCommandButton(IDC_COLLAPSE_ALL)->isEnabled());
    EXPECT_EQ(list->FileRow(0)->text(3), FILE_KIND_REMOTE);
    EXPECT_EQ(list->FileRow(0)->text(2), "Mail01/Pavrel");

    // Nothing selected, or only a group's header row: nothing is removed.
    Click(IDC_REMOVE_FILE);
    list->setCurrentItem(list->topLevelItem(0));
    Click(IDC_REMOVE_FILE);
    EXPECT_EQ(boxes.Take(), (QStringList{MSG_SELECT_ROW_TO_REMOVE, MSG_SELECT_ROW_TO_REMOVE}));
    EXPECT_EQ(list->GetRowCount(), 2);

    // The last row leaves no row selected.
    list->SelectRow(1);
    Click(IDC_REMOVE_FILE);
    EXPECT_EQ(Files(), QStringList{"mail/a.nsf"});
    EXPECT_FALSE(list->HasSelection());
    EXPECT_TRUE(boxes.Take().isEmpty());

    Click(IDC_REMOVE_ALL_FILES);
    EXPECT_EQ(list->GetRowCount(), 0);
    EXPECT_FALSE(step->GetCommandButton(IDC_COLLAPSE_ALL)->isEnabled());
}

// Expand All is offered while a group is closed and Collapse All while one is open, however the list
// came to be so: by the buttons, by a group's own key, by an addition (which opens every group) or by
// removing its last file.
TEST_F(SourceStepTest, ExpandAllAndCollapseAllAreOfferedOnlyWhereTheyHaveWorkToDo) {
    QPushButton* expandAll = step->GetCommandButton(IDC_EXPAND_ALL);
    QPushButton* collapseAll = step->GetCommandButton(IDC_COLLAPSE_ALL);
    const auto offered = [&] { return std::make_pair(expandAll->isEnabled(), collapseAll->isEnabled()); };
    using Offer = std::pair<bool, bool>; // Expand All, Collapse All
    EXPECT_EQ(offered(), Offer(false, false)) << "empty list";

    step->AddDominoFileGroup("SALES", "Mail01/Pavrel", {"mail/a.nsf"});
    step->AddDominoFileGroup(DEFAULT_GROUP_NAME, "", {"mail/b.nsf"});
    EXPECT_EQ(offered(), Offer(false, true)) << "every group open after an addition";
    Click(IDC_COLLAPSE_ALL);
    EXPECT_EQ(offered(), Offer(true, false)) << "every group closed";
    step->AddDominoFileGroup("SALES", "Mail01/Pavrel", {"mail/c.nsf"});
    EXPECT_EQ(offered(), Offer(false, true)) << "an addition opened every group again";

    // One group closed by its own key: both have work.
    list->setCurrentItem(list->topLevelItem(0));
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Left);
    ASSERT_FALSE(list->topLevelItem(0)->isExpanded());
    EXPECT_EQ(offered(), Offer(true, true)) << "one group open, one closed";
    Click(IDC_EXPAND_ALL);
    EXPECT_EQ(offered(), Offer(false, true));

    // Removing the files one by one: the list ends empty with nothing to open or close.
    while (list->GetRowCount() > 0) {
        list->SelectRow(0);
        Click(IDC_REMOVE_FILE);
    }
    EXPECT_EQ(offered(), Offer(false, false)) << "the last file removed";
    EXPECT_TRUE(boxes.Take().isEmpty());
}

TEST_F(SourceStepTest, CtrlKeysRunTheirCommandOnceAndStillReachTheirWidget) {
    step->AddDominoFileGroup(DEFAULT_GROUP_NAME, "Mail01/Pavrel", {"a.nsf", "b.nsf", "c.nsf"});
    list->SelectRow(0);
    list->setFocus();
    KeyCounter reachedFrame;
    frame->installEventFilter(&reachedFrame);

    // The list has no use for Ctrl+R: the key goes up to the window after removing one file.
    QTest::keyClick(list, Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(Files(), (QStringList{"b.nsf", "c.nsf"}));
    QTest::keyClick(list, Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(Files(), QStringList{"c.nsf"});
    EXPECT_GE(reachedFrame.presses, 2) << "the keys went on past the step";

    QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
    EXPECT_FALSE(list->topLevelItem(0)->isExpanded());
    QTest::keyClick(step->GetCommandButton(IDC_REMOVE_FILE), Qt::Key_E, Qt::ControlModifier);
    EXPECT_TRUE(list->topLevelItem(0)->isExpanded());

    // Ctrl+A opens the database dialog, wherever the focus is.
    int dialogs = 0;
    WhenModal<CDlgSelectDatabaseFiles>([&](CDlgSelectDatabaseFiles* dialog) {
        ++dialogs;
        dialog->reject();
    });
    QTest::keyClick(list, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(Files(), QStringList{"c.nsf"}) << "a cancelled dialog adds nothing";
    frame->removeEventFilter(&reachedFrame);

    EXPECT_EQ(C1QuenlyWelcomeView::GetToolTipText(IDC_REMOVE_FILE), "Remove selected file. (Ctrl + R)");
    EXPECT_EQ(C1QuenlyWelcomeView::GetToolTipText(IDC_STEP_NEXT), "");
}

TEST_F(SourceStepTest, PreviewNeedsASelectedNsfPath) {
    Click(IDC_STEP_PREVIEW);
    list->AddFileGroup(Group("SALES", {"/data/notes.txt", "/data/mail.nsf.bak"}));
    list->SelectRow(0);
    Click(IDC_STEP_PREVIEW);
    EXPECT_EQ(boxes.Take(), (QStringList{MSG_SELECT_FILE_TO_PREVIEW, MSG_ENTER_NSF_FILE}));
    EXPECT_EQ(frame->m_pMainView->GetCurrentTab(), TAB_SELECT_FILES);

    list->SelectRow(1); // the path holds ".NSF" without ending in it
    Click(IDC_STEP_PREVIEW);
    EXPECT_EQ(frame->m_pMainView->GetCurrentTab(), TAB_SELECT_FOLDERS);
    EXPECT_EQ(frame->GetNsfPath(), "/data/mail.nsf.bak");
    EXPECT_EQ(frame->GetGroupName(), "SALES");
    EXPECT_EQ(frame->GetServerName(), "");
}

TEST_F(SourceStepTest, ExportAfterACancelledSheetHandsOverTheListAsItStandsThen) {
    Click(IDC_STEP_NEXT);
    EXPECT_EQ(boxes.Take(), QStringList{MSG_ADD_FILE_TO_EXPORT});

    list->AddFileGroup(Group(DEFAULT_GROUP_NAME, {"a.nsf"}));
    WhenModal<CFilterAndMigrationPropertySheet>(
        [](CFilterAndMigrationPropertySheet* sheet) { sheet->reject(); });
    Click(IDC_STEP_NEXT);
    EXPECT_EQ(frame->m_pMainView->GetCurrentTab(), TAB_SELECT_FILES);

    step->AddDominoFileGroup("SALES", "Mail01/Pavrel", {"s.nsf"});
    const QString destination = m_dir.path();
    WhenModal<CFilterAndMigrationPropertySheet>(
        [destination](CFilterAndMigrationPropertySheet* sheet) { FinishOptionsSheet(sheet, destination); });
    Click(IDC_STEP_NEXT);
    // The run must not start here: the step's pause is ended before its worker is made.
    auto* saveStep = qobject_cast<C3QuenlySaveNsfToPst*>(frame->m_pMainView->GetStepView(TAB_MIGRATE));
    saveStep->RaiseStopFlags();

    EXPECT_EQ(frame->m_pMainView->GetCurrentTab(), TAB_MIGRATE);
    // The request names every database with its server and group, and the mailbox each goes into.
    const MigrationRequest& request = frame->GetRunRequest();
    EXPECT_EQ(request.run.destination, destination);
    EXPECT_EQ(request.mode, MIGRATION_MODE_ALL_FILES);
    ASSERT_EQ(request.run.mailboxes.size(), 2);
    EXPECT_EQ(request.run.mailboxes[0].mailboxName, "a");
    ASSERT_EQ(request.run.mailboxes[0].databases.size(), 1);
    EXPECT_EQ(request.run.mailboxes[0].databases[0].path, "a.nsf");
    EXPECT_EQ(request.run.mailboxes[0].databases[0].group, DEFAULT_GROUP_NAME);
    EXPECT_EQ(request.run.mailboxes[1].mailboxName, "SALES");
    ASSERT_EQ(request.run.mailboxes[1].databases.size(), 1);
    EXPECT_EQ(request.run.mailboxes[1].databases[0].path, "s.nsf");
    EXPECT_EQ(request.run.mailboxes[1].databases[0].server, "Mail01/Pavrel");
    EXPECT_FALSE(saveStep->IsRunning());
}

TEST_F(SourceStepTest, TheCommandButtonsShowThePicturesOfTheProgram) {
    const struct {
        int id;
        const char* picture;
    } buttons[] = {{IDC_ADD_FILES, "icon281_add_local"},         {IDC_ADD_DOMINO_FILES, "icon282_add_domino"},
                   {IDC_EXPAND_ALL, "icon283_expand_all"},       {IDC_REMOVE_FILE, "icon284_remove_file"},
                   {IDC_REMOVE_ALL_FILES, "icon285_remove_all"}, {IDC_COLLAPSE_ALL, "icon288_collapse_all"}};
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.picture);
        const QImage ours(QString(":/wizard/%1.png").arg(b.picture));
        ASSERT_FALSE(ours.isNull());
        const QImage shown = step->GetCommandButton(b.id)->icon().pixmap(16, 16).toImage();
        EXPECT_EQ(shown.convertToFormat(QImage::Format_ARGB32), ours.convertToFormat(QImage::Format_ARGB32));
    }
}
