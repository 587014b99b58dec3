// The folder selection step in the real main frame over a real Notes installation: the tree filled
// by the enumeration worker, a folder listed by the listing worker, two folders checked and exported
// through the options sheet, Stop during an enumeration, and the window going away during a listing.
#include "1QuenlyWelcomeView.h"
#include "2QuenlyFolderTreeView.h"
#include "3QuenlySaveNsfToPst.h"
#include "AccountChecks.h"
#include "DlgPleaseWait.h"
#include "DlgSelectDatabaseFiles.h"
#include "FileChooser.h"
#include "FileListGrid.h"
#include "FilterAndMigrationPropertySheet.h"
#include "FolderTreeCtrl.h"
#include "GroupWiseMailBoxDestination.h"
#include "ItemListWnd.h"
#include "ItemPreviewPane.h"
#include "MailboxNameCombo.h"
#include "MainFrame.h"
#include "MigrationCompleteDlg.h"
#include "MigrationStepFixture.h"
#include "OptionsDialogSupport.h"
#include "PavrelEmlConverterGuiView.h"
#include "RunLog.h"
#include "WizardSeams.h"

#include <QAccessible>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace {
QJsonObject Mail(const QString& subject, const QString& folder) {
    return QJsonObject{
        {"in", QJsonArray{folder}},
        {"items", QJsonObject{{"Form", "Memo"},
                              {"Subject", subject},
                              {"From", "ann@example.com"},
                              {"Body", QJsonObject{{"richtext", QJsonArray{"Body of " + subject}}}}}}};
}

QTreeWidgetItem* Child(QTreeWidgetItem* parent, const QString& text) {
    for (int i = 0; parent && i < parent->childCount(); ++i)
        if (parent->child(i)->text(0) == text)
            return parent->child(i);
    return nullptr;
}

class FolderStepTest : public MigrationStepFixture {
protected:
    void TearDown() override {
        SetOpenFilesChooser({});
        if (m_frame)
            m_frame->StopAllWork();
        m_frame.reset();
        SetModalDialogRunner(m_previousRunner);
        qunsetenv("PAVREL_NOTES_DIR");
        MigrationStepFixture::TearDown();
    }

    // The installation: one database "mail/test.nsf" with these folders and documents.
    void Build(const QJsonArray& folders, const QJsonArray& documents, const QJsonArray& views = {}) {
        BuildNotes(QJsonObject{{"databases", QJsonArray{QJsonObject{{"path", "mail/test.nsf"},
                                                                    {"title", "Test"},
                                                                    {"views", views},
                                                                    {"folders", folders},
                                                                    {"documents", documents}}}}});
        qputenv("PAVREL_NOTES_DIR", notesDir().toUtf8());
    }

    // The main window on its first step, then the folder step for "mail/test.nsf" as Preview opens it.
    C2QuenlyFolderTreeView* OpenFolderStep() {
        m_frame = std::make_unique<CMainFrame>();
        EXPECT_TRUE(m_frame->Create());
        m_frame->resize(1000, 700);
        m_frame->show();
        m_frame->SetNsfPath("mail/test.nsf");
        m_frame->SetGroupName(DEFAULT_GROUP_NAME);
        m_frame->SetServerName(QString());
        m_frame->GoToNextStep(TAB_SELECT_FILES);
        auto* step =
            qobject_cast<C2QuenlyFolderTreeView*>(m_frame->m_pMainView->GetStepView(TAB_SELECT_FOLDERS));
        EXPECT_NE(step, nullptr);
        return step;
    }

