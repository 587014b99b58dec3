// The advanced settings and the add-folder dialog driven through their real widgets: the grid as the
// profile and "UserFolder.txt" fill it, the round trip of an edit through both, each message and
// question, and a migration that puts a folder's items where the stored mapping says.
#include "../migration/MigrationRun.h"
#include "DlgAddUserFolder.h"
#include "DlgAdvanceSettings.h"
#include "FolderMapper.h"
#include "GWStoreView.h"
#include "MainFrame.h"
#include "NotesInstallation.h"
#include "OptionsDialogSupport.h"
#include "OsMessageBox.h"
#include "OsPaths.h"
#include "PlainFilePermissions.h"
#include "ProfileKeys.h"
#include "TestSupport.h"
#include "UserFolderFile.h"
#include "WizardSeams.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QJsonArray>
#include <QKeySequence>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <deque>
#include <memory>

namespace {
// One message box as the handler saw it: its text and the flags it was raised with; the caption is
// not kept.
struct Box {
    QString text;
    unsigned flags;
};

using Rows = QList<QStringList>;

// Boxes recorded and answered from a script, the program folder and the profile of the test's own.
class AdvanceSettingsBase {
protected:
    // `ownProgramFolder`: "UserFolder.txt" in a folder of the test's own; otherwise in the program
    // folder the test process was given, beside the engine, and removed at the end.
    void Begin(bool ownProgramFolder) {
        // Kept so that End can put the program folder back to what it was before the test.
        m_previousExeFolder = GetExeFolder();
        if (ownProgramFolder)
            SetExeFolderOverride(m_programFolder.path());
        // The file and the profile are both emptied before any dialog opens, so each test starts
        // from the defaults whatever an earlier test left behind.
        QFile::remove(UserFolderFilePath());
        OpenProfile()->clear();
        // Every box is recorded, then answered from m_answers in order; once the queue is empty
        // each further box gets IDOK. For example, with m_answers = {IDYES}, the save question
        // gets Yes and a following blank-name message gets OK.
        m_previousBoxes = SetMessageBoxHandler([this](const QString& text, const QString&, unsigned flags) {
            m_boxes.push_back({text, flags});
            if (m_answers.empty())
                return int(IDOK);
            const int answer = m_answers.front();
            m_answers.pop_front();
            return answer;
        });
        // Stands in for the modal run. Only an add dialog with a queued pair is driven; any other
        // dialog, or an add dialog with no pair left, returns Rejected without being shown. The
        // names are typed into the real fields and Add is clicked, so the dialog's own checks run,
        // and the result the click left is returned.
        m_previousRunner = SetModalDialogRunner([this](QDialog* dialog) {
            auto* add = qobject_cast<CDlgAddUserFolder*>(dialog);
            if (!add || m_addAnswers.empty())
                return int(QDialog::Rejected);
            // The pair is copied out before pop_front, so the names outlive the queue entry.
            const auto [notes, groupWise] = m_addAnswers.front();
            m_addAnswers.pop_front();
            add->show();
            QTest::keyClicks(add->m_editNotesFolder, notes);
            QTest::keyClicks(add->m_editGroupWiseFolder, groupWise);
            Click(add->m_buttonAdd);
            return add->result();
        });
    }
    // The hooks are put back after the dialog is destroyed. Both lambdas capture this, so they
    // must not stay installed after the fixture is gone.
    void End() {
        m_dialog.reset();
        QFile::remove(UserFolderFilePath());
        SetModalDialogRunner(m_previousRunner);
        SetMessageBoxHandler(m_previousBoxes);
        SetExeFolderOverride(m_previousExeFolder);
        OpenProfile()->clear();
    }

    // Assigning a new dialog destroys the previous one, so any pointer from an earlier Open is
    // invalid after this call.
    CDlgAdvanceSettings* Open() {
        m_dialog = std::make_unique<CDlgAdvanceSettings>();
        m_dialog->show();
        return m_dialog.get();
    }
    // Reads each row back through the dialog's own GetRowTexts. Each entry holds three texts: the
    // row's kind, the Notes name, then the GroupWise name, as DEFAULT_ROWS shows.
    Rows GridRows() const {
        Rows rows;
        for (int row = 0; row < m_dialog->m_wndFolderGrid->rowCount(); ++row) {
            QStringList texts;
            m_dialog->GetRowTexts(row, &texts);
            rows << texts;
        }
        return rows;
    }
    // Types into a cell as a user does: F2 opens the editor with its text selected, Return commits.
    void EditCell(int row, int column, const QString& text) {
        QTableWidget* grid = m_dialog->m_wndFolderGrid;
        grid->setCurrentCell(row, column);
        QTest::keyClick(grid, Qt::Key_F2);
        // The open editor is found through indexWidget. An ASSERT inside this void helper returns
        // only from EditCell, so the calling test goes on after a failure.
        auto* editor = qobject_cast<QLineEdit*>(grid->indexWidget(grid->model()->index(row, column)));
        ASSERT_NE(editor, nullptr);
        // With the old text selected, the typed text replaces it instead of being added to it.
        editor->selectAll();
        // An empty string types nothing through keyClicks, so Delete is needed to clear the
        // selected old text.
        if (text.isEmpty())
            QTest::keyClick(editor, Qt::Key_Delete);
        else
            QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        // The delegate commits a Return on its next turn of the event loop.
        ASSERT_TRUE(WaitFor([&] { return grid->item(row, column)->text() == text; }));
    }
    void ClickOk() { Click(m_dialog->m_buttonOK); }
    // Near the left edge, where a check box has its box, whatever the width its layout gave it.
    static void Click(QAbstractButton* button) {
        // The click lands 6 pixels from the left edge, halfway down the button.
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
    }

