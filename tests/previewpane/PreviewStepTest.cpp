// The preview pane in the folder selection step of the real main frame: the step hands the pane the
// item list's attachments text of the item it previews, and the pane forgets it with the item.
#include "2QuenlyFolderTreeView.h"
#include "FolderTreeCtrl.h"
#include "ItemListWnd.h"
#include "DlgRichTextPreview.h"
#include "ItemPreviewPane.h"
#include "RichText.h"
#include "MainFrame.h"
#include "NotesInstallation.h"
#include "OsMessageBox.h"
#include "PavrelEmlConverterGuiView.h"
#include "TestSupport.h"

#include <LNNotes.h>

#include <QAccessible>
#include <QAccessibleTextInterface>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <memory>

namespace {

QTreeWidgetItem* Child(QTreeWidgetItem* parent, const QString& text) {
    for (int i = 0; parent && i < parent->childCount(); ++i)
        if (parent->child(i)->text(0) == text)
            return parent->child(i);
    return nullptr;
}

// The row of the item list that lists the document.
bool FolderStepIdle(C2QuenlyFolderTreeView* step) {
    return !step->IsWorking() && !step->GetButton(IDC_STEP_NEXT)->isHidden() &&
           step->GetFolderTree()->isEnabled();
}

// The real main window on "test.nsf", moved on to the folder step and left when its listing is done.
void OpenTheFolderStep(std::unique_ptr<CMainFrame>* frame, C2QuenlyFolderTreeView** step) {
    *frame = std::make_unique<CMainFrame>();
    ASSERT_TRUE((*frame)->Create());
    (*frame)->resize(1000, 700);
    (*frame)->show();
    (*frame)->SetNsfPath("test.nsf");
    (*frame)->SetGroupName(DEFAULT_GROUP_NAME);
    (*frame)->SetServerName(QString());
    (*frame)->GoToNextStep(TAB_SELECT_FILES);
    *step = qobject_cast<C2QuenlyFolderTreeView*>((*frame)->m_pMainView->GetStepView(TAB_SELECT_FOLDERS));
    ASSERT_NE(*step, nullptr);
    ASSERT_TRUE(WaitFor([step] { return FolderStepIdle(*step); }, 20000));
}

// Runs `sql` on the database file as damage from outside our library would change it.
bool ChangeDatabaseFile(const QString& path, const QString& sql) {
    sqlite3* db = nullptr;
    bool changed = sqlite3_open(path.toUtf8().constData(), &db) == SQLITE_OK &&
                   sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK &&
                   sqlite3_changes(db) > 0;
    sqlite3_close(db);
    return changed;
}

int RowOf(CItemListWnd* list, LNNOTEID id) {
    for (int row = 1; row <= list->GetItemCount(); ++row)
        if (list->GetItemData(row) == id)
            return row;
    return -1;
}

TEST(PreviewStep, ThePaneShowsTheAttachmentsTextOfThePreviewedItem) {
    QTemporaryDir dir;
    ASSERT_EQ(NotesInstallation::Create(dir.filePath("notes"), nullptr), LNNOERROR);
    NotesInstallation::SetLocationOverride(dir.filePath("notes"));
    LNNOTEID plan = 0, bare = 0, contact = 0;
    {
        LNNotesSession session;
        ASSERT_EQ(session.Initialize(), LNNOERROR);
        LNDatabase db;
        session.CreateDatabase("test.nsf", &db);
        LNViewFolder folder;
        db.CreateFolder("Projects", &folder);
        const auto add = [&](const char* form, const char* subject, const std::vector<const char*>& files) {
            LNDocument doc;
            db.CreateDocument(&doc);
            doc.CreateItem("Form", LNText(form));
            doc.CreateItem("Subject", LNText(subject));
            if (QByteArray(form) == "Person")
                doc.CreateItem("MiddleInitial", LNText("C"));
            LNRichText body;
            body.Append(LNString(QByteArray("Body of ") + subject));
            doc.CreateItem("Body", body);
            for (const char* file : files)
                doc.CreateAttachment(file, QByteArray(321, 'x'));
            doc.Save();
            folder.AppendDocument(doc);
            return doc.GetNoteID();
        };
        plan = add("Memo", "Plan", {"plan.pdf", "notes.txt"});
        bare = add("Memo", "Bare", {});
        contact = add("Person", "Carl Contact", {"card.vcf"});
        db.Close();
        session.Term();
    }
    const MessageBoxHandler previousBoxes =
        SetMessageBoxHandler([](const QString&, const QString&, unsigned) { return int(IDOK); });

    std::unique_ptr<CMainFrame> frame;
    C2QuenlyFolderTreeView* step = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenTheFolderStep(&frame, &step));
    const auto idle = [step] { return FolderStepIdle(step); };

