// The wizard as screen readers see it, read through Qt's accessibility interfaces: every control of
// the three steps and the command bars has a name, the painted step list, the progress bars and the
// preview header are in the accessibility tree with their texts and values, and the folder tree
// reads its nodes as it shows them.
#include "1QuenlyWelcomeView.h"
#include "2QuenlyFolderTreeView.h"
#include "3QuenlySaveNsfToPst.h"
#include "DlgPleaseWait.h"
#include "DlgRichTextPreview.h"
#include "FileGroupSupport.h"
#include "FileListGrid.h"
#include "FilterAndMigrationPropertySheet.h"
#include "FolderTreeCtrl.h"
#include "ItemListWnd.h"
#include "ItemPreviewPane.h"
#include "MainFrame.h"
#include "MigrationCompleteDlg.h"
#include "MigrationStepFixture.h"
#include "OptionsDialogSupport.h"
#include "PavrelEmlConverterGuiView.h"
#include "PercentProgressCtrl.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QApplication>
#include <QLabel>
#include <QStatusBar>
#include <QTableView>
#include <QTest>

namespace {
QAccessibleInterface* Of(QObject* object) {
    return QAccessible::queryAccessibleInterface(object);
}

// Every child interface of `parent`, depth first, that is not invisible.
void Collect(QAccessibleInterface* parent, QList<QAccessibleInterface*>* out) {
    for (int i = 0; i < parent->childCount(); ++i)
        if (QAccessibleInterface* child = parent->child(i); child && !child->state().invisible) {
            out->append(child);
            Collect(child, out);
        }
}

// The widgets shown in `root` whose role makes them a control a person reads or uses, without a
// name. Containers, the parts of scroll areas and labels that show nothing are not controls of
// their own; the status bar and the preview's body view are left to their own tests.
QStringList NamelessControls(QWidget* root) {
    const QList<QAccessible::Role> containers = {QAccessible::Client,   QAccessible::Pane,
                                                 QAccessible::Grouping, QAccessible::LayeredPane,
                                                 QAccessible::Window,   QAccessible::ScrollBar};
    QStringList nameless;
    for (QWidget* widget : root->findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(root))
            continue;
        if (auto* label = qobject_cast<QLabel*>(widget);
            label && label->text().isEmpty() && label->pixmap().isNull())
            continue;
        bool leftOut = false;
        for (QWidget* w = widget; w && !leftOut; w = w->parentWidget())
            leftOut = qobject_cast<QStatusBar*>(w) || qobject_cast<CDlgRichTextPreview*>(w);
        QAccessibleInterface* control = Of(widget);
        if (leftOut || !control || containers.contains(control->role()))
            continue;
        if (control->text(QAccessible::Name).trimmed().isEmpty())
            nameless
                << QString("%1 (%2)").arg(widget->metaObject()->className()).arg(int(control->role()), 0, 16);
    }
    return nameless;
}

// Every interface under `parent`, the invisible ones too, depth first.
void CollectAll(QAccessibleInterface* parent, QList<QAccessibleInterface*>* out) {
    for (int i = 0; i < parent->childCount(); ++i)
        if (QAccessibleInterface* child = parent->child(i)) {
            out->append(child);
            CollectAll(child, out);
        }
}

QString Describe(QAccessibleInterface* object) {
    return QStringLiteral("%1 (%2) \"%3\"")
        .arg(object->object() ? object->object()->metaObject()->className() : "item")
        .arg(int(object->role()), 0, 16)
        .arg(object->text(QAccessible::Name));
}

// The objects under `root` whose names take more than one line.
QStringList NamesOnSeveralLines(QWidget* root) {
    QList<QAccessibleInterface*> all{Of(root)};
    CollectAll(Of(root), &all);
    QStringList found;
    for (QAccessibleInterface* object : all) {
        const QString name = object->text(QAccessible::Name);
        if (name.contains(QLatin1Char('\n')) || name.contains(QLatin1Char('\r')))
            found << Describe(object);
    }
    return found;
}

// The objects under `root` that say they have the focus but are neither the focused control nor
// inside it (its current row, say).
QStringList FocusedElsewhere(QWidget* root) {
    QList<QAccessibleInterface*> all{Of(root)};
    CollectAll(Of(root), &all);
    QStringList found;
    for (QAccessibleInterface* object : all) {
        if (!object->state().focused)
            continue;
        bool inFocus = false;
        for (QAccessibleInterface* up = object; up && !inFocus; up = up->parent())
            inFocus = up->object() && up->object() == QApplication::focusWidget();
        if (!inFocus)
            found << Describe(object);
    }
    return found;
}

