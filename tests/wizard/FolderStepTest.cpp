// The folder selection step in the real main frame over a real Notes installation: the tree filled
// by the enumeration worker, a folder listed by the listing worker, two folders checked and exported
// through the options sheet, Stop during an enumeration, and the window going away during a listing.
#include "../migration/MigrationRun.h"
#include "2QuenlyFolderTreeView.h"
#include "DlgPleaseWait.h"
#include "FilterAndMigrationPropertySheet.h"
#include "FolderTreeCtrl.h"
#include "GroupWiseMailBoxDestination.h"
#include "ItemListWnd.h"
#include "MainFrame.h"
#include "OptionsDialogSupport.h"
#include "PavrelEmlConverterGuiView.h"
#include "WizardSeams.h"

#include <QElapsedTimer>
#include <QJsonArray>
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

class FolderStepTest : public MigrationRun {
protected:
    void TearDown() override {
        m_frame.reset();
        SetModalDialogRunner(m_previousRunner);
        qunsetenv("PAVREL_NOTES_DIR");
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
        m_frame->m_nMigrationMode = MIGRATION_MODE_CHOSEN_FOLDERS;
        m_frame->SetNsfPath("mail/test.nsf");
        m_frame->SetGroupName(DEFAULT_GROUP_NAME);
        m_frame->SetServerName(QString());
        m_frame->GoToNextStep(TAB_SELECT_FILES);
        auto* step =
            qobject_cast<C2QuenlyFolderTreeView*>(m_frame->m_pMainView->GetStepView(TAB_SELECT_FOLDERS));
        EXPECT_NE(step, nullptr);
        return step;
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

    std::unique_ptr<CMainFrame> m_frame;
    MessageBoxRecorder m_boxes;
    ModalDialogRunner m_previousRunner = SetModalDialogRunner({});
};
} // namespace

TEST_F(FolderStepTest, TreeFilledAFolderListedTwoFoldersCheckedAndExported) {
    QJsonArray documents;
    for (int i = 0; i < 3; ++i)
        documents.append(Mail(QString("Inbox mail %1").arg(i), "($Inbox)"));
    documents.append(Mail("Plan", "Projects\\2026"));
    documents.append(Mail("Review", "Projects\\2026"));
    Build({"($Inbox)", "Projects", "Projects\\2026", "Archive"}, documents, {"($All)"});

    C2QuenlyFolderTreeView* step = OpenFolderStep();
    ASSERT_TRUE(WaitFor([&] { return Idle(step); }, 20000));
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
    QStringList names;
    for (int i = 0; i < root->childCount(); ++i)
        names << root->child(i)->text(0);
    ASSERT_TRUE(inbox && projects && year && archive && all) << names.join(",");
    // Folders with items carry their count; ($All) is listed unchecked, everything else checked.
    EXPECT_EQ(CFolderTreeCtrl::GetItemData(inbox), 3u);
    EXPECT_EQ(CFolderTreeCtrl::GetItemData(year), 2u);
    EXPECT_EQ(CFolderTreeCtrl::GetItemData(archive), 0u);
    EXPECT_FALSE(CFolderTreeCtrl::IsChecked(all));
    for (QTreeWidgetItem* item : {root, inbox, projects, year, archive})
        EXPECT_TRUE(CFolderTreeCtrl::IsChecked(item)) << item->text(0).toStdString();
    EXPECT_TRUE(step->GetButton(IDC_STEP_STOP)->isHidden());

    // A folder click lists its items.
    ClickLabel(tree, year);
    ASSERT_TRUE(WaitFor([&] { return Idle(step); }, 20000));
    CItemListWnd* list = step->GetItemList();
    ASSERT_EQ(list->GetModel()->rowCount(), 2);
    EXPECT_EQ(list->GetItemText(1, 1), "Plan");
    EXPECT_EQ(list->GetItemText(2, 1), "Review");
    EXPECT_EQ(list->GetItemText(1, 0), "ann@example.com");
    EXPECT_NE(list->GetItemData(1), 0u);

    // Exactly the inbox and the year folder stay checked.
    for (QTreeWidgetItem* item : {root, projects, archive})
        ClickBox(tree, item);
    QStringList checked;
    tree->GetCheckedFolders(&checked);
    ASSERT_EQ(checked, QStringList({"($Inbox)\\", "Projects\\2026\\"}));

    // Export: the options sheet is answered, and the migration step gets the checked folders.
    const QString destination = dir.path() + "/dest";
    QDir().mkpath(destination);
    int sheets = 0;
    SetModalDialogRunner([&](QDialog* dialog) {
        auto* sheet = qobject_cast<CFilterAndMigrationPropertySheet*>(dialog);
        if (!sheet)
            return int(QDialog::Rejected);
        ++sheets;
        sheet->show();
        sheet->m_pDestinationPage->m_editDestination->setText(destination);
        for (int i = 0; i < 3; ++i)
            QTest::mouseClick(sheet->button(QWizard::NextButton), Qt::LeftButton);
        QTest::mouseClick(sheet->button(QWizard::FinishButton), Qt::LeftButton);
        return sheet->result();
    });
    QTest::mouseClick(step->GetButton(IDC_STEP_NEXT), Qt::LeftButton);
    EXPECT_EQ(sheets, 1);
    EXPECT_EQ(m_frame->m_arrFolders, QStringList({"($Inbox)\\", "Projects\\2026\\"}));
    EXPECT_EQ(m_frame->GetDestination(), destination);
    EXPECT_NE(m_frame->m_pOptionsSheet, nullptr);
    EXPECT_EQ(m_frame->m_pMainView->GetCurrentTab(), int(TAB_MIGRATE));
    EXPECT_EQ(m_boxes.Take(), QStringList());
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
    EXPECT_TRUE(m_frame->m_arrFolders.isEmpty());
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
    // The wait dialog's Stop: the question, and Yes ends the enumeration after the folder in hand.
    m_frame->GetWaitDialog()->OnStop();
    EXPECT_EQ(m_boxes.Take(), QStringList({"Are you sure you want to stop current process ?"}));
    ASSERT_TRUE(WaitFor([&] { return Idle(step); }, 20000));
    EXPECT_EQ(found(), 1);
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
