// The folder tree and the item grid of the folder selection step, driven through their real widgets:
// how paths become nodes, the paths and checked folders they give back, what a click, the Space key
// and "Unselect All" check, how nodes are drawn, and the grid's rows filled from a worker thread.
#include "FolderTreeCtrl.h"
#include "ImageList.h"
#include "ItemListWnd.h"
#include "QuenlyCommonBaseView.h"
#include "TestSupport.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <numeric>
#include <thread>

namespace {
// The tree's nodes as "level/level (checked)" lines in pre-order.
QStringList Shape(CFolderTreeCtrl& tree) {
    // The walk is depth first and lists a node before its children, so each expected list reads
    // top to bottom as the expanded tree shows it; " +" marks a checked node.
    QStringList lines;
    std::function<void(QTreeWidgetItem*, const QString&)> visit = [&](QTreeWidgetItem* item,
                                                                      const QString& prefix) {
        const QString name = prefix.isEmpty() ? item->text(0) : prefix + "/" + item->text(0);
        lines << name + (CFolderTreeCtrl::IsChecked(item) ? " +" : "");
        for (int i = 0; i < item->childCount(); ++i)
            visit(item->child(i), name);
    };
    // The flush comes before the walk, so the lines describe the tree as it stands after that
    // call.
    tree.FlushPending();
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        visit(tree.topLevelItem(i), QString());
    return lines;
}

// Goes down from the root one level per "\"-separated part, comparing names exactly, so
// "Folders\\Projects" and "Folders\\Projects\\" find the same node. A missing level gives null,
// and an empty path gives the root.
QTreeWidgetItem* Find(CFolderTreeCtrl& tree, const QString& path) {
    QTreeWidgetItem* item = tree.GetRootItem();
    for (const QString& level : path.split('\\', Qt::SkipEmptyParts)) {
        QTreeWidgetItem* next = nullptr;
        for (int i = 0; item && i < item->childCount(); ++i)
            if (item->child(i)->text(0) == level)
                next = item->child(i);
        item = next;
    }
    return item;
}

// A step page that records the messages its controls send.
class RecordingPage : public CQuenlyCommonBaseView {
public:
    // For WM_FOLDER_SELECTED, wParam carries the address of the path's QString, which is copied
    // into the text at once. For WM_ITEM_SELECTED, wParam is the row's data and lParam its row.
    // Every message returns 1.
    qint64 HandleMessage(quint32 message, quint64 wParam, qint64 lParam) override {
        if (message == WM_FOLDER_SELECTED)
            received << QString("folder %1").arg(*reinterpret_cast<const QString*>(quintptr(wParam)));
        else if (message == WM_ITEM_SELECTED)
            received << QString("item %1 row %2").arg(wParam).arg(lParam);
        return 1;
    }
    // The messages in the order they arrived; the tests clear it when they need a fresh count.
    QStringList received;
};

class FolderTreeTest : public ::testing::Test {
protected:
    // The tree is a child of the page, so the page deletes it. Waiting for the window to be
    // exposed lets clicks, item rectangles and grabs use the laid-out widget.
    void SetUp() override {
        m_page.resize(500, 600);
        m_tree = new CFolderTreeCtrl(&m_page);
        m_tree->setGeometry(0, 0, 400, 500);
        m_page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_page));
    }
    // Each path gets image 2 and data 0. Expanding the whole tree gives every nested node a
    // visible rectangle to click.
    void Fill(const QStringList& paths) {
        for (const QString& path : paths)
            m_tree->InsertFolderPath(path, 2, 0);
        m_tree->expandAll();
    }
    void ClickBox(QTreeWidgetItem* item) {
        // Clicks the centre of the node's check box in viewport coordinates, where the view takes
        // mouse input.
        QTest::mouseClick(m_tree->viewport(), Qt::LeftButton, {}, m_tree->CheckBoxRect(item).center());
    }

    RecordingPage m_page;
    CFolderTreeCtrl* m_tree = nullptr;
};
} // namespace