    // The main window as a user starts it: `database` added through its dialog (under `group`, the
    // default group when empty), selected, and Preview; returns once the folder step has listed its
    // folders.
    void PreviewThroughTheWindow(const QString& database, const QString& group = QString()) {
        m_frame = std::make_unique<CMainFrame>();
        ASSERT_TRUE(m_frame->Create());
        m_frame->resize(1000, 700);
        m_frame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_frame.get()));
        auto* source =
            qobject_cast<C1QuenlyWelcomeView*>(m_frame->m_pMainView->GetStepView(TAB_SELECT_FILES));
        m_step = qobject_cast<C2QuenlyFolderTreeView*>(m_frame->m_pMainView->GetStepView(TAB_SELECT_FOLDERS));
        m_save = qobject_cast<C3QuenlySaveNsfToPst*>(m_frame->m_pMainView->GetStepView(TAB_MIGRATE));
        ASSERT_TRUE(source && m_step && m_save);
        SetOpenFilesChooser([database](QWidget*, const QString&, const QString&, const QString&) {
            return QStringList{database};
        });
        WhenModalWhile<CDlgSelectDatabaseFiles>(&m_watches, [group](CDlgSelectDatabaseFiles* dialog) {
            QTest::mouseClick(dialog->m_buttonAddLocal, Qt::LeftButton);
            if (!group.isEmpty()) {
                QTest::mouseClick(dialog->m_checkMailboxName, Qt::LeftButton, {},
                                  QPoint(6, dialog->m_checkMailboxName->height() / 2));
                dialog->m_comboMailboxName->setEditText(group);
            }
            QTest::mouseClick(dialog->m_buttonOk, Qt::LeftButton);
        });
        QTest::mouseClick(source->GetCommandButton(IDC_ADD_FILES), Qt::LeftButton);
        ASSERT_EQ(source->m_pFileList->GetRowCount(), 1);
        source->m_pFileList->SelectRow(0);
        QTest::mouseClick(source->GetButton(IDC_STEP_PREVIEW), Qt::LeftButton);
        ASSERT_EQ(m_frame->m_pMainView->GetCurrentTab(), int(TAB_SELECT_FOLDERS));
        ASSERT_TRUE(WaitFor([&] { return Idle(m_step); }, 20000));
    }

    static bool Idle(C2QuenlyFolderTreeView* step) {
        return !step->IsWorking() && !step->GetButton(IDC_STEP_NEXT)->isHidden() &&
               step->GetFolderTree()->isEnabled();
    }

    static void ClickLabel(CFolderTreeCtrl* tree, QTreeWidgetItem* item) {
        tree->scrollToItem(item);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->LabelRect(item).center());
    }
    static void ClickBox(CFolderTreeCtrl* tree, QTreeWidgetItem* item) {
        tree->scrollToItem(item);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->CheckBoxRect(item).center());
    }

    // Export from the folder step with the options sheet's defaults into `out`; returns once the run
    // has ended as the user sees it.
    void ExportAndWait(const QString& out) {
        WhenModalWhile<CFilterAndMigrationPropertySheet>(
            &m_watches, [out](CFilterAndMigrationPropertySheet* sheet) { FinishOptionsSheet(sheet, out); });
        WhenModalWhile<CMigrationCompleteDlg>(&m_watches,
                                              [](CMigrationCompleteDlg* dialog) { dialog->accept(); });
        QTest::mouseClick(m_step->GetButton(IDC_STEP_NEXT), Qt::LeftButton);
        ASSERT_EQ(m_frame->m_pMainView->GetCurrentTab(), int(TAB_MIGRATE));
        ASSERT_TRUE(WaitFor(
            [&] { return !m_save->IsRunning() && m_save->GetButton(IDC_STEP_NEXT)->isVisible(); }, 120000));
        QTest::qWait(50);
    }

    // A mail database whose user folder's name begins like the view of every document: two mails in
    // the inbox, two in "$Allgemein", one filed in both, and two taken out of the inbox that only
    // "($All)" lists; "($All)" lists every one. Returns every subject, once each.
    QStringList BuildAllgemein() {
        QJsonArray documents;
        QStringList subjects;
        auto add = [&](const QString& subject, const QStringList& folders) {
            QJsonObject mail = Mail(subject, folders.value(0, "($All)"));
            mail["in"] = QJsonArray::fromStringList(folders + QStringList{"($All)"});
            documents.append(mail);
            subjects << subject;
        };
        add("Inbox 1", {"($Inbox)"});
        add("Inbox 2", {"($Inbox)"});
        add("Allgemein 1", {"$Allgemein"});
        add("Allgemein 2", {"$Allgemein"});
        add("Filed twice", {"($Inbox)", "$Allgemein"});
        add("Taken out 1", {});
        add("Taken out 2", {});
        Build({"($Inbox)", "$Allgemein"}, documents, {"($All)"});
        subjects.sort();
        return subjects;
    }

    std::unique_ptr<CMainFrame> m_frame;
    C2QuenlyFolderTreeView* m_step = nullptr;
    C3QuenlySaveNsfToPst* m_save = nullptr;
    MessageBoxRecorder m_boxes;
    QObject m_watches;
    ModalDialogRunner m_previousRunner = SetModalDialogRunner({});
};
} // namespace