// What Qt warns of while accessibility clients read, kept while it lives.
class AccessibilityWarnings {
public:
    AccessibilityWarnings() { s_previous = qInstallMessageHandler(&AccessibilityWarnings::Handle); }
    ~AccessibilityWarnings() { qInstallMessageHandler(s_previous); }
    static QStringList Take() { return std::exchange(s_warnings, {}); }

private:
    static void Handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (type != QtDebugMsg && text.contains(QLatin1String("QAccessible")))
            s_warnings << text;
        if (s_previous)
            s_previous(type, context, text);
    }
    inline static QStringList s_warnings;
    inline static QtMessageHandler s_previous = nullptr;
};

QAccessibleInterface* ChildNamed(QAccessibleInterface* parent, const QString& name) {
    QList<QAccessibleInterface*> all;
    Collect(parent, &all);
    for (QAccessibleInterface* child : all)
        if (child->text(QAccessible::Name) == name)
            return child;
    return nullptr;
}

class AccessibilityTest : public MigrationStepFixture {
protected:
    void SetUp() override {
        BuildInstallation(3);
        frame = std::make_unique<CMainFrame>();
        ASSERT_TRUE(frame->Create());
        frame->resize(1000, 700);
        frame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    }
    void TearDown() override {
        frame->StopAllWork();
        frame.reset();
        MigrationStepFixture::TearDown();
    }
    CQuenlyCommonBaseView* Step(int tab) const { return frame->m_pMainView->GetStepView(tab); }
    // The folder step with alpha's folder `name` listed (its node; null when the step has none).
    QTreeWidgetItem* ListAlphaFolder(const QString& name) {
        auto* step = qobject_cast<C2QuenlyFolderTreeView*>(Step(TAB_SELECT_FOLDERS));
        frame->SetNsfPath(notesDir() + "/data/mail/alpha.nsf");
        frame->SetGroupName(DEFAULT_GROUP_NAME);
        frame->GoToNextStep(TAB_SELECT_FILES);
        EXPECT_TRUE(WaitFor([&] { return !step->IsWorking(); }, 20000));
        CFolderTreeCtrl* tree = step->GetFolderTree();
        QTreeWidgetItem* folder = nullptr;
        for (int i = 0; tree->GetRootItem() && i < tree->GetRootItem()->childCount(); ++i)
            if (tree->GetRootItem()->child(i)->text(0) == name)
                folder = tree->GetRootItem()->child(i);
        EXPECT_NE(folder, nullptr) << name.toStdString();
        if (!folder)
            return nullptr;
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->LabelRect(folder).center());
        EXPECT_TRUE(WaitFor([&] { return !step->IsWorking(); }, 20000));
        return folder;
    }
    // The folder step on alpha's inbox with its first item previewed.
    C2QuenlyFolderTreeView* PreviewAnItem() {
        auto* step = qobject_cast<C2QuenlyFolderTreeView*>(Step(TAB_SELECT_FOLDERS));
        if (!ListAlphaFolder("($Inbox)"))
            return step;
        QTableView* grid = step->GetItemList()->GetGrid();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualRect(grid->model()->index(0, 1)).center());
        return step;
    }

    std::unique_ptr<CMainFrame> frame;
    MessageBoxRecorder boxes;
};
} // namespace

TEST_F(AccessibilityTest, EveryControlOfTheStepsAndTheCommandBarsHasAName) {
    auto* source = qobject_cast<C1QuenlyWelcomeView*>(Step(TAB_SELECT_FILES));
    source->m_pFileList->AddFileGroup(Group(DEFAULT_GROUP_NAME, {notesDir() + "/data/mail/alpha.nsf"}));
    EXPECT_EQ(NamelessControls(frame.get()), QStringList());
    EXPECT_EQ(Of(source->m_pFileList)->text(QAccessible::Name), FILE_LIST_ACCESSIBLE_NAME);
    EXPECT_EQ(Of(source->GetCommandButton(IDC_ADD_DOMINO_FILES))->text(QAccessible::Name),
              "Add Domino File(s)");

    C2QuenlyFolderTreeView* folders = PreviewAnItem();
    EXPECT_EQ(NamelessControls(frame.get()), QStringList());
    EXPECT_EQ(Of(folders->GetFolderTree())->text(QAccessible::Name), FOLDER_TREE_ACCESSIBLE_NAME);
    EXPECT_EQ(Of(folders->GetItemList()->GetGrid())->text(QAccessible::Name), ITEM_GRID_ACCESSIBLE_NAME);

    // The migration step's list and bars, as they stand before a run hides them.
    auto* save = qobject_cast<C3QuenlySaveNsfToPst*>(Step(TAB_MIGRATE));
    ASSERT_TRUE(save->m_overallProgress->isVisibleTo(save) && save->m_statusList->isVisibleTo(save));
    EXPECT_EQ(NamelessControls(save), QStringList());
    EXPECT_EQ(Of(save->m_statusList)->text(QAccessible::Name), STATUS_LIST_ACCESSIBLE_NAME);
    EXPECT_EQ(Of(save->m_overallProgress)->text(QAccessible::Name), OVERALL_PROGRESS_ACCESSIBLE_NAME);
}

