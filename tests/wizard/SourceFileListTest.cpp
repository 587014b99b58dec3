// The file list of the source files step: duplicates in any case, groups merged and sorted without
// regard to case, the groups a run is built from, Remove and what it selects next, and the button
// arrangements by client width.
#include "FileGroupSupport.h"
#include "FileListGrid.h"
#include "OsMessageBox.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

class SourceFileList : public ::testing::Test {
protected:
    void SetUp() override {
        // Every message box text is collected in `messages` and answered with IDOK instead of
        // being shown.
        SetMessageBoxHandler([this](const QString& text, const QString&, unsigned) {
            messages << text;
            return IDOK;
        });
    }
    void TearDown() override { SetMessageBoxHandler({}); }

    // Every group of the list, read as a run reads it.
    QList<FileGroup> Groups() {
        // The reset comes first, so each call reads the groups from the first one even after an
        // earlier read.
        grid.ResetGroupIteration();
        QList<FileGroup> groups;
        // A fresh FileGroup for each call, so nothing of the previous group can remain in it.
        for (FileGroup group; grid.GetNextFileGroup(&group); group = FileGroup())
            groups.append(group);
        return groups;
    }
    QStringList Files() {
        QStringList files;
        // GetRowCount counts file rows only, not group headers, and column 1 of a file row holds
        // the file path.
        for (int row = 0; row < grid.GetRowCount(); ++row)
            files << grid.FileRow(row)->text(1);
        return files;
    }

    CFileListGrid grid;
    QStringList messages;
};

TEST_F(SourceFileList, AFileTheGroupListsIsRejectedInAnyCaseWithOneMessage) {
    grid.AddFileGroup(Group("SALES", {"/data/mail/a.nsf"}));
    // The second listed file belongs to a server, so duplicates are also compared by server name.
    grid.AddFileGroup(Group("SALES", {"mail/r.nsf"}, "Mail01/Pavrel"));
    struct Case {
        FileGroup group;
        bool duplicate;
    };
    // A duplicate matches group, file and server without regard to case; the same file under
    // another group, on another server, or on a server where the listed one is local goes in.
    const Case cases[] = {
        {Group("SALES", {"/data/mail/a.nsf"}), true},
        {Group("sales", {"/DATA/MAIL/A.NSF"}), true},
        {Group("Sales", {"MAIL/R.NSF"}, "mail01/pavrel"), true},
        {Group("OTHER", {"/data/mail/a.nsf"}), false},
        {Group("SALES", {"mail/r.nsf"}, "Mail02/Pavrel"), false},
        {Group("SALES", {"/data/mail/a.nsf"}, "Mail01/Pavrel"), false},
    };
    for (const Case& c : cases) {
        messages.clear();
        const int before = grid.GetRowCount();
        // AddFileGroup returns true even when it rejects a file, so only the row count and the
        // messages tell the two cases apart.
        EXPECT_TRUE(grid.AddFileGroup(c.group));
        if (c.duplicate) {
            EXPECT_EQ(grid.GetRowCount(), before) << c.group.Files[0];
            EXPECT_EQ(messages, QStringList{QString("\"%1\" File already exist in \"%2\" Group.")
                                                .arg(c.group.Files[0], c.group.GroupName)});
        } else {
            EXPECT_EQ(grid.GetRowCount(), before + 1) << c.group.Files[0];
            EXPECT_TRUE(messages.isEmpty());
        }
    }
    // The other files of an addition still go in.
    messages.clear();
    // One of the two files is already listed: it is rejected with one message, and the new file is
    // still added under the group.
    grid.AddFileGroup(Group("SALES", {"/data/mail/a.nsf", "/data/mail/new.nsf"}));
    EXPECT_EQ(messages.size(), 1);
    EXPECT_TRUE(grid.IsFileListed("sales", "/data/mail/new.nsf", "", "local"));
}