TEST_F(FolderStepTest, AWholeRunOfTwoCheckedFoldersFromPreviewToTheMailbox) {
    QJsonArray documents;
    for (int i = 0; i < 3; ++i)
        documents.append(Mail(QString("Inbox mail %1").arg(i), "($Inbox)"));
    documents.append(Mail("Plan", "Projects\\2026"));
    documents.append(Mail("Review", "Projects\\2026"));
    documents.append(Mail("Old", "Archive"));
    const QJsonObject contact{{"Form", "Person"},
                              {"FullName", "Carl Contact"},
                              {"LastName", "Contact"},
                              {"MiddleInitial", "C"},
                              {"MailAddress", "carl@example.com"}};
    documents.append(QJsonObject{{"in", QJsonArray{"Archive"}}, {"items", contact}});
    Build({"($Inbox)", "Projects", "Projects\\2026", "Archive"}, documents, {"($All)"});
    const QString database = notesDir() + "/data/mail/test.nsf";
    const QString out = dir.path() + "/dest";
    QDir().mkpath(out);

    ASSERT_NO_FATAL_FAILURE(PreviewThroughTheWindow(database));
    C2QuenlyFolderTreeView* step = m_step;
    C3QuenlySaveNsfToPst* save = m_save;

    // The tree: every listed folder under the root, ($All) unchecked, the rest checked.
    CFolderTreeCtrl* tree = step->GetFolderTree();
    QTreeWidgetItem* root = tree->GetRootItem();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->text(0), "NSF File");
    EXPECT_TRUE(root->isExpanded());
    QTreeWidgetItem* inbox = Child(root, "($Inbox)");
    QTreeWidgetItem* projects = Child(root, "Projects");
    QTreeWidgetItem* year = Child(projects, "2026");
    QTreeWidgetItem* archive = Child(root, "Archive");
    QTreeWidgetItem* all = Child(root, "($All)");
    ASSERT_TRUE(inbox && projects && year && archive && all);
    EXPECT_EQ(CFolderTreeCtrl::GetItemData(inbox), 3u);
    EXPECT_EQ(CFolderTreeCtrl::GetItemData(year), 2u);
    EXPECT_EQ(CFolderTreeCtrl::GetItemData(projects), 0u);
    EXPECT_FALSE(CFolderTreeCtrl::IsChecked(all));
    for (QTreeWidgetItem* item : {root, inbox, projects, year, archive})
        EXPECT_TRUE(CFolderTreeCtrl::IsChecked(item)) << item->text(0).toStdString();
    EXPECT_TRUE(step->GetButton(IDC_STEP_STOP)->isHidden());

    // A contact's preview shows its kind and no texts; an item the database does not hold shows none.
    CItemPreviewPane* pane = step->GetPreviewPane();
    ClickLabel(tree, archive);
    ASSERT_TRUE(WaitFor([&] { return Idle(step); }, 20000));
    ASSERT_EQ(step->GetItemList()->GetModel()->rowCount(), 2);
    const int contactRow = step->GetItemList()->GetItemText(1, 1) == "Old" ? 2 : 1;
    EXPECT_TRUE(step->GetItemList()->GetItemText(contactRow, 0).startsWith("From : "))
        << step->GetItemList()->GetItemText(contactRow, 0);
    step->HandleMessage(WM_ITEM_SELECTED, step->GetItemList()->GetItemData(contactRow), contactRow);
    EXPECT_EQ(pane->m_kind, PREVIEW_KIND_CONTACT);
    EXPECT_TRUE(pane->m_strFrom.isEmpty() && pane->m_strSubject.isEmpty());
    step->HandleMessage(WM_ITEM_SELECTED, 0x7FFFFF, 1);
    EXPECT_EQ(pane->m_kind, PREVIEW_KIND_NONE);
    EXPECT_TRUE(pane->m_strSubject.isEmpty() && pane->GetBodyText().isEmpty());

    // A folder click lists its items.
    ClickLabel(tree, year);
    ASSERT_TRUE(WaitFor([&] { return Idle(step); }, 20000));
    CItemListWnd* list = step->GetItemList();
    ASSERT_EQ(list->GetModel()->rowCount(), 2);
    EXPECT_EQ(list->GetItemText(1, 1), "Plan");
    EXPECT_EQ(list->GetItemText(2, 1), "Review");
    EXPECT_EQ(list->GetItemText(1, 0), "ann@example.com");
    EXPECT_NE(list->GetItemData(1), 0u);
    EXPECT_EQ(pane->m_kind, PREVIEW_KIND_NONE) << "a folder click forgets the item shown";

    // A row click previews its item; Down moves to the next row and previews that one.
    QTableView* grid = list->GetGrid();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(grid->model()->index(0, 1)).center());
    EXPECT_EQ(pane->m_kind, PREVIEW_KIND_MAIL);
    EXPECT_EQ(pane->m_strSubject, "Plan");
    EXPECT_EQ(pane->m_strFrom, "ann@example.com");
    EXPECT_EQ(pane->m_strDate, list->GetItemText(1, 2));
    EXPECT_TRUE(pane->GetBodyText().contains("Body of Plan")) << pane->GetBodyText();
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(pane->m_strSubject, "Review");
    EXPECT_TRUE(pane->GetBodyText().contains("Body of Review")) << pane->GetBodyText();
    // Every key that moves the current row previews the row it lands on, as a click on it does.
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QString subject;
    } moves[] = {{Qt::Key_Home, Qt::ControlModifier, "Plan"},
                 {Qt::Key_End, Qt::ControlModifier, "Review"},
                 {Qt::Key_PageUp, Qt::NoModifier, "Plan"},
                 {Qt::Key_PageDown, Qt::NoModifier, "Review"},
                 {Qt::Key_Up, Qt::NoModifier, "Plan"}};
    for (const auto& move : moves) {
        QTest::keyClick(grid, move.key, move.modifiers);
        EXPECT_EQ(pane->m_strSubject, move.subject)
            << QKeySequence(move.key | move.modifiers).toString().toStdString();
    }
    // A screen reader's select, of a row or of a cell, previews that row and the arrows go on from it.
    QAccessibleInterface* gridAccessible = QAccessible::queryAccessibleInterface(grid);
    ASSERT_TRUE(gridAccessible && gridAccessible->tableInterface());
    ASSERT_TRUE(gridAccessible->tableInterface()->selectRow(1));
    EXPECT_EQ(pane->m_strSubject, "Review");
    QTest::keyClick(grid, Qt::Key_Up);
    EXPECT_EQ(pane->m_strSubject, "Plan");
    QAccessibleInterface* cell = gridAccessible->tableInterface()->cellAt(1, 2);
    ASSERT_TRUE(cell && cell->actionInterface());
    cell->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_EQ(pane->m_strSubject, "Review");

    // Exactly the inbox and the year folder stay checked.
    for (QTreeWidgetItem* item : {root, projects, archive})
        ClickBox(tree, item);
    QStringList checked;
    tree->GetCheckedFolders(&checked);
    ASSERT_EQ(checked, QStringList({"($Inbox)\\", "Projects\\2026\\"}));

    // Export through the options sheet; the migration step runs those folders with the real engine.
    WhenModalWhile<CFilterAndMigrationPropertySheet>(
        &m_watches, [out](CFilterAndMigrationPropertySheet* sheet) { FinishOptionsSheet(sheet, out); });
    int completions = 0;
    WhenModalWhile<CMigrationCompleteDlg>(&m_watches, [&](CMigrationCompleteDlg* dialog) {
        ++completions;
        dialog->accept();
    });
    QTest::mouseClick(step->GetButton(IDC_STEP_NEXT), Qt::LeftButton);
    ASSERT_EQ(m_frame->m_pMainView->GetCurrentTab(), int(TAB_MIGRATE));
    // The run's request names the database, its group and exactly the folders checked.
    const MigrationRequest& request = m_frame->GetRunRequest();
    EXPECT_EQ(request.mode, MIGRATION_MODE_CHOSEN_FOLDERS);
    ASSERT_EQ(request.run.mailboxes.size(), 1);
    ASSERT_EQ(request.run.mailboxes[0].databases.size(), 1);
    EXPECT_FALSE(request.run.mailboxes[0].databases[0].wholeDatabase);
    EXPECT_EQ(request.run.mailboxes[0].databases[0].chosenFolders,
              QStringList({"($Inbox)\\", "Projects\\2026\\"}));
    EXPECT_EQ(request.run.destination, out);
    ASSERT_TRUE(
        WaitFor([&] { return !save->IsRunning() && save->GetButton(IDC_STEP_NEXT)->isVisible(); }, 120000));
    QTest::qWait(50);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(m_boxes.Take(), QStringList({MSG_CLOSE_GROUPWISE}));

    MailboxContents mailbox;
    ASSERT_TRUE(ReadMailbox(out + "/test/", &mailbox));
    const MailboxContents expected{{"Inbox", {"Inbox mail 0", "Inbox mail 1", "Inbox mail 2"}},
                                   {"Projects\\2026", {"Plan", "Review"}}};
    EXPECT_EQ(mailbox, expected);
}