TEST_F(AccessibilityTest, ThePaintedStepListReadsEachStepAndWhereTheUserIs) {
    frame->GoToNextStep(TAB_SELECT_FILES);
    QAccessibleInterface* page = Of(Step(TAB_SELECT_FOLDERS));
    ASSERT_NE(page, nullptr);
    QAccessibleInterface* list = page->child(0);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->role(), QAccessible::List);
    EXPECT_EQ(list->text(QAccessible::Name), STEP_LIST_ACCESSIBLE_NAME);
    EXPECT_EQ(page->indexOfChild(list), 0);
    EXPECT_EQ(list->parent(), page);
    ASSERT_EQ(list->childCount(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        QAccessibleInterface* item = list->child(i);
        EXPECT_EQ(item->role(), QAccessible::ListItem);
        EXPECT_EQ(item->text(QAccessible::Name), STEP_TITLES[i]);
        EXPECT_EQ(item->text(QAccessible::Description), STEP_DESCRIPTIONS[i]);
        // Step 1 is done, step 2 the current one, step 3 still to come.
        EXPECT_EQ(bool(item->state().checked), i == 0);
        EXPECT_EQ(bool(item->state().selected), i == 1);
        EXPECT_EQ(list->indexOfChild(item), i);
        // Where the step is painted: a point of its title finds it.
        const QPoint title =
            Step(TAB_SELECT_FOLDERS)->mapToGlobal(CQuenlyCommonBaseView::StepTitleRect(i).center());
        EXPECT_EQ(page->childAt(title.x(), title.y()), list);
        EXPECT_EQ(list->childAt(title.x(), title.y()), item);
    }
    // The page's widgets follow the list.
    EXPECT_EQ(page->childCount(),
              1 + int(Step(TAB_SELECT_FOLDERS)->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).size()));
}

TEST(PercentProgressAccessible, AProgressBarReadsItsCaptionAndPercent) {
    CPercentProgressCtrl bar;
    bar.resize(200, 20);
    bar.SetRange(0, 200);
    bar.SetPos(90);
    QAccessibleInterface* read = QAccessible::queryAccessibleInterface(&bar);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->role(), QAccessible::ProgressBar);
    EXPECT_EQ(read->text(QAccessible::Value), "45%");
    QAccessibleValueInterface* value = read->valueInterface();
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->currentValue().toInt(), 90);
    EXPECT_EQ(value->minimumValue().toInt(), 0);
    EXPECT_EQ(value->maximumValue().toInt(), 200);
    // Named by its caption, else by the name its owner gave it, else as a progress bar.
    const struct {
        QString caption, given, name;
    } cases[] = {{"", "", PROGRESS_ACCESSIBLE_NAME},
                 {"", "Item progress", "Item progress"},
                 {"Migrating 3 of 7 Inbox", "Item progress", "Migrating 3 of 7 Inbox"}};
    for (const auto& c : cases) {
        bar.SetWindowText(c.caption);
        bar.setAccessibleName(c.given);
        EXPECT_EQ(read->text(QAccessible::Name), c.name);
    }
}

TEST_F(AccessibilityTest, TheFolderTreeReadsItsNodesAsShownAndThePreviewHeaderItsTexts) {
    C2QuenlyFolderTreeView* step = qobject_cast<C2QuenlyFolderTreeView*>(Step(TAB_SELECT_FOLDERS));
    QAccessibleInterface* pane = Of(step->GetPreviewPane());
    ASSERT_NE(pane, nullptr);
    // Before a preview the header's texts are not there to be read.
    PreviewAnItem();
    QAccessibleInterface* tree = Of(step->GetFolderTree());
    EXPECT_NE(ChildNamed(tree, "Inbox"), nullptr);
    EXPECT_NE(ChildNamed(tree, "Calendar"), nullptr);
    EXPECT_EQ(ChildNamed(tree, "($Inbox)"), nullptr);

    CItemPreviewPane* preview = step->GetPreviewPane();
    ASSERT_FALSE(preview->m_strSubject.isEmpty());
    const struct {
        QString name, description;
    } header[] = {
        {preview->m_strSubject, "Subject"}, {preview->m_strFrom, "From"}, {preview->m_strDate, "Date"}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        QAccessibleInterface* text = pane->child(i);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->role(), QAccessible::StaticText);
        EXPECT_EQ(text->text(QAccessible::Name), header[i].name);
        EXPECT_EQ(text->text(QAccessible::Description), header[i].description);
        EXPECT_EQ(pane->indexOfChild(text), i);
        // A text the pane does not show (these mails have no date) is not read.
        EXPECT_EQ(bool(text->state().invisible), header[i].name.isEmpty());
        if (!header[i].name.isEmpty()) {
            const QPoint at = text->rect().topLeft() + QPoint(1, 1);
            EXPECT_EQ(pane->childAt(at.x(), at.y()), text);
        }
    }
    // A folder click empties the header: its texts are no longer read.
    preview->SetSubject(QString());
    EXPECT_TRUE(pane->child(0)->state().invisible);
}