    // Only the texts, in the order the boxes were raised; flags are checked through m_boxes
    // directly.
    QStringList BoxTexts() const {
        QStringList texts;
        for (const Box& box : m_boxes)
            texts << box.text;
        return texts;
    }
    // Truncate makes the file hold exactly the given bytes even when a longer file was there
    // before.
    void WriteFile(const QByteArray& content) {
        QFile file(UserFolderFilePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }
    // A missing file and an empty one both give an empty array, so the tests use QFile::exists
    // where that difference matters.
    QByteArray FileContent() const {
        QFile file(UserFolderFilePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Returns an invalid QVariant when the key was never written; the tests use isValid to check
    // that nothing was stored.
    static QVariant Stored(const QString& section, const QString& key) {
        return OpenProfile()->value(section + "/" + key);
    }

    // A temporary folder, removed together with the fixture, that Begin(true) uses as the program
    // folder.
    QTemporaryDir m_programFolder;
    std::unique_ptr<CDlgAdvanceSettings> m_dialog;
    std::vector<Box> m_boxes;
    // Answers for message boxes, consumed from the front as boxes are raised.
    std::deque<int> m_answers;
    // Pairs of (Notes name, GroupWise name) for successive runs of the add dialog.
    std::deque<std::pair<QString, QString>> m_addAnswers;

private:
    // The hooks and folder in place before Begin, which End restores.
    QString m_previousExeFolder;
    MessageBoxHandler m_previousBoxes;
    ModalDialogRunner m_previousRunner;
};

// Every test in this fixture keeps "UserFolder.txt" in its own temporary program folder.
class AdvanceSettings : public ::testing::Test, protected AdvanceSettingsBase {
protected:
    void SetUp() override { Begin(true); }
    void TearDown() override { End(); }
};

// The four fixed rows shown on a cleared profile with no file. The columns are the kind, the Notes
// name and the GroupWise name.
const Rows DEFAULT_ROWS = {{"Inbox", "Inbox", "Mailbox"},
                           {"Trash", "Trash", "Trash"},
                           {"To Do", "To Do", "Work In Progress"},
                           {"Tasks", "Tasks", "TasksList"}};
} // namespace

TEST_F(AdvanceSettings, FirstRunShowsTheDefaultsDisabledAndOkStoresBothSwitchesOff) {
    CDlgAdvanceSettings* dialog = Open();
    EXPECT_EQ(GridRows(), DEFAULT_ROWS);
    EXPECT_FALSE(dialog->m_checkListAllViews->isChecked());
    EXPECT_FALSE(dialog->m_checkEditNames->isChecked());
    // Every control that edits the mapping; all of them follow the mapping box.
    QWidget* editing[] = {dialog->m_wndFolderGrid, dialog->m_buttonAddUserFolder,
                          dialog->m_buttonRemoveFolder, dialog->m_buttonUseDefault, dialog->m_buttonApply};
    for (QWidget* widget : editing)
        EXPECT_FALSE(widget->isEnabled()) << widget->metaObject()->className();
    // Column 0 is grey and cannot be edited; the names can.
    const QTableWidgetItem* fixed = dialog->m_wndFolderGrid->item(0, 0);
    // The exact grey the fixed column is painted with.
    EXPECT_EQ(fixed->background().color(), QColor(199, 199, 199));
    EXPECT_FALSE(fixed->flags() & Qt::ItemIsEditable);
    EXPECT_TRUE(dialog->m_wndFolderGrid->item(0, 1)->flags() & Qt::ItemIsEditable);

    Click(dialog->m_checkEditNames);
    for (QWidget* widget : editing)
        EXPECT_TRUE(widget->isEnabled()) << widget->metaObject()->className();
    // A second click turns mapping off again, and Apply goes back to disabled along with the grid.
    Click(dialog->m_checkEditNames);
    EXPECT_FALSE(dialog->m_buttonApply->isEnabled());

    // OK with nothing changed raises no box, stores both switches as 0 and writes no file.
    ClickOk();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_EQ(Stored(PROFILE_SECTION_ADVANCED_SETTINGS, PROFILE_KEY_ADVANCED_CHECK), 0);
    EXPECT_EQ(Stored(PROFILE_SECTION_MAPPING_SWITCH, PROFILE_KEY_MAPPING_CHECK), 0);
    EXPECT_FALSE(QFile::exists(UserFolderFilePath()));
}

// The grid and its buttons follow the mapping box however it changes: Space, or a screen reader's
// action (which toggles the box without a click); OK stores the state the box shows.
TEST_F(AdvanceSettings, TheGridFollowsTheMappingBoxByKeysAndAccessibilityAsByClicks) {
    const struct {
        const char* how;
        std::function<void(QCheckBox*)> toggle;
    } routes[] = {
        {"space", [](QCheckBox* box) { QTest::keyClick(box, Qt::Key_Space); }},
        {"accessibility",
         [](QCheckBox* box) {
             QAccessibleInterface* control = QAccessible::queryAccessibleInterface(box);
             ASSERT_TRUE(control && control->actionInterface());
             control->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
         }},
    };
    // Each route first turns the box on in a fresh dialog, then off in the next one. The second
    // Open finds the box checked only because the first OK stored 1. So the ASSERT on the starting
    // state also checks what the previous pass stored.
    for (const auto& route : routes) {
        SCOPED_TRACE(route.how);
        for (const bool on : {true, false}) {
            CDlgAdvanceSettings* dialog = Open();
            QCheckBox* box = dialog->m_checkEditNames;
            ASSERT_EQ(box->isChecked(), !on);
            box->setFocus();
            route.toggle(box);
            EXPECT_EQ(box->isChecked(), on);
            for (QWidget* widget : std::initializer_list<QWidget*>{
                     dialog->m_wndFolderGrid, dialog->m_buttonAddUserFolder, dialog->m_buttonRemoveFolder,
                     dialog->m_buttonUseDefault, dialog->m_buttonApply})
                EXPECT_EQ(widget->isEnabled(), on) << widget->metaObject()->className();
            ClickOk();
            EXPECT_EQ(dialog->result(), QDialog::Accepted);
            EXPECT_EQ(Stored(PROFILE_SECTION_MAPPING_SWITCH, PROFILE_KEY_MAPPING_CHECK), on ? 1 : 0);
        }
    }
    // Neither way of toggling, nor any OK, raised a box.
    EXPECT_TRUE(m_boxes.empty());
}

// Once the mapping is on, the grid is one stop of the Tab order: the arrow keys move through its
// cells; Tab and Shift+Tab, with Ctrl as well, go on to its buttons or back to the box, also from a
// cell being edited, whose text is kept. So every control is reached by Tab, round to the grid.
TEST_F(AdvanceSettings, TabLeavesTheGridForTheNextControlAndTheArrowsMoveWithinIt) {
    CDlgAdvanceSettings* dialog = Open();
    // Focus changes and QApplication::focusWidget only take effect in the active window.
    ASSERT_TRUE(ActivateWindow(dialog));
    Click(dialog->m_checkEditNames);
    QTableWidget* grid = dialog->m_wndFolderGrid;
    const auto focus = [] { return QApplication::focusWidget(); };
    // Every trial starts from cell (0,1), so the "no cell moved" checks compare against that cell.
    const auto intoGrid = [grid] {
        grid->setFocus(Qt::TabFocusReason);
        grid->setCurrentCell(0, 1);
    };
    intoGrid();
    // Starting from (0,1), Down then Right ends on (1,2).
    QTest::keyClick(grid, Qt::Key_Down);
    QTest::keyClick(grid, Qt::Key_Right);
    EXPECT_EQ(focus(), grid);
    EXPECT_EQ(grid->currentRow(), 1);
    EXPECT_EQ(grid->currentColumn(), 2);

    // Tab, with or without Ctrl, moves forward to the first button. Shift+Tab, with or without
    // Ctrl, moves back to the mapping box.
    const struct {
        Qt::KeyboardModifiers modifiers;
        QWidget* to;
    } tabs[] = {{Qt::NoModifier, dialog->m_buttonAddUserFolder},
                {Qt::ShiftModifier, dialog->m_checkEditNames},
                {Qt::ControlModifier, dialog->m_buttonAddUserFolder},
                {Qt::ControlModifier | Qt::ShiftModifier, dialog->m_checkEditNames}};
    for (const auto& tab : tabs) {
        SCOPED_TRACE(QKeySequence(Qt::Key_Tab | tab.modifiers).toString().toStdString());
        intoGrid();
        QTest::keyClick(grid, Qt::Key_Tab, tab.modifiers);
        EXPECT_EQ(focus(), tab.to);
        EXPECT_EQ(grid->currentRow(), 0) << "no cell moved";
        EXPECT_EQ(grid->currentColumn(), 1) << "no cell moved";
    }

    intoGrid();
    // The editor is left with Tab instead of Return. The typed text is still committed, focus
    // leaves the grid, and no editor opens in the next cell.
    QTest::keyClick(grid, Qt::Key_F2);
    auto* editor = qobject_cast<QLineEdit*>(grid->indexWidget(grid->model()->index(0, 1)));
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, "Posteingang");
    QTest::keyClick(editor, Qt::Key_Tab);
    EXPECT_EQ(grid->item(0, 1)->text(), "Posteingang");
    EXPECT_EQ(focus(), dialog->m_buttonAddUserFolder);
    EXPECT_EQ(grid->indexWidget(grid->model()->index(0, 2)), nullptr) << "no editor in the next cell";

    // Tabbing starts from the grid and stops when focus comes back to it. The bound of 12 ends the
    // loop if the grid is never reached again, and the list then shows where the round went.
    QList<QWidget*> round{grid};
    grid->setFocus(Qt::TabFocusReason);
    for (int i = 0; i < 12; ++i) {
        QTest::keyClick(focus(), Qt::Key_Tab);
        if (focus() == grid)
            break;
        round << focus();
    }
    EXPECT_EQ(round, (QList<QWidget*>{grid, dialog->m_buttonAddUserFolder, dialog->m_buttonRemoveFolder,
                                      dialog->m_buttonUseDefault, dialog->m_buttonApply, dialog->m_buttonOK,
                                      dialog->m_buttonCancel, dialog->m_checkListAllViews,
                                      dialog->m_checkEditNames}));
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(AdvanceSettings, EditsMakeTheRoundTripThroughTheFileAndTheProfileToTheMapper) {
    // The file format: a count line, then for each pair a "User Folder :" line, the Notes name and
    // the GroupWise name, all ending in CRLF. The doubled backslash in the source is a single one
    // in the file.
    WriteFile("User Folder Count :\r\n1\r\nUser Folder :\r\nArchive\r\nOld\\Archive\r\n");
    CDlgAdvanceSettings* dialog = Open();
    EXPECT_EQ(GridRows(), (DEFAULT_ROWS + Rows{{"User Defined Folder", "Archive", "Old\\Archive"}}));
    Click(dialog->m_checkListAllViews);
    Click(dialog->m_checkEditNames);
    // The spaces around both names are trimmed before they reach the file, as the expected
    // contents below show.
    m_addAnswers.push_back({"  Projects  ", " Work\\Projects "});
    Click(dialog->m_buttonAddUserFolder);
    // Column 2 of the Inbox row holds its GroupWise name; column 1 of the To Do row holds its
    // Notes name.
    EditCell(0, 2, "Eingang");
    EditCell(2, 1, "Aufgaben");
    m_answers = {IDYES};
    ClickOk();
    EXPECT_EQ(BoxTexts(), QStringList{ADVANCE_SAVE_QUESTION});
    EXPECT_EQ(m_boxes[0].flags, unsigned(MB_YESNOCANCEL | MB_ICONEXCLAMATION));
    EXPECT_EQ(dialog->result(), QDialog::Accepted);

    // The new pair follows the existing one, and the count goes from 1 to 2.
    EXPECT_EQ(FileContent(), QByteArray("User Folder Count :\r\n2\r\n"
                                        "User Folder :\r\nArchive\r\nOld\\Archive\r\n"
                                        "User Folder :\r\nProjects\r\nWork\\Projects\r\n"));
    EXPECT_EQ(Stored(PROFILE_SECTION_FIXED_FOLDERS, PROFILE_KEY_MAILBOX), "Eingang");
    EXPECT_EQ(Stored(PROFILE_SECTION_FIXED_NOTES_NAMES, "To Do"), "Aufgaben");
    // The untouched Tasks row is stored as well, with its default GroupWise name.
    EXPECT_EQ(Stored(PROFILE_SECTION_FIXED_FOLDERS, PROFILE_KEY_TASKS_LIST), "TasksList");
    EXPECT_EQ(Stored(PROFILE_SECTION_ADVANCED_SETTINGS, PROFILE_KEY_ADVANCED_CHECK), 1);
    EXPECT_EQ(Stored(PROFILE_SECTION_MAPPING_SWITCH, PROFILE_KEY_MAPPING_CHECK), 1);

    // A mapper built after the save reads the new mapping. "projects" in lower case finds the
    // Projects pair, and "Archive" without a trailing backslash comes back with one.
    CFolderMapper mapper;
    EXPECT_EQ(mapper.MapTargetFolder("($Inbox)\\"), "Eingang\\");
    EXPECT_EQ(mapper.MapTargetFolder("projects\\"), "Work\\Projects\\");
    EXPECT_EQ(mapper.MapTargetFolder("Archive"), "Old\\Archive\\");

    // Opened again, the dialog shows what was stored, and OK with nothing changed asks nothing.
    m_boxes.clear();
    // The return value is not kept; m_dialog now owns the new dialog.
    Open();
    EXPECT_EQ(GridRows(), (Rows{{"Inbox", "Inbox", "Eingang"},
                                {"Trash", "Trash", "Trash"},
                                {"To Do", "Aufgaben", "Work In Progress"},
                                {"Tasks", "Tasks", "TasksList"},
                                {"User Defined Folder", "Archive", "Old\\Archive"},
                                {"User Defined Folder", "Projects", "Work\\Projects"}}));
    EXPECT_TRUE(m_dialog->m_checkListAllViews->isChecked());
    EXPECT_TRUE(m_dialog->m_checkEditNames->isChecked());
    ClickOk();
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_EQ(m_dialog->result(), QDialog::Accepted);
}

TEST_F(AdvanceSettings, EveryChangeOfNamesIsAskedAboutOnOk) {
    // Case only, rows in another order, a swap between rows: each is what the user typed.
    struct Case {
        const char* name;
        std::function<void()> edit;
        QByteArray file; // expected after Yes
        QString mailbox; // "Saction1" / "Mailbox" after Yes
    };
    // Rows 4 and 5 hold A→X and B→Y.
    const QByteArray twoPairs =
        "User Folder Count :\r\n2\r\nUser Folder :\r\nA\r\nX\r\nUser Folder :\r\nB\r\nY\r\n";
    // A change of case alone, an exchange of GroupWise names, and both pairs swapped so the same
    // pairs appear in another order: each of these still counts as a change, and the file follows
    // the grid's row order.
    const Case cases[] = {
        {"capitals", [this] { EditCell(0, 2, "MAILBOX"); }, twoPairs, "MAILBOX"},
        {"swap of GroupWise names",
         [this] {
             EditCell(4, 2, "Y");
             EditCell(5, 2, "X");
         },
         "User Folder Count :\r\n2\r\nUser Folder :\r\nA\r\nY\r\nUser Folder :\r\nB\r\nX\r\n", "Mailbox"},
        {"rows in another order",
         [this] {
             EditCell(4, 1, "B");
             EditCell(4, 2, "Y");
             EditCell(5, 1, "A");
             EditCell(5, 2, "X");
         },
         "User Folder Count :\r\n2\r\nUser Folder :\r\nB\r\nY\r\nUser Folder :\r\nA\r\nX\r\n", "Mailbox"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenProfile()->clear();
        // The mapping switch is stored as on, so the grid opens editable and no click on the box
        // is needed.
        OpenProfile()->setValue(PROFILE_SECTION_MAPPING_SWITCH + "/" + PROFILE_KEY_MAPPING_CHECK, 1);
        WriteFile(twoPairs);
        m_boxes.clear();
        Open();
        c.edit();
        m_answers = {IDYES};
        ClickOk();
        EXPECT_EQ(BoxTexts(), QStringList{ADVANCE_SAVE_QUESTION});
        EXPECT_EQ(FileContent(), c.file);
        // With "Mailbox" as the fallback, a case that did not change the Inbox row compares equal
        // whether or not the key was written.
        EXPECT_EQ(OpenProfile()->value(PROFILE_SECTION_FIXED_FOLDERS + "/" + PROFILE_KEY_MAILBOX, "Mailbox"),
                  c.mailbox);
    }
}

TEST_F(AdvanceSettings, OkQuestionAnsweredYesNoOrCancel) {
    struct Case {
        int answer;
        bool closed;
        bool fileWritten;
    };
    // Yes closes the dialog and writes the file; No closes it without writing; Cancel keeps it
    // open.
    for (const Case c : {Case{IDYES, true, true}, Case{IDNO, true, false}, Case{IDCANCEL, false, false}}) {
        SCOPED_TRACE(c.answer);
        OpenProfile()->clear();
        QFile::remove(UserFolderFilePath());
        m_boxes.clear();
        CDlgAdvanceSettings* dialog = Open();
        Click(dialog->m_checkEditNames);
        m_addAnswers.push_back({"Projects", "Work"});
        Click(dialog->m_buttonAddUserFolder);
        m_answers = {c.answer};
        ClickOk();
        EXPECT_EQ(BoxTexts(), QStringList{ADVANCE_SAVE_QUESTION});
        EXPECT_EQ(dialog->isVisible(), !c.closed);
        EXPECT_EQ(QFile::exists(UserFolderFilePath()), c.fileWritten);
        if (c.fileWritten) {
            EXPECT_EQ(FileContent(),
                      QByteArray("User Folder Count :\r\n1\r\nUser Folder :\r\nProjects\r\nWork\r\n"));
        }
        // The switches are stored on Yes and No, not on Cancel, where the new row stays in the grid.
        EXPECT_EQ(Stored(PROFILE_SECTION_MAPPING_SWITCH, PROFILE_KEY_MAPPING_CHECK).isValid(), c.closed);
        // Whatever the answer, the dialog object still holds the four fixed rows and the added
        // one.
        EXPECT_EQ(GridRows().size(), 5);
        // The fixed names reach the profile only on Yes.
        EXPECT_EQ(Stored(PROFILE_SECTION_FIXED_FOLDERS, PROFILE_KEY_MAILBOX).isValid(), c.answer == IDYES);
    }
}

TEST_F(AdvanceSettings, ApplyStoresAtOnceAndUseDefaultBringsBackTheDefaults) {
    // Apply stores at once, so OK after it finds nothing changed and asks nothing.
    CDlgAdvanceSettings* dialog = Open();
    Click(dialog->m_checkEditNames);
    EditCell(0, 2, "MAILBOX");
    Click(dialog->m_buttonApply);
    EXPECT_EQ(Stored(PROFILE_SECTION_FIXED_FOLDERS, PROFILE_KEY_MAILBOX), "MAILBOX");
    // Apply stores the names but not the mapping switch.
    EXPECT_EQ(Stored(PROFILE_SECTION_MAPPING_SWITCH, PROFILE_KEY_MAPPING_CHECK).isValid(), false)
        << "Apply leaves the switches to OK";
    ClickOk();
    EXPECT_TRUE(m_boxes.empty()) << "stored by Apply, so nothing to ask";

    // Use Default then Apply: the defaults in the profile and a file with no pairs.
    WriteFile("User Folder Count :\r\n1\r\nUser Folder :\r\nA\r\nB\r\n");
    // Opening again destroys the first dialog; the new one reads the file just written.
    dialog = Open();
    EXPECT_EQ(GridRows().size(), 5);
    Click(dialog->m_buttonUseDefault);
    EXPECT_EQ(GridRows(), DEFAULT_ROWS);
    Click(dialog->m_buttonApply);
    // After Use Default, the file is rewritten with a count of 0 and no pairs instead of being
    // removed.
    EXPECT_EQ(FileContent(), QByteArray("User Folder Count :\r\n0\r\n"));
    EXPECT_EQ(Stored(PROFILE_SECTION_FIXED_FOLDERS, PROFILE_KEY_MAILBOX), "Mailbox");
    EXPECT_EQ(Stored(PROFILE_SECTION_FIXED_NOTES_NAMES, "Inbox"), "Inbox");
}

TEST_F(AdvanceSettings, BlankFixedNameStoresNothingAndKeepsTheDialogOpen) {
    // The eight values cover the Notes column of all four rows (0 to 3), then the GroupWise column
    // (4 to 7). For example, 5 gives row 1, column 2: the GroupWise name of Trash.
    for (int fixedCell = 0; fixedCell < 8; ++fixedCell) {
        SCOPED_TRACE(fixedCell);
        OpenProfile()->clear();
        OpenProfile()->setValue(PROFILE_SECTION_MAPPING_SWITCH + "/" + PROFILE_KEY_MAPPING_CHECK, 1);
        m_boxes.clear();
        CDlgAdvanceSettings* dialog = Open();
        EditCell(fixedCell % 4, 1 + fixedCell / 4, QString());
        m_answers = {IDYES};
        ClickOk();
        // The save question is answered Yes; the blank-name message that follows gets IDOK because
        // the queue is now empty.
        EXPECT_EQ(BoxTexts(), QStringList({ADVANCE_SAVE_QUESTION, ADVANCE_BLANK_NAME}));
        EXPECT_TRUE(dialog->isVisible());
        // Nothing from the fixed rows is stored, and no file is written, once any fixed name is
        // blank.
        EXPECT_FALSE(Stored(PROFILE_SECTION_FIXED_FOLDERS, PROFILE_KEY_TRASH).isValid());
        EXPECT_FALSE(QFile::exists(UserFolderFilePath()));
    }
}

// A program folder that takes no new file: "UserFolder.txt" is written in place when it may be
// written, and the fixed rows reach the profile whatever becomes of the file; what was not saved is
// said, and OK keeps the dialog open so the user's pairs are not lost unseen.
TEST_F(AdvanceSettings, ApplyInAReadOnlyProgramFolderStoresWhatItCan) {
    const QString folder = m_programFolder.path();
    // Longer than what is written later, so a rewrite that did not truncate would leave old bytes
    // behind.
    const QByteArray longerOld = "User Folder Count :\r\n2\r\nUser Folder :\r\nOld\r\nPairs\r\n"
                                 "User Folder :\r\nMore\r\nOld Pairs\r\n";
    const QByteArray written = "User Folder Count :\r\n1\r\nUser Folder :\r\nProjects\r\nWork\r\n";
    // Writable: a file is there and can be rewritten in place. Missing: a new file would have to
    // be created. FolderInItsPlace: a directory with the file's name, with a child so it is not
    // empty.
    enum class File { Writable, Missing, FolderInItsPlace };
    const struct {
        const char* name;
        File file;
        bool saved;
    } cases[] = {
        {"writable file", File::Writable, true},
        {"no file", File::Missing, false},
        {"a folder where the file goes", File::FolderInItsPlace, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Write access comes back at the start of each case, so what the previous case left can be
        // removed and the new case set up.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // removeRecursively clears a directory left in the file's place; QFile::remove clears a
        // plain file.
        QDir(UserFolderFilePath()).removeRecursively();
        QFile::remove(UserFolderFilePath());
        if (c.file == File::Writable) {
            WriteFile(longerOld);
        } else if (c.file == File::FolderInItsPlace) {
            ASSERT_TRUE(QDir(folder).mkpath(USER_FOLDER_FILE_NAME + "/inside"));
        }
        OpenProfile()->clear();
        m_boxes.clear();
        CDlgAdvanceSettings* dialog = Open();
        Click(dialog->m_checkEditNames);
        Click(dialog->m_buttonUseDefault); // the old pairs go from the grid
        m_addAnswers.push_back({"Projects", "Work"});
        Click(dialog->m_buttonAddUserFolder);
        EditCell(0, 2, "Eingang");
        // The folder is made read-only only after the edits, just before OK. An existing file can
        // still be rewritten, but no new file can be created.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
        {
            // As root too, the folder refuses a new file.
            const PlainFilePermissions plain;
            // Checks that the folder really refuses a new file before OK is relied on.
            ASSERT_FALSE(QFile(folder + "/probe").open(QIODevice::WriteOnly));
            m_answers = {IDYES};
            ClickOk();
        }
        // In every case the fixed rows reach the profile, saved file or not.
        EXPECT_EQ(Stored(PROFILE_SECTION_FIXED_FOLDERS, PROFILE_KEY_MAILBOX), "Eingang");
        EXPECT_EQ(Stored(PROFILE_SECTION_FIXED_NOTES_NAMES, "Inbox"), "Inbox");
        if (c.saved) {
            EXPECT_EQ(BoxTexts(), QStringList{ADVANCE_SAVE_QUESTION});
            EXPECT_EQ(FileContent(), written) << "written whole, nothing of the longer old file behind";
            EXPECT_FALSE(dialog->isVisible());
            EXPECT_EQ(Stored(PROFILE_SECTION_MAPPING_SWITCH, PROFILE_KEY_MAPPING_CHECK), 1);
        } else {
            // Two boxes: the save question, then the message that the file was not written.
            ASSERT_EQ(m_boxes.size(), 2u);
            // Only the text before the first '(' of the message is compared, with the path filled
            // in.
            EXPECT_TRUE(m_boxes[1].text.startsWith(
                ADVANCE_WRITE_FAILED.arg(UserFolderFilePath(), QString()).section('(', 0, 0)))
                << m_boxes[1].text;
            EXPECT_TRUE(m_boxes[1].text.contains("four fixed folders were saved")) << m_boxes[1].text;
            EXPECT_TRUE(dialog->isVisible());
            // The dialog stays open with the four fixed rows and the added pair still in the grid.
            EXPECT_EQ(GridRows().size(), 5);
        }
    }
    // Write access is given back and the directory is removed so the temporary folder can be
    // deleted.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QDir(UserFolderFilePath()).removeRecursively();
}

TEST_F(AdvanceSettings, AddUserFolderRefusesANameAlreadyMapped) {
    CDlgAdvanceSettings* dialog = Open();
    Click(dialog->m_checkEditNames);
    // "inbox" matches the fixed Notes name "Inbox" in another case. "Projects" is new and
    // accepted. "PROJECTS" matches the row just added.
    m_addAnswers = {{"inbox", "Elsewhere"}, {"Projects", "Work"}, {"PROJECTS", "Again"}};
    for (int i = 0; i < 3; ++i)
        Click(dialog->m_buttonAddUserFolder);
    // Each refusal quotes the name as it was typed.
    EXPECT_EQ(BoxTexts(), QStringList({"'inbox" + ADVANCE_ALREADY_MAPPED_SUFFIX,
                                       "'PROJECTS" + ADVANCE_ALREADY_MAPPED_SUFFIX}));
    EXPECT_EQ(GridRows(), (DEFAULT_ROWS + Rows{{"User Defined Folder", "Projects", "Work"}}));
}

TEST_F(AdvanceSettings, AddDialogChecksEachNameInTurnAndTrimsSpaces) {
    struct Case {
        QString notes, groupWise;
        QString message; // empty: accepted
    };
    // The Notes name is checked before the GroupWise name, so two empty fields give only the Notes
    // message. Blank means spaces only, which is reported apart from empty.
    const Case cases[] = {
        {"", "", ADD_USER_FOLDER_NOTES_EMPTY},
        {"Projects", "", ADD_USER_FOLDER_GROUPWISE_EMPTY},
        {"   ", "Work", ADD_USER_FOLDER_NOTES_BLANK},
        {"Projects", "  ", ADD_USER_FOLDER_GROUPWISE_BLANK},
        {"  Projects  ", " Work ", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.notes.toStdString() + "|" + c.groupWise.toStdString());
        m_boxes.clear();
        // Built directly, so the modal runner is not involved; its boxes still go through the
        // test's handler.
        CDlgAddUserFolder add;
        add.show();
        QTest::keyClicks(add.m_editNotesFolder, c.notes);
        QTest::keyClicks(add.m_editGroupWiseFolder, c.groupWise);
        Click(add.m_buttonAdd);
        QString notes, groupWise;
        add.GetFolderNames(&notes, &groupWise);
        if (c.message.isEmpty()) {
            EXPECT_TRUE(m_boxes.empty());
            EXPECT_EQ(add.result(), QDialog::Accepted);
            EXPECT_EQ(notes, "Projects");
            EXPECT_EQ(groupWise, "Work");
        } else {
            EXPECT_EQ(BoxTexts(), QStringList{c.message});
            EXPECT_TRUE(add.isVisible());
            // On a refusal the field keeps what was typed, and GetFolderNames gives an empty Notes
            // name.
            EXPECT_EQ(add.m_editNotesFolder->text(), c.notes) << "the text stays as typed";
            EXPECT_TRUE(notes.isEmpty());
        }
    }
}

TEST_F(AdvanceSettings, RemoveDropsSelectedUserRowsAndKeepsTheFixedOnes) {
    WriteFile("User Folder Count :\r\n3\r\nUser Folder :\r\nA\r\nX\r\nUser Folder :\r\nB\r\nY\r\n"
              "User Folder :\r\nC\r\nZ\r\n");
    CDlgAdvanceSettings* dialog = Open();
    Click(dialog->m_checkEditNames);
    QTableWidget* grid = dialog->m_wndFolderGrid;
    // Ctrl+click adds rows 1 (Trash), 2 (To Do) and 5 (the B→Y pair) to the selection.
    for (int row : {1, 2, 5})
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          grid->visualItemRect(grid->item(row, 1)).center());
    Click(dialog->m_buttonRemoveFolder);
    // One message for each selected fixed row (two here); only the user row B→Y is removed.
    EXPECT_EQ(BoxTexts(), QStringList({ADVANCE_FIXED_ROWS_STAY, ADVANCE_FIXED_ROWS_STAY}));
    EXPECT_EQ(m_boxes[0].flags, unsigned(MB_OK | MB_ICONERROR));
    EXPECT_EQ(GridRows(),
              (DEFAULT_ROWS + Rows{{"User Defined Folder", "A", "X"}, {"User Defined Folder", "C", "Z"}}));
    // Nothing stays selected: a second Remove takes nothing more.
    Click(dialog->m_buttonRemoveFolder);
    // Four fixed rows and the A→X and C→Z pairs remain.
    EXPECT_EQ(GridRows().size(), 6);
}

TEST_F(AdvanceSettings, ToolsCommandOfTheMainFrameRunsTheDialog) {
    QTemporaryDir notes;
    NotesInstallation installation;
    // The main frame needs a Notes installation, so one is created in a temporary folder and the
    // location is pointed at it.
    ASSERT_EQ(NotesInstallation::Create(notes.filePath("notes"), &installation), LNNOERROR);
    NotesInstallation::SetLocationOverride(notes.filePath("notes"));
    CMainFrame frame;
    ASSERT_TRUE(frame.Create());
    int shown = 0;
    // Replaces the fixture's runner for this test only. Only the settings dialog is driven:
    // list-all-views is ticked and OK is clicked. The fixture's runner is put back right after the
    // command.
    const ModalDialogRunner previous = SetModalDialogRunner([&](QDialog* dialog) {
        auto* settings = qobject_cast<CDlgAdvanceSettings*>(dialog);
        if (!settings)
            return int(QDialog::Rejected);
        ++shown;
        settings->show();
        Click(settings->m_checkListAllViews);
        Click(settings->m_buttonOK);
        return settings->result();
    });
    frame.GetCommand(ID_ADVANCE_SETTINGS)->trigger();
    SetModalDialogRunner(previous);
    NotesInstallation::SetLocationOverride(QString());
    EXPECT_EQ(shown, 1);
    bool listAll = false;
    // The reader's flag shows that OK in the dialog reached the reader the frame holds.
    frame.WithReader([&](CLotusNotesReader& reader, CFolderMapper&) { listAll = reader.m_bListAllViews; });
    EXPECT_TRUE(listAll);
}

// The mapping set in the dialog decides where a real migration through the engine puts the items.
class AdvanceSettingsMigration : public MigrationRun, protected AdvanceSettingsBase {
protected:
    // Begin(false) keeps the file in the program folder the engine itself reads, so the migration
    // sees the saved mapping.
    void SetUp() override { Begin(false); }
    void TearDown() override { End(); }
};

TEST_F(AdvanceSettingsMigration, MappedFoldersArriveWhereTheDialogSaid) {
    // A modification time of one day ago, in ISO form, given to every document.
    const QString now = QDateTime::currentDateTime().addDays(-1).toString(Qt::ISODate);
    QJsonArray documents;
    // Two documents sit in "Projekte" and one each in the inbox and in "Privat", so every
    // destination can be counted apart.
    for (const QString& folder : QStringList{"($Inbox)", "Projekte", "Projekte", "Privat"})
        documents.append(
            QJsonObject{{"in", QJsonArray{folder}},
                        {"items", QJsonObject{{"Form", "Memo"},
                                              {"Subject", "Mail in " + folder},
                                              {"From", "ann@example.com"},
                                              {"SendTo", "bob@example.com"},
                                              {"OriginalModTime", QJsonObject{{"datetime", now}}},
                                              {"Body", QJsonObject{{"richtext", QJsonArray{"Text"}}}}}}});
    BuildNotes(QJsonObject{
        {"databases", QJsonArray{QJsonObject{{"path", "mail/test.nsf"},
                                             {"title", "Test"},
                                             {"folders", QJsonArray{"($Inbox)", "Projekte", "Privat"}},
                                             {"documents", documents}}}}});

    CDlgAdvanceSettings* dialog = Open();
    Click(dialog->m_checkEditNames);
    // The Notes name is given in lower case; the counts below show it still catches the "Projekte"
    // folder.
    m_addAnswers.push_back({"projekte", "Kunden\\Projekte"});
    Click(dialog->m_buttonAddUserFolder);
    EditCell(0, 2, "Eingang");
    m_answers = {IDYES};
    ClickOk();
    ASSERT_EQ(dialog->result(), QDialog::Accepted);

    Migrate("Box");
    CGWStoreView view;
    ASSERT_TRUE(view.Open(mailboxFolder("Box")));
    // Both Projekte items land under the mapped path, the inbox item under "Eingang", and nothing
    // is left under the old names.
    EXPECT_EQ(view.Messages("Kunden\\Projekte").size(), 2u);
    EXPECT_EQ(view.Messages("Eingang").size(), 1u);
    EXPECT_EQ(view.Messages("Privat").size(), 1u) << "an unmapped folder keeps its name";
    EXPECT_EQ(view.Messages("Projekte").size(), 0u);
    EXPECT_EQ(view.Messages("Inbox").size(), 0u);
}