    CFolderTreeCtrl* tree = step->GetFolderTree();
    QTreeWidgetItem* projects = Child(tree->GetRootItem(), "Projects");
    ASSERT_NE(projects, nullptr);
    const auto listProjects = [&] {
        tree->scrollToItem(projects);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->LabelRect(projects).center());
        return WaitFor(idle, 20000);
    };
    ASSERT_TRUE(listProjects());
    CItemListWnd* list = step->GetItemList();
    ASSERT_EQ(list->GetItemCount(), 3);
    CItemPreviewPane* pane = step->GetPreviewPane();

    const struct {
        LNNOTEID id;
        PreviewKind kind;
        QStringList attachments; // the names the attachments text holds
    } cases[] = {
        {plan, PREVIEW_KIND_MAIL, {"plan.pdf", "notes.txt"}},
        {contact, PREVIEW_KIND_CONTACT, {"card.vcf"}},
        {bare, PREVIEW_KIND_MAIL, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const int row = RowOf(list, c.id);
        ASSERT_GT(row, 0);
        step->HandleMessage(WM_ITEM_SELECTED, list->GetItemData(row), row);
        EXPECT_EQ(pane->m_kind, c.kind);
        EXPECT_EQ(pane->m_strAttachments, list->GetItemText(row, 4));
        for (const QString& name : c.attachments)
            EXPECT_TRUE(pane->m_strAttachments.contains(name + " Size :321 ")) << pane->m_strAttachments;
        EXPECT_EQ(pane->m_strAttachments.isEmpty(), c.attachments.isEmpty());
    }

    // An item that cannot be previewed, and the next folder listing, leave no attachments text.
    step->HandleMessage(WM_ITEM_SELECTED, plan, RowOf(list, plan));
    ASSERT_FALSE(pane->m_strAttachments.isEmpty());
    step->HandleMessage(WM_ITEM_SELECTED, 0x7FFFFF, 1);
    EXPECT_TRUE(pane->m_strAttachments.isEmpty());
    step->HandleMessage(WM_ITEM_SELECTED, plan, RowOf(list, plan));
    ASSERT_TRUE(listProjects());
    EXPECT_TRUE(pane->m_strAttachments.isEmpty());

    frame->StopAllWork();
    frame.reset();
    SetMessageBoxHandler(previousBoxes);
    NotesInstallation::SetLocationOverride(QString());
}