// Chosen folders of a database listed under a named group go into that group's mailbox, and the row
// and the run log name the group and the mailbox the engine made.
TEST_F(FolderStepTest, AnExportOfChosenFoldersOfANamedGroupGoesIntoTheGroupsMailbox) {
    Build({"($Inbox)"}, {Mail("Sales mail", "($Inbox)")});
    const QString out = dir.path() + "/dest";
    QDir().mkpath(out);
    ASSERT_NO_FATAL_FAILURE(PreviewThroughTheWindow(notesDir() + "/data/mail/test.nsf", "Sales"));
    WhenModalWhile<CFilterAndMigrationPropertySheet>(
        &m_watches, [out](CFilterAndMigrationPropertySheet* sheet) { FinishOptionsSheet(sheet, out); });
    WhenModalWhile<CMigrationCompleteDlg>(&m_watches,
                                          [](CMigrationCompleteDlg* dialog) { dialog->accept(); });
    QTest::mouseClick(m_step->GetButton(IDC_STEP_NEXT), Qt::LeftButton);
    ASSERT_EQ(m_frame->m_pMainView->GetCurrentTab(), int(TAB_MIGRATE));
    ASSERT_TRUE(WaitFor([&] { return !m_save->IsRunning() && m_save->GetButton(IDC_STEP_NEXT)->isVisible(); },
                        120000));
    QTest::qWait(50);

    ASSERT_EQ(m_save->m_statusList->topLevelItemCount(), 1);
    EXPECT_EQ(m_save->m_statusList->topLevelItem(0)->text(0), "SALES");
    EXPECT_EQ(m_save->m_statusList->topLevelItem(0)->text(3), STATUS_SAVE_DONE)
        << RunLogText(m_save->GetLastAccount()).toStdString();
    const RunAccount& account = m_save->GetLastAccount();
    ASSERT_EQ(account.databases.size(), 1);
    EXPECT_EQ(account.databases[0].mailboxFolder, out + "/SALES");
    MailboxContents mailbox;
    ASSERT_TRUE(ReadMailbox(out + "/SALES/", &mailbox));
    EXPECT_EQ(mailbox.value("Inbox"), QStringList{"Sales mail"});
    QFile log(account.logPath);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(text.contains("group \"SALES\", mailbox \"" + out + "/SALES\"")) << text.toStdString();
}

