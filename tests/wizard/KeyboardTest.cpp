// The wizard by keyboard alone in the real main window: Tab and Shift+Tab go round each step's
// controls and never into the hidden step tabs, Enter presses the focused button, the Alt letters
// press theirs, and a whole migration runs by keys from the first step to the mailbox, with the real
// engine. Message boxes and the file chooser are answered through their seams.
#include "1QuenlyWelcomeView.h"
#include "2QuenlyFolderTreeView.h"
#include "3QuenlySaveNsfToPst.h"
#include "DlgPleaseWait.h"
#include "DlgSelectDatabaseFiles.h"
#include "FileChooser.h"
#include "FileGroupSupport.h"
#include "FileListGrid.h"
#include "FilterAndMigrationPropertySheet.h"
#include "FolderTreeCtrl.h"
#include "GroupWiseMailBoxDestination.h"
#include "ItemListWnd.h"
#include "DlgRichTextPreview.h"
#include "ItemPreviewPane.h"
#include "MainFrame.h"
#include "MigrationCompleteDlg.h"
#include "MigrationStepFixture.h"
#include "OptionsDialogSupport.h"
#include "PavrelEmlConverterGuiView.h"

#include <QAccessible>
#include <QJsonArray>
#include <QListWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace {
// The focused control, or the active window when none has the focus.
QWidget* Focus() {
    return QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
}

// What a screen reader says the focused control is.
QString FocusName() {
    QAccessibleInterface* focus = Focus() ? QAccessible::queryAccessibleInterface(Focus()) : nullptr;
    return focus ? focus->text(QAccessible::Name) : QString();
}

// True once `window` is the active window (its keys go there); asks for it again while it waits, as
// a window manager would give it on a click.
bool Active(QWidget* window) {
    return WaitFor([window] {
        if (QApplication::activeWindow() == window)
            return true;
        window->activateWindow();
        return false;
    });
}

void Key(int key, Qt::KeyboardModifiers modifiers = {}) {
    ASSERT_NE(Focus(), nullptr);
    QTest::keyClick(Focus(), Qt::Key(key), modifiers);
}

// The names of the controls Tab (or Shift+Tab) visits, starting from the focused one, until it is
// back there (at most 20).
QStringList TabRound(bool backwards = false) {
    const QWidget* start = Focus();
    QStringList names{FocusName()};
    for (int i = 0; i < 20; ++i) {
        QTest::keyClick(Focus(), Qt::Key_Tab, backwards ? Qt::ShiftModifier : Qt::NoModifier);
        if (Focus() == start)
            return names;
        names << FocusName();
    }
    names << "(not round)";
    return names;
}

// Presses Tab until the control of that name has the focus.
bool TabTo(const QString& name) {
    for (int i = 0; i < 20 && Focus() && FocusName() != name; ++i)
        QTest::keyClick(Focus(), Qt::Key_Tab);
    return FocusName() == name;
}
bool TabTo(const QWidget* widget) {
    for (int i = 0; i < 20 && Focus() && Focus() != widget; ++i)
        QTest::keyClick(Focus(), Qt::Key_Tab);
    return Focus() == widget;
}

// A database whose folder "Projekte" has a subfolder, and a mail with an attachment in it.
QJsonObject SubfolderDatabase() {
    const auto mail = [](const QString& subject, const QString& folder, const QJsonArray& attachments = {}) {
        QJsonObject document{{"in", QJsonArray{folder}},
                             {"items", QJsonObject{{"Form", "Memo"},
                                                   {"Subject", subject},
                                                   {"From", "ann@example.com"},
                                                   {"SendTo", "bob@example.com"},
                                                   {"Body", QJsonObject{{"richtext", QJsonArray{"Body of " + subject}}}}}}};
        if (!attachments.isEmpty())
            document.insert("attachments", attachments);
        return document;
    };
    return QJsonObject{
        {"path", "mail/projects.nsf"},
        {"title", "Projects"},
        {"folders", QJsonArray{"($Inbox)", "Projekte", QString::fromUtf8("Projekte\\Kunde Müller")}},
        {"documents",
         QJsonArray{mail("Welcome", "($Inbox)"),
                    mail("Plan", "Projekte",
                         QJsonArray{QJsonObject{{"name", "plan.txt"}, {"text", "the plan, line by line"}}}),
                    mail("Offer", QString::fromUtf8("Projekte\\Kunde Müller")),
                    mail("Order", QString::fromUtf8("Projekte\\Kunde Müller"))}}};
}