// The root "NSF File" is always made, and every new node starts checked. "folders\\" matches the
// existing "Folders", so it adds no third level.
TEST_F(FolderTreeTest, PathsBecomeLevelsUnderTheRootWithoutRegardToCase) {
    struct Case {
        QStringList paths;
        QStringList shape;
    };
    const Case cases[] = {
        {{"Folders\\", "Folders\\Projects\\", "folders\\"},
         {"NSF File +", "NSF File/Folders +", "NSF File/Folders/Projects +"}},
        // A path's text after its last "\" is no level; without any "\" only the root is made.
        {{"Inbox\\Old", "Plain"}, {"NSF File +", "NSF File/Inbox +"}},
        // A real folder named like the root is a level of its own.
        {{"NSF File\\", "NSF File\\Sub\\"}, {"NSF File +", "NSF File/NSF File +", "NSF File/NSF File/Sub +"}},
    };
    // The tree is cleared before each case, so the shapes do not mix.
    for (const Case& c : cases) {
        m_tree->DeleteAllItems();
        Fill(c.paths);
        EXPECT_EQ(Shape(*m_tree), c.shape) << c.paths.join(", ").toStdString();
    }

    // The node returned is the path's last level; new nodes get the image and data asked for, the
    // root none.
    m_tree->DeleteAllItems();
    // "A\\B\\" makes A and B; the returned node maps to B's item.
    const FolderTreeNode node = m_tree->InsertFolderPath("A\\B\\", 8, 42);
    QTreeWidgetItem* b = m_tree->GetItem(node);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->text(0), "B");
    EXPECT_EQ(CFolderTreeCtrl::GetItemData(b), 42u);
    EXPECT_EQ(CFolderTreeCtrl::GetItemData(m_tree->GetRootItem()), 0u);
    // Matching ignores case, so "a\\b\\" finds the same node and leaves its image and data as they
    // were.
    EXPECT_EQ(m_tree->InsertFolderPath("a\\b\\", 1, 7), node);
    EXPECT_EQ(CFolderTreeCtrl::GetItemData(b), 42u) << "an existing node stays as it was";
}

TEST_F(FolderTreeTest, PathsAndCheckedFoldersComeBackInPreOrder) {
    Fill({"($Inbox)\\", "Folders\\", "Folders\\Projects\\", "Folders\\Projects\\2026\\", "Archive\\"});
    // A path is the node's levels below the root, each followed by "\"; the root's path is empty.
    EXPECT_EQ(m_tree->GetItemPath(m_tree->GetRootItem()), "");
    EXPECT_EQ(m_tree->GetItemPath(Find(*m_tree, "Folders\\Projects")), "Folders\\Projects\\");
    EXPECT_EQ(m_tree->GetItemPath(Find(*m_tree, "($Inbox)")), "($Inbox)\\");

    QStringList all;
    // The root is listed as "" before the other folders, in the same pre-order as Shape.
    m_tree->GetCheckedFolders(&all);
    EXPECT_EQ(all, QStringList({"", "($Inbox)\\", "Folders\\", "Folders\\Projects\\",
                                "Folders\\Projects\\2026\\", "Archive\\"}));

    // Unchecking a parent in code does not touch its children, so Projects and 2026 stay listed
    // under an unchecked Folders.
    m_tree->GetRootItem()->setCheckState(0, Qt::Unchecked);
    Find(*m_tree, "Folders")->setCheckState(0, Qt::Unchecked);
    Find(*m_tree, "($Inbox)")->setCheckState(0, Qt::Unchecked);
    QStringList some;
    m_tree->GetCheckedFolders(&some);
    EXPECT_EQ(some, QStringList({"Folders\\Projects\\", "Folders\\Projects\\2026\\", "Archive\\"}));
}

TEST_F(FolderTreeTest, AClickOnAnUncheckedBoxChecksTheSubtreeAndNothingElseSpreads) {
    // All nodes start checked, so every one except the root is unchecked first to see what a click
    // changes.
    Fill({"Folders\\Projects\\2026\\", "Folders\\Old\\", "Other\\"});
    QTreeWidgetItem* folders = Find(*m_tree, "Folders");
    QTreeWidgetItem* projects = Find(*m_tree, "Folders\\Projects");
    for (QTreeWidgetItem* item : {folders, projects, Find(*m_tree, "Folders\\Projects\\2026"),
                                  Find(*m_tree, "Folders\\Old"), Find(*m_tree, "Other")})
        item->setCheckState(0, Qt::Unchecked); // program checks do not spread
    EXPECT_TRUE(CFolderTreeCtrl::IsChecked(m_tree->GetRootItem()));

    // A click on Folders checks Folders, Projects, 2026 and Old; Other, outside the subtree, stays
    // unchecked.
    ClickBox(folders);
    EXPECT_EQ(Shape(*m_tree),
              QStringList({"NSF File +", "NSF File/Folders +", "NSF File/Folders/Projects +",
                           "NSF File/Folders/Projects/2026 +", "NSF File/Folders/Old +", "NSF File/Other"}));

    // Unchecking leaves the descendants checked.
    ClickBox(folders);
    // The second click on the same box unchecks Folders alone.
    EXPECT_FALSE(CFolderTreeCtrl::IsChecked(folders));
    EXPECT_TRUE(CFolderTreeCtrl::IsChecked(projects));
    EXPECT_TRUE(m_page.received.isEmpty()) << "a box click selects no folder";
}