// An Export of chosen folders that the engine refuses item by item (its mailbox is full): the run's
// row says the database failed, and the caption and the completion dialog say what did not arrive.
TEST_F(FolderStepTest, AnExportTheEngineRefusesSaysSoInItsRowCaptionAndDialog) {
    QJsonArray documents;
    for (int i = 0; i < 3; ++i) {
        QJsonObject mail = Mail(QString("Big %1").arg(i), "($Inbox)");
        QJsonObject items = mail["items"].toObject();
        items["Body"] = QString("word%1 ").arg(i).repeated(50000); // too big for the limited store
        mail["items"] = items;
        documents.append(mail);
    }
    Build({"($Inbox)"}, documents);
    UseEngineWithFileSizeLimit(250);
    const QString out = dir.path() + "/dest";
    QDir().mkpath(out);
    ASSERT_NO_FATAL_FAILURE(PreviewThroughTheWindow(notesDir() + "/data/mail/test.nsf"));

    WhenModalWhile<CFilterAndMigrationPropertySheet>(
        &m_watches, [out](CFilterAndMigrationPropertySheet* sheet) { FinishOptionsSheet(sheet, out); });
    QString shortfall;
    WhenModalWhile<CMigrationCompleteDlg>(&m_watches, [&](CMigrationCompleteDlg* dialog) {
        auto* label = dialog->findChild<QLabel*>("MigrationShortfallText");
        shortfall = label ? label->text() : QString("(none)");
        dialog->accept();
    });
    QTest::mouseClick(m_step->GetButton(IDC_STEP_NEXT), Qt::LeftButton);
    ASSERT_EQ(m_frame->m_pMainView->GetCurrentTab(), int(TAB_MIGRATE));
    ASSERT_TRUE(WaitFor([&] { return !m_save->IsRunning() && m_save->GetButton(IDC_STEP_NEXT)->isVisible(); },
                        120000));
    QTest::qWait(50);

    ASSERT_TRUE(m_save->m_statusList->isVisible());
    ASSERT_EQ(m_save->m_statusList->topLevelItemCount(), 1);
    EXPECT_EQ(m_save->m_statusList->topLevelItem(0)->text(3), STATUS_SAVE_FAILED);
    const RunAccount& account = m_save->GetLastAccount();
    EXPECT_EQ(account.Totals().listed, 3);
    EXPECT_EQ(account.Totals().notMigrated, 3);
    ExpectAccountAddsUp(account);
    EXPECT_EQ(account.Totals().written, StoredItems(out + "/test/"));
    const QString outcome = RunOutcomeText(account);
    EXPECT_TRUE(outcome.startsWith("3 of 3 entries of the chosen folders could not be migrated")) << outcome.toStdString();
    EXPECT_EQ(m_save->m_statusCaption->text(), CAPTION_COMPLETE + "\r\n" + outcome);
    EXPECT_EQ(shortfall, outcome);
    EXPECT_TRUE(QFile(account.logPath).exists());
}