class KeyboardTest : public MigrationStepFixture {
protected:
    void SetUp() override {
        BuildInstallation(3, QJsonArray{SubfolderDatabase()});
        frame = std::make_unique<CMainFrame>();
        ASSERT_TRUE(frame->Create());
        frame->resize(1000, 700);
        frame->show();
        ASSERT_TRUE(Active(frame.get()));
        source = qobject_cast<C1QuenlyWelcomeView*>(frame->m_pMainView->GetStepView(TAB_SELECT_FILES));
        folders = qobject_cast<C2QuenlyFolderTreeView*>(frame->m_pMainView->GetStepView(TAB_SELECT_FOLDERS));
        save = qobject_cast<C3QuenlySaveNsfToPst*>(frame->m_pMainView->GetStepView(TAB_MIGRATE));
        ASSERT_TRUE(source && folders && save);
    }
    void TearDown() override {
        SetOpenFilesChooser({});
        if (frame)
            frame->StopAllWork();
        frame.reset();
        MigrationStepFixture::TearDown();
    }
    QString LocalPath(const QString& database) const { return notesDir() + "/data/" + database; }
    // What the window manager does when a dialog without a parent closes, or the wait dialog goes:
    // the main window is active again, its focus where it was.
    void BackInTheWindow() { ASSERT_TRUE(Active(frame.get())); }
    bool FolderStepIdle() const {
        return !folders->IsWorking() && !folders->GetButton(IDC_STEP_NEXT)->isHidden() &&
               folders->GetFolderTree()->isEnabled();
    }

    // Export from the folder step by keys: the options sheet (the destination typed, Enter through its
    // pages), then the run to its end; each completion dialog is counted and closed with Enter.
    void ExportByKeysToTheEnd(int* completions) {
        WhenModalWhile<CFilterAndMigrationPropertySheet>(
            &watches, [this](CFilterAndMigrationPropertySheet* sheet) {
                ASSERT_TRUE(Active(sheet));
                ASSERT_TRUE(TabTo(sheet->m_pDestinationPage->m_editDestination));
                QTest::keyClicks(sheet->m_pDestinationPage->m_editDestination, destination + "/");
                for (int page = 1; page <= 3; ++page) {
                    Key(Qt::Key_Return);
                    ASSERT_EQ(sheet->currentId(), page);
                }
                Key(Qt::Key_Return);
            });
        WhenModalWhile<CMigrationCompleteDlg>(&watches, [completions](CMigrationCompleteDlg* dialog) {
            ++*completions;
            ASSERT_TRUE(Active(dialog));
            Key(Qt::Key_Return);
        });
        ASSERT_TRUE(TabTo("Export"));
        Key(Qt::Key_Return);
        ASSERT_EQ(frame->m_pMainView->GetCurrentTab(), int(TAB_MIGRATE));
        ASSERT_TRUE(
            WaitFor([&] { return !save->IsRunning() && save->GetButton(IDC_STEP_NEXT)->isVisible(); }, 120000));
    }

    std::unique_ptr<CMainFrame> frame;
    C1QuenlyWelcomeView* source = nullptr;
    C2QuenlyFolderTreeView* folders = nullptr;
    C3QuenlySaveNsfToPst* save = nullptr;
    MessageBoxRecorder boxes;
    QObject watches;
};
} // namespace