// Space on the current node and the accessibility action "Toggle" on a node do what a press on its
// box does: checking takes the subtree along, unchecking the node alone; no folder is listed.
TEST_F(FolderTreeTest, SpaceAndTheAccessibilityToggleCheckASubtreeAsTheMouseDoes) {
    // Fill leaves Other checked, and no route unchecks it, so Other keeps its " +" in the expected
    // shape.
    Fill({"Folders\\Projects\\2026\\", "Folders\\Old\\", "Other\\"});
    QTreeWidgetItem* folders = Find(*m_tree, "Folders");
    // Searches the tree's accessible children for one whose name equals the node's text, so node
    // names must be unique among them. An ASSERT in this lambda ends only the lambda, not the
    // test.
    const auto toggleAction = [this](QTreeWidgetItem* item) {
        QAccessibleInterface* tree = QAccessible::queryAccessibleInterface(m_tree);
        for (int i = 0; i < tree->childCount(); ++i)
            if (QAccessibleInterface* node = tree->child(i);
                node && node->text(QAccessible::Name) == item->text(0)) {
                ASSERT_TRUE(node->actionInterface());
                EXPECT_TRUE(node->state().checkable);
                node->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
                return;
            }
        ADD_FAILURE() << "no node " << item->text(0).toStdString();
    };
    // Each route names its input in the failure trace and toggles one node the way that input
    // does.
    const struct {
        const char* how;
        std::function<void(QTreeWidgetItem*)> toggle;
    } routes[] = {
        {"mouse", [this](QTreeWidgetItem* item) { ClickBox(item); }},
        {"space",
         [this](QTreeWidgetItem* item) {
             m_tree->setCurrentItem(item);
             QTest::keyClick(m_tree, Qt::Key_Space);
         }},
        {"accessibility", toggleAction},
    };
    // Before each route, the four nodes of the Folders subtree are unchecked again, so every route
    // starts from the same state.
    for (const auto& route : routes) {
        SCOPED_TRACE(route.how);
        for (const char* path : {"Folders", "Folders\\Projects", "Folders\\Projects\\2026", "Folders\\Old"})
            Find(*m_tree, path)->setCheckState(0, Qt::Unchecked);
        // The first toggle checks the whole subtree; the second unchecks Folders and leaves 2026
        // checked.
        route.toggle(folders);
        EXPECT_EQ(Shape(*m_tree), QStringList({"NSF File +", "NSF File/Folders +", "NSF File/Folders/Projects +",
                                               "NSF File/Folders/Projects/2026 +", "NSF File/Folders/Old +",
                                               "NSF File/Other +"}));
        route.toggle(folders);
        EXPECT_FALSE(CFolderTreeCtrl::IsChecked(folders));
        EXPECT_TRUE(CFolderTreeCtrl::IsChecked(Find(*m_tree, "Folders\\Projects\\2026")));
    }
    EXPECT_TRUE(m_page.received.isEmpty()) << "checking lists no folder";
}