// In the real window: a folder whose listing passes over a document that cannot be read (its entry
// names a note the database does not hold) says so; one deleted in Notes, whose entry the folder
// keeps, is passed over without a word and is no item of the folder. A click on a folder's picture
// lists it; an item that cannot be previewed says why in the pane, not "Please wait while generating
// preview..." for good.
TEST(PreviewStep, AListCutShortAndAFailedPreviewSayWhy) {
    QTemporaryDir dir;
    ASSERT_EQ(NotesInstallation::Create(dir.filePath("notes"), nullptr), LNNOERROR);
    NotesInstallation::SetLocationOverride(dir.filePath("notes"));
    std::vector<LNNOTEID> ids;
    {
        LNNotesSession session;
        ASSERT_EQ(session.Initialize(), LNNOERROR);
        LNDatabase db;
        session.CreateDatabase("test.nsf", &db);
        LNViewFolder inbox, projects;
        db.CreateFolder("($Inbox)", &inbox);
        db.CreateFolder("Projects", &projects);
        for (const char* subject : {"Kept", "Gone", "Damaged", "Lost"}) {
            LNDocument doc;
            db.CreateDocument(&doc);
            doc.CreateItem("Form", LNText("Memo"));
            doc.CreateItem("Subject", LNText(subject));
            // A text body whose value the library cannot decode: its row lists, its preview fails.
            if (QByteArray(subject) == "Damaged")
                doc.CreateItem("Body", LNItem(LNITEMTYPE_TEXT, QByteArray("\xff\xff\xff\x7f", 4)));
            doc.Save();
            projects.AppendDocument(doc);
            if (QByteArray(subject) == "Kept" || QByteArray(subject) == "Gone")
                inbox.AppendDocument(doc);
            ids.push_back(doc.GetNoteID());
        }
        db.DeleteDocument(ids[1]);
        db.Close();
        session.Term();
    }
    // "Lost"'s entry names a note that is not there at all.
    ASSERT_TRUE(ChangeDatabaseFile(dir.filePath("notes/data/test.nsf"),
                                   QStringLiteral("UPDATE entries SET note_id = 999999 WHERE note_id = %1")
                                       .arg(ids[3])));
    QStringList boxes;
    const MessageBoxHandler previousBoxes = SetMessageBoxHandler([&](const QString& text, const QString&, unsigned) {
        boxes << text;
        return int(IDOK);
    });

    std::unique_ptr<CMainFrame> frame;
    C2QuenlyFolderTreeView* step = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenTheFolderStep(&frame, &step));
    const auto idle = [step] { return FolderStepIdle(step); };
    ASSERT_TRUE(boxes.isEmpty()) << boxes.join(" | ").toStdString();
    CFolderTreeCtrl* tree = step->GetFolderTree();
    CItemListWnd* list = step->GetItemList();

    // The inbox lists what is there; its deleted document goes without a box.
    QTreeWidgetItem* inbox = Child(tree->GetRootItem(), "($Inbox)");
    ASSERT_NE(inbox, nullptr);
    tree->scrollToItem(inbox);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->LabelRect(inbox).center());
    ASSERT_TRUE(WaitFor(idle, 20000));
    ASSERT_EQ(list->GetItemCount(), 1);
    EXPECT_EQ(list->GetItemData(1), ids[0]);
    EXPECT_EQ(boxes, QStringList()) << "a document deleted in Notes is not missing";

    // A click on the folder's picture, between its box and its label, lists it.
    QTreeWidgetItem* projects = Child(tree->GetRootItem(), "Projects");
    ASSERT_NE(projects, nullptr);
    tree->scrollToItem(projects);
    const QRect box = tree->CheckBoxRect(projects);
    const QRect label = tree->LabelRect(projects);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                      QPoint((box.right() + label.left()) / 2, label.center().y()));
    ASSERT_TRUE(WaitFor([&] { return idle() && !boxes.isEmpty(); }, 20000));
    EXPECT_EQ(list->GetItemCount(), 2);
    // Kept, Damaged and Lost are the folder's items; the deleted one is none.
    EXPECT_EQ(boxes, QStringList{"1 of the folder's 3 items could not be read and is not listed."});

    // A click on the damaged document's row says why it has no preview.
    const int row = RowOf(list, ids[2]);
    ASSERT_GT(row, 0);
    QTableView* grid = list->GetGrid();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(grid->model()->index(row - 1, 1)).center());
    CItemPreviewPane* pane = step->GetPreviewPane();
    QAccessibleInterface* body = QAccessible::queryAccessibleInterface(pane->m_bodyDialog->m_richText);
    ASSERT_TRUE(body && body->textInterface());
    const QString shown = body->textInterface()->text(0, body->textInterface()->characterCount());
    EXPECT_TRUE(shown.contains(MSG_PREVIEW_FAILED + " The database is damaged and cannot be read"))
        << shown.toStdString();
    EXPECT_FALSE(shown.contains(MSG_PREVIEW_GENERATING)) << shown.toStdString();
    EXPECT_EQ(pane->m_kind, PREVIEW_KIND_NONE);
    EXPECT_TRUE(pane->m_strSubject.isEmpty());

    // The item that is still there previews as before.
    const int kept = RowOf(list, ids[0]);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(grid->model()->index(kept - 1, 1)).center());
    EXPECT_EQ(pane->m_kind, PREVIEW_KIND_MAIL);
    EXPECT_EQ(pane->m_strSubject, "Kept");

    frame->StopAllWork();
    frame.reset();
    SetMessageBoxHandler(previousBoxes);
    NotesInstallation::SetLocationOverride(QString());
}

} // namespace