TEST_F(FolderStepTest, ExportWithNothingCheckedAsksForAFolderAndCancelStaysOnTheStep) {
    Build({"($Inbox)"}, {Mail("One", "($Inbox)")});
    C2QuenlyFolderTreeView* step = OpenFolderStep();
    ASSERT_TRUE(WaitFor([&] { return Idle(step); }, 20000));
    CFolderTreeCtrl* tree = step->GetFolderTree();
    QTreeWidgetItem* root = tree->GetRootItem();
    ClickBox(tree, Child(root, "($Inbox)"));
    ClickBox(tree, root);
    int sheets = 0;
    SetModalDialogRunner([&](QDialog*) {
        ++sheets;
        return int(QDialog::Rejected);
    });
    QTest::mouseClick(step->GetButton(IDC_STEP_NEXT), Qt::LeftButton);
    EXPECT_EQ(m_boxes.Take(), QStringList({"Please select at least one folder."}));
    EXPECT_EQ(sheets, 0);

    // Only the root checked: one empty path would go; a cancelled sheet keeps the step.
    ClickBox(tree, root);
    ClickBox(tree, Child(root, "($Inbox)")); // the root's click checked it; this unchecks it again
    QStringList checked;
    tree->GetCheckedFolders(&checked);
    EXPECT_EQ(checked, QStringList({""}));
    QTest::mouseClick(step->GetButton(IDC_STEP_NEXT), Qt::LeftButton);
    EXPECT_EQ(sheets, 1);
    EXPECT_EQ(m_frame->m_pMainView->GetCurrentTab(), int(TAB_SELECT_FOLDERS));
}

TEST_F(FolderStepTest, AFailedOpenSaysWhyAndLeavesTheStepIdle) {
    Build({"($Inbox)"}, {});
    m_frame = std::make_unique<CMainFrame>();
    ASSERT_TRUE(m_frame->Create());
    m_frame->show();
    m_frame->SetNsfPath("mail/missing.nsf");
    m_frame->GoToNextStep(TAB_SELECT_FILES);
    auto* step = qobject_cast<C2QuenlyFolderTreeView*>(m_frame->m_pMainView->GetStepView(TAB_SELECT_FOLDERS));
    ASSERT_TRUE(WaitFor([&] { return Idle(step) && !m_boxes.texts.isEmpty(); }, 20000));
    EXPECT_EQ(m_boxes.texts.size(), 1);
    EXPECT_EQ(step->GetFolderTree()->topLevelItemCount(), 0);
    EXPECT_FALSE(step->GetButton(IDC_STEP_BACK)->isHidden());
}

// A node that is only a level of a nested folder's path ("Projects" above "Projects\2024", with no
// folder of its own) lists nothing when clicked, and says nothing; a folder that is not there says so.
TEST_F(FolderStepTest, APathLevelWithoutAFolderListsNothingSilently) {
    Build({"($Inbox)", "Projects\\2024"}, {Mail("Hello", "($Inbox)"), Mail("Report", "Projects\\2024")});
    C2QuenlyFolderTreeView* step = OpenFolderStep();
    ASSERT_TRUE(WaitFor([&] { return Idle(step); }, 20000));
    CFolderTreeCtrl* tree = step->GetFolderTree();
    CItemListWnd* list = step->GetItemList();
    QTreeWidgetItem* projects = Child(tree->GetRootItem(), "Projects");
    ASSERT_NE(projects, nullptr);
    QTreeWidgetItem* year = Child(projects, "2024");
    ASSERT_NE(year, nullptr);

    ClickLabel(tree, year);
    ASSERT_TRUE(WaitFor([&] { return Idle(step); }, 20000));
    ASSERT_EQ(list->GetItemCount(), 1);
    ClickLabel(tree, projects);
    ASSERT_TRUE(WaitFor([&] { return Idle(step); }, 20000));
    EXPECT_EQ(list->GetItemCount(), 0) << "the level lists nothing, not the folder below it";
    EXPECT_EQ(m_boxes.Take(), QStringList());

    const QString gone = QStringLiteral("Archive\\");
    step->HandleMessage(WM_FOLDER_SELECTED, quintptr(&gone));
    ASSERT_TRUE(WaitFor([&] { return Idle(step); }, 20000));
    EXPECT_EQ(list->GetItemCount(), 0);
    EXPECT_EQ(m_boxes.Take(), QStringList{"The database has no folder \"Archive\"."});
}