// A click anywhere on a node's row lists its folder: on its picture, its label or the space after
// the label; a click on the branch mark left of it only opens or closes it. The accessibility action
// "Press" lists it too.
TEST_F(FolderTreeTest, AClickAnywhereOnARowAndTheAccessibilityPressListTheFolder) {
    // Fill asks for image 2, so three pictures are added to make that index exist. With them, each
    // row has a picture between its box and its label.
    CImageList images;
    images.Create(QSize(16, 16));
    images.Add(QPixmap(16, 16));
    images.Add(QPixmap(16, 16));
    images.Add(QPixmap(16, 16));
    m_tree->SetImageList(&images);
    Fill({"Folders\\Projects\\", "Other\\"});
    QTreeWidgetItem* folders = Find(*m_tree, "Folders");
    QTreeWidgetItem* other = Find(*m_tree, "Other");
    // The row, box and label rectangles of Folders, from which the click points below are taken.
    const QRect row = m_tree->visualItemRect(folders);
    const QRect box = m_tree->CheckBoxRect(folders);
    const QRect label = m_tree->LabelRect(folders);
    ASSERT_LT(box.right() + 1, label.left() - 1) << "the picture lies between box and label";
    const struct {
        const char* where;
        QPoint at;
    } places[] = {
        {"picture", QPoint((box.right() + label.left()) / 2, row.center().y())},
        {"label", label.center()},
        {"after the label", QPoint(row.right() - 3, row.center().y())},
    };
    for (const auto& place : places) {
        SCOPED_TRACE(place.where);
        // Making Other current first shows that each click moves the current node to Folders.
        m_tree->setCurrentItem(other);
        m_page.received.clear();
        QTest::mouseClick(m_tree->viewport(), Qt::LeftButton, {}, place.at);
        EXPECT_EQ(m_page.received, QStringList{"folder Folders\\"});
        EXPECT_EQ(m_tree->currentItem(), folders);
    }

    m_page.received.clear();
    ASSERT_TRUE(folders->isExpanded());
    // Half an indentation left of the row is the branch mark. Clicking it there collapses the
    // expanded Folders and sends no message.
    QTest::mouseClick(m_tree->viewport(), Qt::LeftButton, {}, QPoint(row.left() - m_tree->indentation() / 2, row.center().y()));
    EXPECT_TRUE(m_page.received.isEmpty());
    EXPECT_FALSE(folders->isExpanded()) << "the branch mark closed it";

    QAccessibleInterface* tree = QAccessible::queryAccessibleInterface(m_tree);
    QAccessibleInterface* otherNode = nullptr;
    for (int i = 0; i < tree->childCount(); ++i)
        if (tree->child(i) && tree->child(i)->text(QAccessible::Name) == "Other")
            otherNode = tree->child(i);
    ASSERT_NE(otherNode, nullptr);
    // The "Press" action on Other lists "Other\\" and makes Other current, as a click on its row
    // does.
    otherNode->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(m_page.received, QStringList{"folder Other\\"});
    EXPECT_EQ(m_tree->currentItem(), other);
}