TEST_F(KeyboardTest, TabGoesRoundEachStepBothWaysAndEnterAndAltLettersPressButtons) {
    source->AddDominoFileGroup(DEFAULT_GROUP_NAME, SalesServer(), {"mail/gamma.nsf", "mail/delta.nsf"});
    source->m_pFileList->SelectRow(0);
    source->FocusFirstControl();
    // Expand All is disabled while every group is open.
    const QStringList forwards = {"Collapse All",
                                  "Add File(s)",
                                  "Add Domino File(s)",
                                  "Remove File",
                                  "Remove All Files",
                                  FILE_LIST_ACCESSIBLE_NAME,
                                  "Preview",
                                  "Export"};
    EXPECT_EQ(TabRound(), forwards);
    QStringList backwards = forwards;
    std::reverse(backwards.begin() + 1, backwards.end());
    EXPECT_EQ(TabRound(true), backwards);

    // Enter presses the focused button; the underlined letter with Alt presses its button wherever
    // the focus is.
    ASSERT_TRUE(TabTo("Remove File"));
    Key(Qt::Key_Return);
    EXPECT_EQ(source->m_pFileList->GetRowCount(), 1);
    ASSERT_TRUE(TabTo(FILE_LIST_ACCESSIBLE_NAME));
    Key(Qt::Key_L, Qt::AltModifier);
    EXPECT_TRUE(WaitFor([&] { return source->m_pFileList->GetRowCount() == 0; }));
    int dialogs = 0;
    WhenModalWhile<CDlgSelectDatabaseFiles>(&watches, [&](CDlgSelectDatabaseFiles* dialog) {
        ++dialogs;
        ASSERT_TRUE(Active(dialog));
        Key(Qt::Key_Escape);
    });
    Key(Qt::Key_A, Qt::AltModifier);
    EXPECT_TRUE(WaitFor([&] { return dialogs == 1; }));
    EXPECT_TRUE(boxes.Take().isEmpty());
}

// The first step's dialogs by keys: in the database dialog Enter presses the focused button (Cancel
// adds nothing, Add From Local adds a file even to an empty list) and Ok only from elsewhere; Escape
// cancels the options sheet of Export, as its Cancel does, and no run starts.
TEST_F(KeyboardTest, EnterPressesTheFocusedButtonAndEscapeCancelsTheOptionsSheet) {
    SetOpenFilesChooser([this](QWidget*, const QString&, const QString&, const QString&) {
        return QStringList{LocalPath("mail/alpha.nsf")};
    });
    // Each time: Enter on Add From Local with the list empty, then on Cancel, or in the list.
    for (const bool cancel : {true, false}) {
        WhenModalWhile<CDlgSelectDatabaseFiles>(&watches, [cancel](CDlgSelectDatabaseFiles* dialog) {
            ASSERT_TRUE(Active(dialog));
            ASSERT_TRUE(TabTo(dialog->m_buttonAddLocal));
            Key(Qt::Key_Return);
            ASSERT_TRUE(WaitFor([dialog] { return dialog->m_listFiles->topLevelItemCount() == 1; }));
            ASSERT_TRUE(dialog->isVisible());
            if (cancel)
                ASSERT_TRUE(TabTo(dialog->m_buttonCancel));
            else
                ASSERT_TRUE(TabTo(dialog->m_listFiles));
            Key(Qt::Key_Return);
        });
        ASSERT_TRUE(TabTo("Add File(s)"));
        Key(Qt::Key_Return);
        BackInTheWindow();
        EXPECT_EQ(source->m_pFileList->GetRowCount(), cancel ? 0 : 1) << (cancel ? "Cancel" : "Ok");
        EXPECT_TRUE(boxes.Take().isEmpty()) << "no \"" << DATABASE_FILES_NONE.toStdString() << "\"";
    }

    int sheets = 0;
    WhenModalWhile<CFilterAndMigrationPropertySheet>(
        &watches, [&sheets](CFilterAndMigrationPropertySheet* sheet) {
            ++sheets;
            ASSERT_TRUE(Active(sheet));
            ASSERT_TRUE(TabTo(sheet->m_pDestinationPage->m_editDestination));
            Key(Qt::Key_Escape);
        });
    ASSERT_TRUE(TabTo("Export"));
    Key(Qt::Key_Return);
    EXPECT_EQ(sheets, 1);
    EXPECT_EQ(frame->m_pMainView->GetCurrentTab(), int(TAB_SELECT_FILES));
    EXPECT_FALSE(save->IsRunning());
    EXPECT_TRUE(boxes.Take().isEmpty());
}