TEST_F(SourceFileList, GroupsMergeWithoutCaseAndComeOutSortedAsTheRunReadsThem) {
    grid.AddFileGroup(Group("sales", {"s1.nsf"}));
    grid.AddFileGroup(Group(DEFAULT_GROUP_NAME, {"d1.nsf", "d2.nsf"}));
    grid.AddFileGroup(Group("Archive", {"a1.nsf"}));
    grid.AddFileGroup(Group("SALES", {"s2.nsf"}));
    // This name is merged into the default group, as d3 appearing in groups[1] shows.
    grid.AddFileGroup(Group("pavrel_group", {"d3.nsf"}));

    // Five additions give three group headers, because names that match without regard to case
    // share one header.
    EXPECT_EQ(grid.topLevelItemCount(), 3);
    const QList<FileGroup> groups = Groups();
    ASSERT_EQ(groups.size(), 3);
    // Groups come out sorted without regard to case: Archive, then the default group, then sales.
    EXPECT_EQ(groups[0].GroupName, "Archive");
    EXPECT_EQ(groups[1].GroupName, DEFAULT_GROUP_NAME);
    EXPECT_EQ(groups[1].Files, (QStringList{"d1.nsf", "d2.nsf", "d3.nsf"}));
    EXPECT_EQ(groups[2].GroupName, "sales") << "a group keeps the name it was first listed under";
    EXPECT_EQ(groups[2].Files, (QStringList{"s1.nsf", "s2.nsf"}));
    EXPECT_EQ(groups[2].Kinds, (QStringList{FILE_KIND_LOCAL, FILE_KIND_LOCAL}));
    EXPECT_EQ(groups[2].Servers, (QStringList{"", ""}));
    EXPECT_TRUE(Groups().size() == 3) << "the iteration starts again after a reset";

    QStringList names{"kept"};
    grid.GetGroupNames(&names);
    // GetGroupNames appends after what the list already holds and leaves out the default group.
    EXPECT_EQ(names, (QStringList{"kept", "Archive", "sales"}));
}

TEST_F(SourceFileList, RemoveTakesTheSelectedFileAndSelectsTheOneThatTookItsPlace) {
    grid.AddFileGroup(Group(DEFAULT_GROUP_NAME, {"d1.nsf", "d2.nsf"}));
    grid.AddFileGroup(Group("SALES", {"s1.nsf"}));
    EXPECT_FALSE(grid.RemoveSelectedRow()) << "nothing selected";

    // A header row is not a file: it cannot be selected, so nothing is removed.
    grid.setCurrentItem(grid.topLevelItem(0));
    // A header row cannot be selected, so setting it current leaves no selection and nothing to
    // remove.
    EXPECT_FALSE(grid.HasSelection());
    EXPECT_FALSE(grid.RemoveSelectedRow());
    EXPECT_EQ(grid.GetRowCount(), 3);

    // SelectRow counts file rows, not tree rows, so row 0 is d1 and not the default group's
    // header.
    grid.SelectRow(0);
    QStringList row;
    EXPECT_TRUE(grid.GetSelectedRow(&row));
    EXPECT_EQ(row, (QStringList{DEFAULT_GROUP_NAME, "d1.nsf", "", FILE_KIND_LOCAL}));
    EXPECT_TRUE(grid.RemoveSelectedRow());
    EXPECT_EQ(Files(), (QStringList{"d2.nsf", "s1.nsf"}));
    // After d1 goes, d2 is file row 0 and is selected in its place.
    EXPECT_EQ(grid.GetCurrentRow(), 0) << "d2 took the removed row's place";

    grid.SelectRow(1);
    // s1 is file row 1; once it goes, the SALES group is left empty and its header goes too.
    EXPECT_TRUE(grid.RemoveSelectedRow()); // the last row, and its group with it
    EXPECT_EQ(Files(), QStringList{"d2.nsf"});
    EXPECT_EQ(grid.topLevelItemCount(), 1);
    EXPECT_EQ(grid.GetCurrentRow(), 0);
}