TEST_F(FolderTreeTest, ABoxChangesOnItsPressWithItsSubtreeWhereverTheButtonIsReleased) {
    Fill({"Folders\\Projects\\", "Other\\"});
    QTreeWidgetItem* folders = Find(*m_tree, "Folders");
    QTreeWidgetItem* projects = Find(*m_tree, "Folders\\Projects");
    QTreeWidgetItem* other = Find(*m_tree, "Other");
    // A point near the viewport's bottom-right corner that lies on no row.
    const QPoint away = m_tree->viewport()->rect().bottomRight() - QPoint(5, 5);
    struct Case {
        const char* what;
        QTreeWidgetItem* pressed;  // on its box; null: on empty space
        QTreeWidgetItem* released; // on its box; null: on empty space
        QStringList shape;
    };
    // The press decides: pressing the Folders box checks its subtree wherever the button is
    // released. A press away from any box changes nothing, even when it is released on one.
    const Case cases[] = {
        {"pressed on a box, released away",
         folders,
         nullptr,
         {"NSF File +", "NSF File/Folders +", "NSF File/Folders/Projects +", "NSF File/Other"}},
        {"pressed on a box, released on another box",
         folders,
         other,
         {"NSF File +", "NSF File/Folders +", "NSF File/Folders/Projects +", "NSF File/Other"}},
        {"pressed away, released on a box",
         nullptr,
         folders,
         {"NSF File +", "NSF File/Folders", "NSF File/Folders/Projects", "NSF File/Other"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Other is unchecked too, and no case checks it again, so it shows unchecked in every
        // shape.
        for (QTreeWidgetItem* item : {folders, projects, other})
            item->setCheckState(0, Qt::Unchecked);
        const QPoint from = c.pressed ? m_tree->CheckBoxRect(c.pressed).center() : away;
        const QPoint to = c.released ? m_tree->CheckBoxRect(c.released).center() : away;
        QTest::mousePress(m_tree->viewport(), Qt::LeftButton, {}, from);
        QTest::mouseMove(m_tree->viewport(), to);
        QTest::mouseRelease(m_tree->viewport(), Qt::LeftButton, {}, to);
        EXPECT_EQ(Shape(*m_tree), c.shape);
    }

    // A double click on a box is two presses (sent as the window system sends them): checked with
    // its subtree, then unchecked alone; the node stays open.
    for (QTreeWidgetItem* item : {folders, projects})
        item->setCheckState(0, Qt::Unchecked);
    // The double click goes to the window handle, the way the window system sends it, so the box
    // centre is mapped into page coordinates.
    const QPoint box = m_tree->viewport()->mapTo(&m_page, m_tree->CheckBoxRect(folders).center());
    QTest::mouseDClick(m_page.windowHandle(), Qt::LeftButton, {}, box);
    // The two presses check then uncheck Folders, which leaves Projects checked; Folders stays
    // expanded, so the double click does not toggle it.
    EXPECT_FALSE(CFolderTreeCtrl::IsChecked(folders));
    EXPECT_TRUE(CFolderTreeCtrl::IsChecked(projects));
    EXPECT_TRUE(folders->isExpanded());
}

TEST_F(FolderTreeTest, UnselectAllUnchecksTheDescendantsOfTheRightClickedNode) {
    Fill({"Folders\\Projects\\2026\\", "Other\\"});
    QTreeWidgetItem* folders = Find(*m_tree, "Folders");
    // The menu the tree shows; the zero timer checks that this same menu is the active popup.
    QMenu* menu = m_tree->GetContextMenu();
    QStringList entries;
    // The timer is relied on to fire while the menu is open. It records the entries, triggers the
    // first one and closes the menu.
    QTimer::singleShot(0, [&] {
        auto* shown = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_EQ(shown, menu);
        for (QAction* action : shown->actions())
            entries << action->text();
        shown->actions().first()->trigger();
        shown->close();
    });
    const QPoint at = m_tree->LabelRect(folders).center();
    // A mouse context event on the label of Folders makes Folders the right-clicked node.
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, m_tree->viewport()->mapToGlobal(at));
    QApplication::sendEvent(m_tree->viewport(), &event);

    EXPECT_EQ(entries, QStringList({"Unselect All"}));
    EXPECT_EQ(m_tree->GetRightClickedItem(), folders);
    // "Unselect All" unchecks Projects and 2026 but leaves Folders itself and Other checked.
    EXPECT_EQ(Shape(*m_tree), QStringList({"NSF File +", "NSF File/Folders +", "NSF File/Folders/Projects",
                                           "NSF File/Folders/Projects/2026", "NSF File/Other +"}));
}

TEST_F(FolderTreeTest, EnterListsTheCurrentFolderAndTheKeyboardMenuIsTheCurrentNodes) {
    Fill({"Folders\\Projects\\2026\\", "Other\\"});
    QTreeWidgetItem* projects = Find(*m_tree, "Folders\\Projects");
    m_tree->setFocus();
    m_tree->setCurrentItem(projects);
    // Return and Enter both list the current folder. Enter on the root sends nothing, so only the
    // Projects path is received.
    QTest::keyClick(m_tree, Qt::Key_Return);
    m_tree->setCurrentItem(m_tree->GetRootItem());
    QTest::keyClick(m_tree, Qt::Key_Enter);
    EXPECT_EQ(m_page.received, QStringList({"folder Folders\\Projects\\"})) << "the root lists nothing";

    // The menu key (a context menu from the keyboard, wherever the mouse is) acts on the current
    // node.
    m_tree->setCurrentItem(projects);
    // Triggers the first menu action, "Unselect All", once the menu shows.
    QTimer::singleShot(0, [] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        menu->actions().first()->trigger();
        menu->close();
    });
    // The keyboard event is placed at (1, 1), away from Projects, yet the menu acts on the current
    // node Projects, not on the node under that point.
    QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(1, 1),
                            m_tree->viewport()->mapToGlobal(QPoint(1, 1)));
    QApplication::sendEvent(m_tree->viewport(), &event);
    EXPECT_EQ(m_tree->GetRightClickedItem(), projects);
    // Only the subtree below Projects is unchecked; Other keeps its check.
    EXPECT_FALSE(CFolderTreeCtrl::IsChecked(Find(*m_tree, "Folders\\Projects\\2026")));
    EXPECT_TRUE(CFolderTreeCtrl::IsChecked(Find(*m_tree, "Other")));
}