TEST_F(KeyboardTest, TabGoesRoundTheFolderStepFromTheTreeToExport) {
    frame->SetNsfPath(LocalPath("mail/alpha.nsf"));
    frame->SetGroupName(DEFAULT_GROUP_NAME);
    frame->GoToNextStep(TAB_SELECT_FILES);
    ASSERT_TRUE(WaitFor([&] { return FolderStepIdle(); }, 20000));
    BackInTheWindow();
    ASSERT_EQ(Focus(), folders->GetFolderTree());
    // The preview pane's own controls may come between the list and Back.
    const QStringList round = TabRound();
    ASSERT_FALSE(round.contains("(not round)")) << round.join(", ").toStdString();
    const QStringList ends = {FOLDER_TREE_ACCESSIBLE_NAME, ITEM_GRID_ACCESSIBLE_NAME, "Back", "Export"};
    QStringList seen;
    for (const QString& name : round)
        if (ends.contains(name))
            seen << name;
    EXPECT_EQ(seen, ends);
}

TEST_F(KeyboardTest, EnterAndEscapeOnTheWaitDialogAskToStopAndLeaveItShown) {
    frame->SetNsfPath(LocalPath("mail/alpha.nsf"));
    frame->GoToNextStep(TAB_SELECT_FILES);
    ASSERT_TRUE(WaitFor([&] { return FolderStepIdle(); }, 20000));
    BackInTheWindow();
    boxes.Take();
    boxes.questionReply = IDNO;
    frame->ShowWaitDialog(QString());
    CDlgPleaseWait* wait = frame->GetWaitDialog();
    ASSERT_TRUE(Active(wait));
    ASSERT_EQ(Focus(), wait->GetStopButton());
    Key(Qt::Key_Return);
    Key(Qt::Key_Escape);
    EXPECT_EQ(boxes.Take(), QStringList(2, MSG_STOP_CURRENT_PROCESS));
    EXPECT_TRUE(wait->isVisible()) << "still there to stop the work";
    frame->HideWaitDialog();
}