TEST(SourceStepLayout, ButtonsFollowTheClientWidthAtEachBreakpoint) {
    const int h = 600;
    struct Case {
        int w;
        int listTop;
        // x, y of Collapse All, Expand All, Add File(s), Add Domino File(s), Remove File, Remove All Files
        QList<QPoint> buttons;
    };
    // Six buttons in one row: the first two follow the list's left edge at 207, and the file
    // buttons end at w - 7, 125 pixels apart (118 wide plus a 7-pixel gap).
    auto oneRow = [](int w) {
        return QList<QPoint>{{207, 40},     {332, 40},     {w - 500, 40},
                             {w - 375, 40}, {w - 250, 40}, {w - 125, 40}};
    };
    auto fiveAndOne = [](int w) {
        return QList<QPoint>{{207, 40},     {332, 40},     {w - 375, 40},
                             {w - 250, 40}, {w - 125, 40}, {w - 125, 68}};
    };
    auto fourAndTwo = [](int w) {
        return QList<QPoint>{{207, 40},     {332, 40},     {w - 250, 40},
                             {w - 125, 40}, {w - 250, 68}, {w - 125, 68}};
    };
    auto threeAndThree = [](int w) {
        return QList<QPoint>{{207, 40},     {207, 68},     {w - 250, 40},
                             {w - 125, 40}, {w - 250, 68}, {w - 125, 68}};
    };
    // Each pair of widths sits on either side of a breakpoint: up to 582 and from 957 the buttons
    // fit one row with the list at 70; in between, 3+3, 4+2 or 5+1 arrangements push the list down
    // to 100.
    const Case cases[] = {
        {582, 70, oneRow(582)},      {583, 100, threeAndThree(583)}, {707, 100, threeAndThree(707)},
        {708, 100, fourAndTwo(708)}, {832, 100, fourAndTwo(832)},    {833, 100, fiveAndOne(833)},
        {956, 100, fiveAndOne(956)}, {957, 70, oneRow(957)},
    };
    for (const Case& c : cases) {
        const SourceStepLayout layout = GetSourceStepLayout(c.w, h);
        const QList<QRect> buttons = {layout.collapseAll,    layout.expandAll,  layout.addFiles,
                                      layout.addDominoFiles, layout.removeFile, layout.removeAllFiles};
        for (int i = 0; i < buttons.size(); ++i) {
            EXPECT_EQ(buttons[i].topLeft(), c.buttons[i]) << "width " << c.w << " button " << i;
            EXPECT_EQ(buttons[i].size(), QSize(118, 23));
        }
        // When the list moves down from 70 to 100 it loses those 30 pixels of height, so its
        // bottom stays where it was.
        const int listHeight = c.listTop == 70 ? h - 137 : h - 167;
        EXPECT_EQ(layout.list, QRect(207, c.listTop, c.w - 214, listHeight)) << "width " << c.w;
        EXPECT_EQ(layout.exportButton, QRect(c.w - 125, h - 45, 118, 23));
        EXPECT_EQ(layout.previewButton, QRect(c.w - 250, h - 45, 118, 23));
    }
}

TEST(SourceStepLayout, ButtonsWiderThanTheirPlaceTakeItFromButtonsWithRoomToSpare) {
    // Widths the captions need: Add Domino File(s) and Remove All Files need more than 118.
    const std::array<int, 6> needed = {98, 92, 91, 141, 101, 126};
    // Widths from inside each arrangement and at both sides of every breakpoint, plus a wide
    // client.
    for (int w : {600, 707, 708, 832, 833, 956, 957, 1280}) {
        SCOPED_TRACE(w);
        const SourceStepLayout layout = GetSourceStepLayout(w, 600, needed);
        const QList<QRect> buttons = {layout.collapseAll,    layout.expandAll,  layout.addFiles,
                                      layout.addDominoFiles, layout.removeFile, layout.removeAllFiles};
        for (int i = 0; i < buttons.size(); ++i) {
            EXPECT_GE(buttons[i].width(), needed[size_t(i)]) << i;
            EXPECT_GE(buttons[i].left(), 207) << i;
            EXPECT_LE(buttons[i].right(), w - 8) << i;
            for (int j = 0; j < i; ++j)
                EXPECT_FALSE(buttons[i].adjusted(-7, 0, 6, 0).intersects(buttons[j])) << i << " and " << j;
        }
        // The file buttons still end at w - 7, in their order.
        EXPECT_EQ(std::max({layout.addDominoFiles.right(), layout.removeFile.right(),
                            layout.removeAllFiles.right()}),
                  w - 8);
        EXPECT_LT(layout.addFiles.left(), layout.addDominoFiles.left());
    }
    // Where all fits, a button needing less keeps its 118 pixels.
    EXPECT_EQ(GetSourceStepLayout(1280, 600, needed).addFiles.width(), 118);
}