TEST_F(FolderTreeTest, ALabelClickSendsTheFolderPathAndTheRootSendsNothing) {
    Fill({"Folders\\Projects\\"});
    QTreeWidgetItem* projects = Find(*m_tree, "Folders\\Projects");
    // The second click, on the root's label, makes the root current but sends no message.
    QTest::mouseClick(m_tree->viewport(), Qt::LeftButton, {}, m_tree->LabelRect(projects).center());
    QTest::mouseClick(m_tree->viewport(), Qt::LeftButton, {},
                      m_tree->LabelRect(m_tree->GetRootItem()).center());
    EXPECT_EQ(m_page.received, QStringList({"folder Folders\\Projects\\"}));
    EXPECT_EQ(m_tree->currentItem(), m_tree->GetRootItem());
}

TEST_F(FolderTreeTest, NodesShowDisplayNamesBoldWhenTheyHoldItemsAndSelectedOnBlue) {
    // The stored name is "($Inbox)"; data 3 marks it as holding items, which makes it bold.
    // "Empty" has data 0.
    const FolderTreeNode inbox = m_tree->InsertFolderPath("($Inbox)\\", 8, 0);
    m_tree->SetItemData(inbox, 3);
    m_tree->InsertFolderPath("Empty\\", 1, 0);
    m_tree->expandAll();
    QTreeWidgetItem* inboxItem = m_tree->GetItem(inbox);
    QTreeWidgetItem* empty = Find(*m_tree, "Empty");

    // The label is as wide as the shown name in its font: "Inbox" in bold, "Empty" in the normal
    // font; the path keeps the Notes name.
    QFont bold = m_tree->font();
    bold.setBold(true);
    // A label is 4 pixels wider than its shown text in its own font. "($Inbox)" is shown as
    // "Inbox" in bold, while its path keeps the stored name.
    EXPECT_EQ(m_tree->LabelRect(inboxItem).width(), QFontMetrics(bold).horizontalAdvance("Inbox") + 4);
    EXPECT_EQ(m_tree->LabelRect(empty).width(), QFontMetrics(m_tree->font()).horizontalAdvance("Empty") + 4);
    EXPECT_EQ(m_tree->GetItemPath(inboxItem), "($Inbox)\\");

    m_tree->setCurrentItem(inboxItem);
    // The viewport is grabbed after Inbox is made current, so the grab shows its selection.
    const QImage image = m_tree->viewport()->grab().toImage();
    // Counts the pixels in rect that are exactly colour.
    auto countColour = [&](const QRect& rect, const QColor& colour) {
        int n = 0;
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x)
                n += image.pixelColor(x, y) == colour;
        return n;
    };
    const QRect selected = m_tree->LabelRect(inboxItem);
    // More than half of the selected label is pure blue; the plain label has no blue and is mostly
    // white.
    EXPECT_GT(countColour(selected, QColor(0, 0, 255)), selected.width() * selected.height() / 2);
    const QRect plain = m_tree->LabelRect(empty);
    EXPECT_EQ(countColour(plain, QColor(0, 0, 255)), 0);
    EXPECT_GT(countColour(plain, Qt::white), plain.width() * plain.height() / 2);
}

TEST_F(FolderTreeTest, AWorkerFillsTheTreeWithoutWaitingForTheScreen) {
    std::vector<FolderTreeNode> nodes;
    // 200 inserts over i % 50 give 50 folders "F0" to "F49", each with "Sub". Each insert returns
    // the Sub node, and each folder is inserted four times.
    std::thread worker([&] {
        m_tree->DeleteAllItems();
        for (int i = 0; i < 200; ++i) {
            const FolderTreeNode node = m_tree->InsertFolderPath(QString("F%1\\Sub\\").arg(i % 50), 2, 0);
            m_tree->SetItemData(node, quintptr(i + 1));
            m_tree->SetCheck(node, i % 2 == 0);
            nodes.push_back(node);
        }
    });
    // join orders the worker's writes to nodes before the reads below.
    worker.join(); // nothing on this thread ran meanwhile: the worker never waited for it
    // The tree is read only after the last node has an item.
    EXPECT_TRUE(WaitFor([&] { return m_tree->GetItem(nodes.back()) != nullptr; }));
    EXPECT_EQ(m_tree->GetRootItem()->childCount(), 50);
    // Node i and node i + 50 are the same; the last call for it wins.
    QTreeWidgetItem* first = m_tree->GetItem(nodes[0]);
    // i = 0 and i = 150 both insert "F0\\Sub\\". The last call for F0, i = 150, sets data 151 and
    // checks it because 150 is even.
    EXPECT_EQ(m_tree->GetItem(nodes[150]), first);
    EXPECT_EQ(CFolderTreeCtrl::GetItemData(first), 151u);
    EXPECT_TRUE(CFolderTreeCtrl::IsChecked(first));
    // F1 is inserted for i = 1, 51, 101 and 151, all odd, so every call unchecks it.
    EXPECT_FALSE(CFolderTreeCtrl::IsChecked(m_tree->GetItem(nodes[1])));
}