// Step 1: two databases added and one of them chosen; step 2: its folder tree, a folder's items and
// an item's preview, one folder unchecked, Export through the options sheet; step 3: the run with the
// real engine, the completion dialog, and Next back to step 1. Only keys, from start to end.
TEST_F(KeyboardTest, AWholeMigrationByKeysAlone) {
    // Step 1. The database dialog: Escape leaves it without a file, then Add From Local, Enter.
    SetOpenFilesChooser([this](QWidget*, const QString&, const QString&, const QString&) {
        return QStringList{LocalPath("mail/alpha.nsf"), LocalPath("mail/beta.nsf")};
    });
    EXPECT_EQ(FocusName(), "Add File(s)");
    int dialogs = 0;
    WhenModalWhile<CDlgSelectDatabaseFiles>(&watches, [&](CDlgSelectDatabaseFiles* dialog) {
        ++dialogs;
        ASSERT_TRUE(Active(dialog));
        Key(Qt::Key_Escape);
    });
    Key(Qt::Key_Return);
    ASSERT_EQ(dialogs, 1);
    ASSERT_EQ(source->m_pFileList->GetRowCount(), 0);
    BackInTheWindow();
    WhenModalWhile<CDlgSelectDatabaseFiles>(&watches, [](CDlgSelectDatabaseFiles* dialog) {
        ASSERT_TRUE(Active(dialog));
        Key(Qt::Key_L, Qt::AltModifier);
        ASSERT_TRUE(WaitFor([dialog] { return dialog->m_listFiles->topLevelItemCount() == 2; }));
        Key(Qt::Key_Return);
    });
    Key(Qt::Key_A, Qt::AltModifier);
    ASSERT_TRUE(WaitFor([&] { return source->m_pFileList->GetRowCount() == 2; }));
    BackInTheWindow();
    EXPECT_EQ(FocusName(), "Add File(s)");

    // The list by keys: down to alpha's row, then Preview.
    ASSERT_TRUE(TabTo(FILE_LIST_ACCESSIBLE_NAME));
    QStringList row;
    for (int i = 0; i < 4 && !row.value(1).endsWith("alpha.nsf"); ++i) {
        Key(Qt::Key_Down);
        row.clear();
        source->m_pFileList->GetSelectedRow(&row);
    }
    ASSERT_TRUE(row.value(1).endsWith("alpha.nsf")) << row.join(", ");
    ASSERT_TRUE(TabTo("Preview"));
    Key(Qt::Key_Return);
    ASSERT_EQ(frame->m_pMainView->GetCurrentTab(), int(TAB_SELECT_FOLDERS));

    // Step 2. The keyboard is in the tree once it is filled.
    ASSERT_TRUE(WaitFor([&] { return FolderStepIdle(); }, 20000));
    BackInTheWindow();
    CFolderTreeCtrl* tree = folders->GetFolderTree();
    EXPECT_EQ(Focus(), tree);
    auto goTo = [&](const QString& level) {
        for (int i = 0; i < 20 && tree->currentItem() && tree->currentItem()->text(0) != level; ++i)
            Key(Qt::Key_Down);
        return tree->currentItem() && tree->currentItem()->text(0) == level;
    };
    // The root and Projekte unchecked with Space; Enter on the inbox lists its items.
    Key(Qt::Key_Home);
    ASSERT_TRUE(goTo("NSF File"));
    Key(Qt::Key_Space);
    ASSERT_TRUE(goTo("Projekte"));
    Key(Qt::Key_Space);
    EXPECT_FALSE(CFolderTreeCtrl::IsChecked(tree->currentItem()));
    Key(Qt::Key_Home);
    ASSERT_TRUE(goTo("($Inbox)"));
    Key(Qt::Key_Return);
    ASSERT_TRUE(WaitFor([&] { return FolderStepIdle(); }, 20000));
    BackInTheWindow();
    CItemListWnd* items = folders->GetItemList();
    ASSERT_EQ(items->GetItemCount(), 2);
    EXPECT_EQ(Focus(), tree) << "back in the tree after the listing";
    // Into the grid, and Down previews the row it moves to.
    ASSERT_TRUE(TabTo(items->GetGrid()));
    Key(Qt::Key_Down);
    Key(Qt::Key_Down);
    EXPECT_EQ(folders->GetPreviewPane()->m_strSubject, items->GetItemText(2, 1));
    EXPECT_FALSE(folders->GetPreviewPane()->m_strSubject.isEmpty());

    // Export and step 3's run to its end, by keys.
    int completions = 0;
    ASSERT_NO_FATAL_FAILURE(ExportByKeysToTheEnd(&completions));
    QTest::qWait(50);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(boxes.Take(), QStringList{MSG_CLOSE_GROUPWISE});

    // The mailbox holds each checked folder as the driver migrates it, and nothing of Projekte.
    MailboxContents mailbox;
    ASSERT_TRUE(ReadMailbox(destination + "/alpha/", &mailbox));
    const MailboxContents driver = DriverMailbox("mail/alpha.nsf");
    ASSERT_TRUE(driver.contains("Projekte") && driver.contains("Inbox"));
    EXPECT_FALSE(mailbox.contains("Projekte"));
    EXPECT_EQ(mailbox.value("Inbox"), driver.value("Inbox"));
    for (auto [folder, subjects] : mailbox.asKeyValueRange())
        EXPECT_EQ(subjects, driver.value(folder)) << folder.toStdString();

    // Next, by keys, starts again with an empty list.
    BackInTheWindow();
    ASSERT_TRUE(TabTo("Next"));
    Key(Qt::Key_Return);
    EXPECT_EQ(frame->m_pMainView->GetCurrentTab(), int(TAB_SELECT_FILES));
    EXPECT_EQ(source->m_pFileList->GetRowCount(), 0);
}