TEST_F(FolderStepTest, StopDuringEnumerationKeepsWhatWasFoundAndTheNextVisitFindsAll) {
    constexpr int FOLDERS = 300;
    QJsonArray folders;
    for (int i = 0; i < FOLDERS; ++i)
        folders.append(QString("Folder %1").arg(i, 4, 10, QChar('0')));
    Build(folders, {});
    m_frame = std::make_unique<CMainFrame>();
    ASSERT_TRUE(m_frame->Create());
    m_frame->show();
    m_frame->SetNsfPath("mail/test.nsf");
    auto* step = qobject_cast<C2QuenlyFolderTreeView*>(m_frame->m_pMainView->GetStepView(TAB_SELECT_FOLDERS));
    CFolderTreeCtrl* tree = step->GetFolderTree();
    auto found = [&] {
        QTreeWidgetItem* root = tree->GetRootItem();
        return root ? root->childCount() : 0;
    };

    // The worker is held before its first folder, as it would be while a Stop question is open.
    step->GetPauseGate()->Pause();
    m_frame->GoToNextStep(TAB_SELECT_FILES);
    ASSERT_TRUE(WaitFor([&] { return m_frame->GetWaitDialog()->isVisible(); }));
    // The wait dialog's Stop: the question, and Yes ends the enumeration at once, or after the folder
    // in hand when the worker had reached its first one.
    m_frame->GetWaitDialog()->OnStop();
    EXPECT_EQ(m_boxes.Take(), QStringList({"Are you sure you want to stop current process ?"}));
    ASSERT_TRUE(WaitFor([&] { return Idle(step); }, 20000));
    EXPECT_LE(found(), 1);
    EXPECT_TRUE(m_boxes.Take().isEmpty()) << "a stop is no error";

    // No: the enumeration goes on to the end. And the stop before does not reach it.
    m_frame->GoToPreviousStep(TAB_SELECT_FOLDERS);
    step->GetPauseGate()->Pause();
    m_frame->GoToNextStep(TAB_SELECT_FILES);
    m_boxes.questionReply = IDNO;
    m_frame->GetWaitDialog()->OnStop();
    EXPECT_EQ(m_boxes.Take().size(), 1);
    ASSERT_TRUE(WaitFor([&] { return Idle(step); }, 60000));
    EXPECT_EQ(found(), FOLDERS);
}

TEST_F(FolderStepTest, TheWindowGoesAwayDuringAListingWithinABoundedTime) {
    constexpr int ITEMS = 2000;
    QJsonArray documents;
    for (int i = 0; i < ITEMS; ++i)
        documents.append(Mail(QString("Mail %1").arg(i), "Big"));
    Build({"Big"}, documents);
    C2QuenlyFolderTreeView* step = OpenFolderStep();
    ASSERT_TRUE(WaitFor([&] { return Idle(step); }, 20000));
    // The listing is held at its first row, as a Stop question holds it.
    step->GetPauseGate()->Pause();
    ClickLabel(step->GetFolderTree(), Child(step->GetFolderTree()->GetRootItem(), "Big"));
    ASSERT_TRUE(step->IsWorking());

    QElapsedTimer timer;
    timer.start();
    m_frame.reset();
    EXPECT_LT(timer.elapsed(), 5000);
}