// --- Item grid -------------------------------------------------------------------------------------

namespace {
class ItemListTest : public ::testing::Test {
protected:
    // Sixteen pictures with a red level of i * 10 (0 to 150) let each row kind's index find its
    // own image.
    void SetUp() override {
        m_page.resize(800, 600);
        m_list = new CItemListWnd(&m_page);
        m_list->setGeometry(0, 0, 700, 500);
        m_images.Create(QSize(16, 16));
        for (int i = 0; i < 16; ++i) {
            QPixmap pixmap(16, 16);
            pixmap.fill(QColor(i * 10, 0, 0));
            m_images.Add(pixmap);
        }
        m_list->SetImageList(&m_images);
        m_page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_page));
    }
    // The kind goes with the first column's text; columns 1 to 3 get fixed text, and the note ID
    // is kept as the row's data. The attachment column is set only when text is given.
    void AddRow(int kind, quint32 noteId, const QString& from, const QString& attachment = QString()) {
        m_list->AddItemRow(from, kind);
        m_list->SetLastRowText(1, "Subject " + from);
        m_list->SetLastRowText(2, "Date");
        m_list->SetLastRowText(3, "100");
        m_list->SetLastRowData(noteId);
        if (!attachment.isEmpty())
            m_list->SetLastRowText(4, attachment);
    }

    RecordingPage m_page;
    CItemListWnd* m_list = nullptr;
    CImageList m_images;
};
} // namespace

TEST_F(ItemListTest, HeaderAndRowsByKindWithTheirColoursAndHeights) {
    // The grid's row 0 is its header, so list row r is model row r - 1: model row i is read
    // through list row i + 1.
    QTableView* grid = m_list->GetGrid();
    EXPECT_EQ(grid->property("controlId").toInt(), 100);
    QStringList headers;
    for (int c = 0; c < 5; ++c)
        headers << grid->model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(headers, QStringList({"From", "Subject", "Date", "Size in Bytes", "Attachment"}));
    // The header row is 20 high, with a light blue background in its first column.
    EXPECT_EQ(m_list->GetRowHeight(0), 20);
    EXPECT_EQ(grid->model()->headerData(0, Qt::Horizontal, Qt::BackgroundRole).value<QColor>(),
              QColor(198, 226, 255));

    struct Case {
        int kind;
        QColor colour;
        bool tall;
    };
    // Kind 11 has no colour and kind 2 a near-white one, both at the default height. Kinds 3, 4, 5
    // and 9 are coloured and 50 high.
    const Case cases[] = {{11, QColor(), false},
                          {3, QColor(211, 255, 168), true},
                          {4, QColor(223, 244, 255), true},
                          {5, QColor(233, 210, 255), true},
                          {9, QColor(255, 225, 240), true},
                          {2, QColor(255, 255, 252), false}};
    // Rows are added from a worker; after the join all six rows are counted at once, with no wait.
    std::thread worker([&] {
        for (const Case& c : cases)
            AddRow(c.kind, quint32(100 + c.kind), QString("K%1").arg(c.kind),
                   c.kind == 3 ? "a.txt Size :3 " : "");
    });
    worker.join();
    EXPECT_EQ(m_list->GetItemCount(), 6);
    const int defaultHeight = grid->verticalHeader()->defaultSectionSize();
    for (int i = 0; i < 6; ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(m_list->GetItemText(i + 1, 0), QString("K%1").arg(c.kind));
        EXPECT_EQ(m_list->GetItemText(i + 1, 1), QString("Subject K%1").arg(c.kind));
        EXPECT_EQ(m_list->GetItemData(i + 1), quint32(100 + c.kind));
        EXPECT_EQ(m_list->GetRowColor(i + 1), c.colour);
        EXPECT_EQ(m_list->GetRowHeight(i + 1), c.tall ? 50 : defaultHeight);
        const QModelIndex attachment = grid->model()->index(i, 4);
        // Only the kind 3 row has attachment text, and only its attachment cell has a picture.
        EXPECT_EQ(attachment.data(Qt::DecorationRole).isNull(), c.kind != 3);
    }
    EXPECT_EQ(m_list->GetItemText(1, 4), "");
    EXPECT_EQ(m_list->GetItemText(2, 4), "a.txt Size :3 ");

    // Reset removes every row but keeps the five columns.
    m_list->Reset();
    EXPECT_EQ(m_list->GetItemCount(), 0);
    EXPECT_EQ(grid->model()->rowCount(), 0);
    EXPECT_EQ(headers.size(), grid->model()->columnCount());
}