// The folder step and the run by keys alone on a database whose folder has a subfolder: Space on the
// parent checks the subfolder with it, as the mouse does, so the run exports both. On the way every
// Tab stop of the step has a name, the preview pane and its attachment list among them.
TEST_F(KeyboardTest, SpaceOnAParentFolderExportsItsSubfoldersAndEveryTabStopHasAName) {
    frame->SetNsfPath(LocalPath("mail/projects.nsf"));
    frame->SetGroupName(DEFAULT_GROUP_NAME);
    frame->GoToNextStep(TAB_SELECT_FILES);
    ASSERT_TRUE(WaitFor([&] { return FolderStepIdle(); }, 20000));
    BackInTheWindow();
    CFolderTreeCtrl* tree = folders->GetFolderTree();
    ASSERT_EQ(Focus(), tree);
    const QString customer = QString::fromUtf8("Kunde Müller");
    auto goTo = [&](const QString& level) {
        Key(Qt::Key_Home);
        for (int i = 0; i < 20 && tree->currentItem() && tree->currentItem()->text(0) != level; ++i)
            Key(Qt::Key_Down);
        return tree->currentItem() && tree->currentItem()->text(0) == level;
    };
    auto checked = [&](const QString& level) {
        return goTo(level) && CFolderTreeCtrl::IsChecked(tree->currentItem());
    };
    // Both unchecked by Space, the subfolder first; then Space on the parent checks both.
    ASSERT_TRUE(goTo(customer));
    Key(Qt::Key_Space);
    ASSERT_TRUE(goTo("Projekte"));
    Key(Qt::Key_Space);
    EXPECT_FALSE(checked("Projekte"));
    EXPECT_FALSE(checked(customer));
    ASSERT_TRUE(goTo("Projekte"));
    Key(Qt::Key_Space);
    EXPECT_TRUE(checked("Projekte"));
    EXPECT_TRUE(checked(customer));

    // Enter lists Projekte; in the grid Down previews the mail with the attachment.
    ASSERT_TRUE(goTo("Projekte"));
    Key(Qt::Key_Return);
    ASSERT_TRUE(WaitFor([&] { return FolderStepIdle(); }, 20000));
    BackInTheWindow();
    CItemListWnd* items = folders->GetItemList();
    ASSERT_EQ(items->GetItemCount(), 1);
    ASSERT_TRUE(TabTo(items->GetGrid()));
    Key(Qt::Key_Down);
    CItemPreviewPane* pane = folders->GetPreviewPane();
    ASSERT_EQ(pane->m_strSubject, "Plan");
    ASSERT_TRUE(pane->m_attachmentList->isVisible());
    // Round the step by Tab: every stop has a name, the pane and its list too.
    const QStringList round = TabRound();
    ASSERT_FALSE(round.contains("(not round)")) << round.join(", ").toStdString();
    for (const QString& name : round)
        EXPECT_FALSE(name.trimmed().isEmpty()) << round.join(", ").toStdString();
    EXPECT_TRUE(round.contains(PREVIEW_PANE_ACCESSIBLE_NAME)) << round.join(", ").toStdString();
    EXPECT_TRUE(round.contains(PREVIEW_ATTACHMENTS_ACCESSIBLE_NAME)) << round.join(", ").toStdString();
    EXPECT_FALSE(round.contains(PREVIEW_TEXT_ACCESSIBLE_NAME)) << "the focus's stand-in is no Tab stop";

    // Export and the run, by keys.
    int completions = 0;
    ASSERT_NO_FATAL_FAILURE(ExportByKeysToTheEnd(&completions));
    EXPECT_EQ(completions, 1);

    // Every folder was checked again: the mailbox is the driver's, the subfolder's mails in it.
    MailboxContents mailbox;
    ASSERT_TRUE(ReadMailbox(destination + "/projects/", &mailbox));
    const MailboxContents driver = DriverMailbox("mail/projects.nsf");
    EXPECT_EQ(mailbox.value("Projekte\\" + customer), (QStringList{"Offer", "Order"}));
    EXPECT_EQ(mailbox, driver);
}