// The folder step checks every folder but the view of every document, by that view's whole name: a user
// folder whose name begins like it is checked and migrated, and the run says nothing is missing.
TEST_F(FolderStepTest, AUserFolderNamedLikeTheViewOfEveryDocumentIsCheckedAndMigrated) {
    BuildAllgemein();
    const QString out = dir.path() + "/dest";
    QDir().mkpath(out);
    ASSERT_NO_FATAL_FAILURE(PreviewThroughTheWindow(notesDir() + "/data/mail/test.nsf"));
    CFolderTreeCtrl* tree = m_step->GetFolderTree();
    QTreeWidgetItem* root = tree->GetRootItem();
    QTreeWidgetItem* allgemein = Child(root, "$Allgemein");
    QTreeWidgetItem* all = Child(root, "($All)");
    ASSERT_TRUE(allgemein && all);
    EXPECT_TRUE(CFolderTreeCtrl::IsChecked(allgemein));
    EXPECT_FALSE(CFolderTreeCtrl::IsChecked(all));
    QStringList checked;
    tree->GetCheckedFolders(&checked);
    EXPECT_TRUE(checked.contains("$Allgemein\\")) << checked.join(" | ").toStdString();

    ASSERT_NO_FATAL_FAILURE(ExportAndWait(out));
    MailboxContents mailbox;
    ASSERT_TRUE(ReadMailbox(out + "/test/", &mailbox));
    const MailboxContents expected{{"Inbox", {"Filed twice", "Inbox 1", "Inbox 2"}},
                                   {"$Allgemein", {"Allgemein 1", "Allgemein 2", "Filed twice"}}};
    EXPECT_EQ(mailbox, expected);
    const RunAccount& account = m_save->GetLastAccount();
    ExpectAccountAddsUp(account);
    EXPECT_TRUE(account.IsWhole()) << RunLogText(account).toStdString();
    EXPECT_EQ(account.Totals().written, StoredItems(out + "/test/"));
}

// "All" checked with the other folders gives only the documents no other checked folder gave: every
// document of the database arrives once (a document filed in two folders in both, as a whole run
// writes it), the rest of "All" is counted as written already, and the mailbox is the whole run's.
TEST_F(FolderStepTest, AllCheckedWithOtherFoldersWritesEachDocumentOnce) {
    const QStringList subjects = BuildAllgemein();
    const QString out = dir.path() + "/dest";
    QDir().mkpath(out);
    ASSERT_NO_FATAL_FAILURE(PreviewThroughTheWindow(notesDir() + "/data/mail/test.nsf"));
    CFolderTreeCtrl* tree = m_step->GetFolderTree();
    QTreeWidgetItem* all = Child(tree->GetRootItem(), "($All)");
    ASSERT_NE(all, nullptr);
    ClickBox(tree, all);
    QStringList checked;
    tree->GetCheckedFolders(&checked);
    EXPECT_TRUE(checked.contains("($All)\\")) << checked.join(" | ").toStdString();

    ASSERT_NO_FATAL_FAILURE(ExportAndWait(out));
    MailboxContents mailbox;
    ASSERT_TRUE(ReadMailbox(out + "/test/", &mailbox));
    const MailboxContents expected{{"Inbox", {"Filed twice", "Inbox 1", "Inbox 2"}},
                                   {"$Allgemein", {"Allgemein 1", "Allgemein 2", "Filed twice"}},
                                   {"All", {"Taken out 1", "Taken out 2"}}};
    EXPECT_EQ(mailbox, expected);
    // Against the source: each of its documents once, but the one it files in two folders.
    QStringList arrived;
    for (const QStringList& folder : mailbox)
        arrived += folder;
    arrived.removeOne("Filed twice");
    arrived.sort();
    EXPECT_EQ(arrived, subjects);
    MailboxContents whole;
    QDir().mkpath(out + "/driver");
    const ToolResult driver =
        RunTool("pavrel-migrate",
                {"--program-folder", GetExeFolder(), "mail/test.nsf", out + "/driver", "Box"}, notesDir());
    EXPECT_EQ(driver.exitCode, 0) << driver.err.toStdString();
    ASSERT_TRUE(ReadMailbox(out + "/driver/Box/", &whole));
    EXPECT_EQ(mailbox, whole) << "the whole run of the database writes the same";

    const RunAccount& account = m_save->GetLastAccount();
    ExpectAccountAddsUp(account);
    EXPECT_TRUE(account.IsWhole()) << RunLogText(account).toStdString();
    EXPECT_EQ(account.Totals().written, StoredItems(out + "/test/"));
    ASSERT_EQ(account.databases.size(), 1);
    const DatabaseAccount& database = account.databases[0];
    ASSERT_EQ(database.folders.size(), 3);
    const FolderAccount& view = database.folders.last();
    EXPECT_EQ(view.notesFolder, "($All)\\") << "the view of every document comes last";
    EXPECT_TRUE(view.everyDocumentView);
    EXPECT_EQ(view.listed, 7);
    EXPECT_EQ(view.written, 2);
    EXPECT_EQ(view.alreadyWritten, 5);
}