TEST_F(ItemListTest, ColumnsShareTheWidthWithTheSubjectWidest) {
    QTableView* grid = m_list->GetGrid();
    auto widths = [grid] {
        std::vector<int> w;
        for (int c = 0; c < 5; ++c)
            w.push_back(grid->columnWidth(c));
        return w;
    };
    // Wide and narrow: the columns fill the rows' width exactly, the subject the widest; below the
    // least width they share that and the grid scrolls.
    for (const int listWidth : {900, 500, 150}) {
        SCOPED_TRACE(listWidth);
        m_list->resize(listWidth, 300);
        QApplication::processEvents();
        const std::vector<int> w = widths();
        const int rows = grid->viewport()->width();
        EXPECT_EQ(std::accumulate(w.begin(), w.end(), 0), std::max(rows, ITEM_GRID_MIN_WIDTH));
        EXPECT_EQ(*std::max_element(w.begin(), w.end()), w[1]);
        // The date gets at least a fifth of that total.
        EXPECT_GE(w[2], std::max(rows, ITEM_GRID_MIN_WIDTH) / 5) << "the date is not squeezed";
    }
    // At 1000 the five widths add up to exactly 1000.
    EXPECT_EQ(ItemColumnWidths(1000), (std::vector<int>{210, 330, 200, 110, 150}));
    // A date wider than its share takes room from the subject while the subject stays the widest.
    EXPECT_EQ(ItemColumnWidths(1000, 250), (std::vector<int>{210, 280, 250, 110, 150}));
    EXPECT_EQ(ItemColumnWidths(500, 250), ItemColumnWidths(500));
    // The width of a long date and time in the grid's font; at 1000 the date column is wider than
    // that.
    const int dateWidth = grid->fontMetrics().horizontalAdvance("12/31/2026 12:59:59 PM");
    m_list->resize(1000, 300);
    QApplication::processEvents();
    EXPECT_GT(grid->columnWidth(2), dateWidth) << "a date stands on one line";
}

TEST_F(ItemListTest, ClicksAndArrowKeysSelectTheRowsItem) {
    // Rows R1 to R3 carry data 501 to 503 and are list rows 1 to 3.
    for (quint32 i = 1; i <= 3; ++i)
        AddRow(11, 500 + i, QString("R%1").arg(i));
    QTableView* grid = m_list->GetGrid();
    auto cellCentre = [&](int row, int column) {
        return grid->visualRect(grid->model()->index(row, column)).center();
    };

    // A click in model row 1 sends that row's data 502 and list row 2. The header click and the
    // right click that follow send nothing.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(1, 3));
    // The header row sends nothing; nor does a double click or a right click.
    QTest::mouseClick(grid->horizontalHeader()->viewport(), Qt::LeftButton, {}, QPoint(20, 10));
    QTest::mouseClick(grid->viewport(), Qt::RightButton, {}, cellCentre(2, 0));
    EXPECT_EQ(m_page.received, QStringList({"item 502 row 2"}));
    m_page.received.clear();
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(0, 0));
    // The press and release inside the double click on row 1 still send "item 501 row 1". Removing
    // those leaves nothing, so the double click itself sends no message.
    m_page.received.removeAll("item 501 row 1"); // the press and release of the double click
    EXPECT_TRUE(m_page.received.isEmpty()) << m_page.received.join(",").toStdString();

    // Down moves the focus; its release previews the row that has it.
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(0, 0));
    m_page.received.clear();
    // From model row 0, Down, Down and Up move to list rows 2, 3 and 2, and each key sends one
    // message for the row it reaches.
    QTest::keyClick(grid, Qt::Key_Down);
    QTest::keyClick(grid, Qt::Key_Down);
    QTest::keyClick(grid, Qt::Key_Up);
    EXPECT_EQ(m_page.received, QStringList({"item 502 row 2", "item 503 row 3", "item 502 row 2"}));
}