// What screen readers meet through a session: every name on one line (the item list's contacts, the
// wait dialog's scan status, the completion dialog), and the focus in one place: no hidden page's tab
// and no current row of a hidden step says it has it. Nothing is warned of while they read.
TEST_F(AccessibilityTest, NamesAreOnOneLineAndOnlyTheFocusedControlSaysItHasTheFocus) {
    AccessibilityWarnings warnings;
    // The window a user works in has the keyboard (the wait dialog takes it while it shows).
    const auto active = [this] {
        return WaitFor([this] {
            frame->activateWindow();
            return QApplication::activeWindow() == frame.get();
        });
    };
    ASSERT_TRUE(active());
    const QString alpha = notesDir() + "/data/mail/alpha.nsf";
    auto* source = qobject_cast<C1QuenlyWelcomeView*>(Step(TAB_SELECT_FILES));
    source->m_pFileList->AddFileGroup(Group(DEFAULT_GROUP_NAME, {alpha}));
    source->m_pFileList->SelectRow(0);
    source->m_pFileList->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), source->m_pFileList);
    EXPECT_EQ(FocusedElsewhere(frame.get()), QStringList()) << "the first step";

    // The folder step with its contacts listed and one of them previewed.
    auto* folders = qobject_cast<C2QuenlyFolderTreeView*>(Step(TAB_SELECT_FOLDERS));
    ASSERT_NE(ListAlphaFolder("Kontakte"), nullptr);
    ASSERT_FALSE(folders->IsWorking());
    QTableView* grid = folders->GetItemList()->GetGrid();
    ASSERT_GT(grid->model()->rowCount(), 0);
    ASSERT_TRUE(active());
    ASSERT_TRUE(grid->model()->index(0, 0).data().toString().contains('\n')) << "a contact's cells";
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(grid->model()->index(0, 1)).center());
    ASSERT_EQ(QApplication::focusWidget(), grid);
    EXPECT_EQ(NamesOnSeveralLines(frame.get()), QStringList()) << "the folder step";
    EXPECT_EQ(FocusedElsewhere(frame.get()), QStringList()) << "the folder step";

    // The wait dialog while a database is scanned.
    CDlgPleaseWait* wait = frame->GetWaitDialog();
    wait->UpdateScanStatus(2, 5, "Kontakte");
    ASSERT_TRUE(WaitFor([&] { return wait->GetLabel()->text() == FormatScanStatus(2, 5, "Kontakte"); }));
    EXPECT_EQ(NamesOnSeveralLines(wait), QStringList()) << "the wait dialog";

    // The completion dialog of an export of the checked folders, and the first step after it.
    QObject watches;
    QStringList completion{"(no completion dialog)"};
    WhenModalWhile<CFilterAndMigrationPropertySheet>(
        &watches,
        [this](CFilterAndMigrationPropertySheet* sheet) { FinishOptionsSheet(sheet, destination + "/"); });
    WhenModalWhile<CMigrationCompleteDlg>(&watches, [&](CMigrationCompleteDlg* dialog) {
        completion = NamesOnSeveralLines(dialog);
        dialog->accept();
    });
    QTest::mouseClick(folders->GetButton(IDC_STEP_NEXT), Qt::LeftButton);
    auto* save = qobject_cast<C3QuenlySaveNsfToPst*>(Step(TAB_MIGRATE));
    ASSERT_EQ(frame->m_pMainView->GetCurrentTab(), int(TAB_MIGRATE));
    ASSERT_TRUE(
        WaitFor([&] { return !save->IsRunning() && save->GetButton(IDC_STEP_NEXT)->isVisible(); }, 60000));
    ASSERT_TRUE(WaitFor([&] { return !completion.contains("(no completion dialog)"); }));
    EXPECT_EQ(completion, QStringList()) << "the completion dialog";
    QTest::mouseClick(save->GetButton(IDC_STEP_NEXT), Qt::LeftButton);
    ASSERT_EQ(frame->m_pMainView->GetCurrentTab(), int(TAB_SELECT_FILES));
    ASSERT_TRUE(active());
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(FocusedElsewhere(frame.get()), QStringList()) << "the first step again";
    EXPECT_EQ(warnings.Take(), QStringList());
}
