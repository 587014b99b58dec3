// The database file dialog driven through its real widgets, and the rules of a typed mailbox (group)
// name that both add-files dialogs apply.
#include "OptionsDialogSupport.h"

#include "DlgSelectDatabaseFiles.h"
#include "FileChooser.h"
#include "MailboxNameCombo.h"
#include "NotesInstallation.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

// The table checks both what CheckGroupName decides and what it hands back. An accepted name comes
// back upper-cased ("sales" gives "SALES"), and a refused one comes back as a message. The
// placeholder, upper-cased, counts as no name at all.
TEST(GroupNameRules, EachRuleInItsOrder) {
    struct Case {
        QString text;
        GroupNameRule rule;
        QString result; // the accepted name, or the message
    };
    // Thirty characters is the boundary. The 30-character name is accepted, and adding one more
    // "a" gives 31, which is refused as too long.
    const QString thirty(30, 'a');
    const Case cases[] = {
        {"sales", GroupNameRule::Accepted, "SALES"},
        {thirty, GroupNameRule::Accepted, thirty.toUpper()},
        {thirty + "a", GroupNameRule::TooLong, GROUP_NAME_TOO_LONG},
        {"North Sales", GroupNameRule::Accepted, "NORTH SALES"},
        {"", GroupNameRule::Missing, GROUP_NAME_MISSING_DATABASE_DIALOG},
        {MAILBOX_NAME_PLACEHOLDER.toUpper(), GroupNameRule::Missing, GROUP_NAME_MISSING_DATABASE_DIALOG},
        {"    ", GroupNameRule::Blank, GROUP_NAME_BLANK},
        // Blanks first: 31 blanks are not a name at all.
        {QString(31, ' '), GroupNameRule::Blank, GROUP_NAME_BLANK},
        {QString(31, '*'), GroupNameRule::TooLong, GROUP_NAME_TOO_LONG},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        QString name, message;
        EXPECT_EQ(CheckGroupName(c.text, false, &name, &message), c.rule);
        // Only one out value is compared per case: the name when accepted, the message otherwise.
        // This lets one table column hold either.
        EXPECT_EQ(c.rule == GroupNameRule::Accepted ? name : message, c.result);
    }
    // Each forbidden character is put between ordinary letters ("ab" + c + "c") so that neither
    // end is tested. Every one must give BadCharacter with the same fixed message and leave the
    // name empty.
    for (const QChar bad : GROUP_NAME_FORBIDDEN) {
        SCOPED_TRACE(QString(bad).toStdString());
        QString name, message;
        EXPECT_EQ(CheckGroupName(QString("ab") + bad + "c", false, &name, &message),
                  GroupNameRule::BadCharacter);
        EXPECT_EQ(message, "A Group name cannot contain any of the following characters:\n\r \\/:*?\"<>|");
        EXPECT_EQ(name, "");
    }
    QString name, message;
    EXPECT_EQ(CheckGroupName("", true, &name, &message), GroupNameRule::Missing);
    EXPECT_EQ(message, GROUP_NAME_MISSING_DOMINO_DIALOG);
}

// Members are built in declaration order and destroyed in reverse. So the group list and the
// message box recorder exist before the dialog is constructed and outlive it.
class DatabaseFilesDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_dialog.SetGroupNames(&m_groupNames);
        m_dialog.show();
    }
    // ChooseLocal installs a chooser lambda capturing this. Clearing it here keeps a later test
    // from calling into a destroyed fixture.
    void TearDown() override { SetOpenFilesChooser({}); }

    // Creates an empty file, making its parent folders first, so the path passes the dialog's
    // existence check. The QFile closes when it goes out of scope.
    QString NewFile(const QString& name) {
        const QString path = m_dir.filePath(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return path;
    }
    void ChooseLocal(const QStringList& paths) {
        // A click on Add From Local now returns these paths without showing a chooser. The lambda
        // records the filter the dialog passed so a test can check it.
        SetOpenFilesChooser([paths, this](QWidget*, const QString&, const QString&, const QString& filter) {
            m_filter = filter;
            return paths;
        });
        QTest::mouseClick(m_dialog.m_buttonAddLocal, Qt::LeftButton);
    }
    QStringList Rows(int column) const {
        QStringList texts;
        for (int i = 0; i < m_dialog.m_listFiles->topLevelItemCount(); ++i)
            texts.append(m_dialog.m_listFiles->topLevelItem(i)->text(column));
        return texts;
    }
    QStringList ComboTexts() const {
        QStringList texts;
        for (int i = 0; i < m_dialog.m_comboMailboxName->count(); ++i)
            texts.append(m_dialog.m_comboMailboxName->itemText(i));
        return texts;
    }
    void CheckMailboxName() {
        // Clicks six pixels from the left edge at mid-height, where the check box's indicator is
        // drawn, so the click toggles the box.
        QTest::mouseClick(m_dialog.m_checkMailboxName, Qt::LeftButton, {},
                          QPoint(6, m_dialog.m_checkMailboxName->height() / 2));
    }
    void TypeMailboxName(const QString& text) {
        // keyClicks appends to what is already there, so the text is cleared first. An empty text
        // then leaves the edit empty, which the refused "" case relies on.
        m_dialog.m_comboMailboxName->lineEdit()->clear();
        QTest::keyClicks(m_dialog.m_comboMailboxName->lineEdit(), text);
    }

    QTemporaryDir m_dir;
    QStringList m_groupNames{"SALES", "", "north"};
    QString m_filter;
    MessageBoxRecorder m_boxes;
    CDlgSelectDatabaseFiles m_dialog;
};

TEST_F(DatabaseFilesDialogTest, StartsWithThePlaceholderAndTheListedGroups) {
    EXPECT_EQ(ComboTexts(), (QStringList{MAILBOX_NAME_PLACEHOLDER, "north", "SALES"}));
    EXPECT_EQ(m_dialog.m_comboMailboxName->currentText(), MAILBOX_NAME_PLACEHOLDER);
    EXPECT_FALSE(m_dialog.m_checkMailboxName->isChecked());
    EXPECT_FALSE(m_dialog.m_comboMailboxName->isEnabled());
    EXPECT_FALSE(m_dialog.m_buttonRemoveFile->isEnabled());
    EXPECT_FALSE(m_dialog.m_buttonRemoveAll->isEnabled());
    // An icon made from a resource name that is not in the bundle is not null; its pixmap is.
    for (const QPushButton* button : {m_dialog.m_buttonAddLocal, m_dialog.m_buttonAddDomino,
                                      m_dialog.m_buttonRemoveFile, m_dialog.m_buttonRemoveAll})
        EXPECT_FALSE(button->icon().pixmap(16, 16).isNull()) << button->text().toStdString();
    // Checking the box is what enables the combo. Before that the name cannot be typed.
    CheckMailboxName();
    EXPECT_TRUE(m_dialog.m_comboMailboxName->isEnabled());
}

// The missing path gives one message box and no row, while the two existing files keep their
// chosen order. Each file adds its name up to the last dot, so "a.b.nsf" gives "a.b", sorted in
// after the placeholder.
TEST_F(DatabaseFilesDialogTest, LocalFilesMissingOnesAndDuplicates) {
    const QString first = NewFile("mail/jdoe.nsf");
    const QString third = NewFile("archive/a.b.nsf");
    ChooseLocal({first, m_dir.filePath("gone.nsf"), third});
    EXPECT_EQ(m_filter, DATABASE_FILES_FILTER);
    EXPECT_EQ(m_boxes.Take(), QStringList{DATABASE_FILES_MISSING});
    EXPECT_EQ(Rows(0), (QStringList{first, third}));
    EXPECT_EQ(Rows(1), (QStringList{"", ""}));
    EXPECT_EQ(Rows(2), (QStringList{"Local", "Local"}));
    EXPECT_EQ(ComboTexts(), (QStringList{MAILBOX_NAME_PLACEHOLDER, "a.b", "jdoe", "north", "SALES"}));
    EXPECT_TRUE(m_dialog.m_buttonRemoveAll->isEnabled());

    // The same path in another case is the same database; on a server it is another one.
    const QString upper = NewFile("mail/JDOE.NSF");
    // The upper-case copy exists on disk, yet it is refused as a duplicate of "mail/jdoe.nsf". The
    // message names the path as the user chose it.
    ChooseLocal({upper});
    EXPECT_EQ(m_boxes.Take(), QStringList{upper + " already exist in the list."});
    // The local file's path is accepted again because it now has a server. The second call differs
    // from this one only in letter case, in both server and path, and is refused.
    m_dialog.AddServerFiles("MAIL01/PAVREL", {first, "mail/alee.nsf"});
    m_dialog.AddServerFiles("mail01/pavrel", {"MAIL/ALEE.NSF"});
    EXPECT_EQ(m_boxes.Take(), QStringList{"MAIL/ALEE.NSF already exist in the list."});
    EXPECT_EQ(Rows(0), (QStringList{first, third, first, "mail/alee.nsf"}));
    EXPECT_EQ(Rows(1), (QStringList{"", "", "MAIL01/PAVREL", "MAIL01/PAVREL"}));
    EXPECT_EQ(Rows(2), (QStringList{"Local", "Local", "Remote", "Remote"}));
    // "alee" appears once although two calls named it. The refused duplicate adds no name.
    EXPECT_EQ(ComboTexts(), (QStringList{MAILBOX_NAME_PLACEHOLDER, "a.b", "alee", "jdoe", "north", "SALES"}));

    // An empty list from the chooser adds nothing and raises no message.
    ChooseLocal({}); // cancelled
    EXPECT_EQ(Rows(0).size(), 4);
    EXPECT_TRUE(m_boxes.Take().isEmpty());
}

TEST_F(DatabaseFilesDialogTest, RemovingRowsAndTheirNames) {
    const QString a = NewFile("one/jdoe.nsf");
    const QString b = NewFile("two/jdoe.nsf");
    const QString c = NewFile("alee.nsf");
    ChooseLocal({a, b, c});
    // Selecting a row enables Remove. Removing "two/jdoe.nsf" takes "jdoe" out of the combo, as
    // the next check shows.
    m_dialog.m_listFiles->topLevelItem(1)->setSelected(true);
    EXPECT_TRUE(m_dialog.m_buttonRemoveFile->isEnabled());
    QTest::mouseClick(m_dialog.m_buttonRemoveFile, Qt::LeftButton);
    EXPECT_EQ(Rows(0), (QStringList{a, c}));
    // The name goes although another listed file derives it too.
    EXPECT_EQ(ComboTexts(), (QStringList{MAILBOX_NAME_PLACEHOLDER, "alee", "north", "SALES"}));
    EXPECT_TRUE(m_dialog.m_buttonRemoveAll->isEnabled());

    // Several selected rows go in one click. With the list empty, Remove All turns disabled again.
    m_dialog.m_listFiles->topLevelItem(0)->setSelected(true);
    m_dialog.m_listFiles->topLevelItem(1)->setSelected(true);
    QTest::mouseClick(m_dialog.m_buttonRemoveFile, Qt::LeftButton);
    EXPECT_TRUE(Rows(0).isEmpty());
    EXPECT_FALSE(m_dialog.m_buttonRemoveAll->isEnabled());

    ChooseLocal({a, c});
    // A derived name is made current and the box checked before Remove All. Afterwards the combo
    // falls back to the placeholder and keeps only the group names given at set-up.
    m_dialog.m_comboMailboxName->setCurrentIndex(1);
    m_dialog.m_checkMailboxName->setChecked(true);
    QTest::mouseClick(m_dialog.m_buttonRemoveAll, Qt::LeftButton);
    EXPECT_TRUE(Rows(0).isEmpty());
    EXPECT_EQ(ComboTexts(), (QStringList{MAILBOX_NAME_PLACEHOLDER, "north", "SALES"}));
    EXPECT_EQ(m_dialog.m_comboMailboxName->currentText(), MAILBOX_NAME_PLACEHOLDER);
    EXPECT_FALSE(m_dialog.m_buttonRemoveFile->isEnabled());
    EXPECT_FALSE(m_dialog.m_buttonRemoveAll->isEnabled());
    EXPECT_TRUE(m_boxes.Take().isEmpty());
}

TEST_F(DatabaseFilesDialogTest, OkGivesTheGroupWithItsNameAndFiles) {
    // Ok with no files refuses with its own message and leaves the dialog open.
    QTest::mouseClick(m_dialog.m_buttonOk, Qt::LeftButton);
    EXPECT_EQ(m_boxes.Take(), QStringList{DATABASE_FILES_NONE});
    EXPECT_TRUE(m_dialog.isVisible());

    const QString a = NewFile("jdoe.nsf");
    ChooseLocal({a});
    m_dialog.AddServerFiles("MAIL01/PAVREL", {"mail/alee.nsf"});
    CheckMailboxName();
    struct Refused {
        QString text;
        QString message;
    };
    // Each refused text shows one message, keeps the dialog open and leaves the result without
    // files. "a/b" fails on the slash.
    const Refused refused[] = {{"", GROUP_NAME_MISSING_DATABASE_DIALOG},
                               {"  ", GROUP_NAME_BLANK},
                               {"a/b", GROUP_NAME_BAD_CHARACTER}};
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.text.toStdString());
        TypeMailboxName(r.text);
        QTest::mouseClick(m_dialog.m_buttonOk, Qt::LeftButton);
        EXPECT_EQ(m_boxes.Take(), QStringList{r.message});
        EXPECT_TRUE(m_dialog.isVisible());
        EXPECT_EQ(m_dialog.m_result.FileCount(), 0);
    }
    // "sales" passes and is stored upper-cased, as the GroupName check below shows.
    TypeMailboxName("sales");
    QTest::mouseClick(m_dialog.m_buttonOk, Qt::LeftButton);
    EXPECT_TRUE(m_boxes.Take().isEmpty());
    EXPECT_FALSE(m_dialog.isVisible());
    // The dialog ends with the cancel result even after a good OK; the caller copies the result.
    EXPECT_EQ(m_dialog.result(), QDialog::Rejected);

    // The group starts with a name and one file. CopyResult replaces the name but appends the
    // dialog's files after "kept.nsf", in list order, local before remote as added.
    FileGroup group;
    group.GroupName = "OLD";
    group.AddFile("kept.nsf", "", "Local");
    m_dialog.CopyResult(&group);
    EXPECT_EQ(group.GroupName, "SALES");
    EXPECT_EQ(group.Files, (QStringList{"kept.nsf", a, "mail/alee.nsf"}));
    EXPECT_EQ(group.Servers, (QStringList{"", "", "MAIL01/PAVREL"}));
    EXPECT_EQ(group.Kinds, (QStringList{"Local", "Local", "Remote"}));
}

// With the box unchecked, the combo's text is ignored and the default group name is used.
TEST_F(DatabaseFilesDialogTest, WithoutTheCheckBoxTheDefaultGroupAndCancelGivesNothing) {
    ChooseLocal({NewFile("jdoe.nsf")});
    m_dialog.m_comboMailboxName->setEditText("SALES"); // shown, but the box is not checked
    QTest::mouseClick(m_dialog.m_buttonOk, Qt::LeftButton);
    FileGroup group;
    m_dialog.CopyResult(&group);
    EXPECT_EQ(group.GroupName, DEFAULT_GROUP_NAME);
    EXPECT_EQ(group.FileCount(), 1);

    // A cancelled dialog still sets the default group name on copy but adds no files.
    CDlgSelectDatabaseFiles cancelled;
    cancelled.show();
    QTest::mouseClick(cancelled.m_buttonCancel, Qt::LeftButton);
    FileGroup none;
    cancelled.CopyResult(&none);
    EXPECT_EQ(none.GroupName, DEFAULT_GROUP_NAME);
    EXPECT_EQ(none.FileCount(), 0);
}

// Enter presses the button that has the focus, not Ok: Add From Local adds from the chooser with the
// list still empty, and Cancel (reached by Tab) ends the dialog without the file. From the list, where
// no button has the focus, Enter presses Ok.
TEST_F(DatabaseFilesDialogTest, EnterPressesTheFocusedButtonAndOkOnlyFromElsewhere) {
    // The dialog must be the active window for key clicks to reach the focused widget and for the
    // dialog's button handling to see Return.
    ASSERT_TRUE(ActivateWindow(&m_dialog));
    const QString file = NewFile("jdoe.nsf");
    SetOpenFilesChooser(
        [file](QWidget*, const QString&, const QString&, const QString&) { return QStringList{file}; });
    m_dialog.m_buttonAddLocal->setFocus(Qt::TabFocusReason);
    QTest::keyClick(m_dialog.m_buttonAddLocal, Qt::Key_Return);
    EXPECT_EQ(Rows(0), QStringList{file});
    EXPECT_TRUE(m_boxes.Take().isEmpty()) << "Ok was not pressed";
    ASSERT_TRUE(m_dialog.isVisible());

    // Tabs at most twelve times so the loop ends even if Cancel is not in the tab order. The
    // ASSERT after it then fails instead.
    for (int i = 0; i < 12 && QApplication::focusWidget() != m_dialog.m_buttonCancel; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), m_dialog.m_buttonCancel);
    QTest::keyClick(m_dialog.m_buttonCancel, Qt::Key_Return);
    EXPECT_FALSE(m_dialog.isVisible());
    FileGroup cancelled;
    m_dialog.CopyResult(&cancelled);
    EXPECT_EQ(cancelled.FileCount(), 0);

    CDlgSelectDatabaseFiles dialog;
    dialog.show();
    ASSERT_TRUE(ActivateWindow(&dialog));
    QTest::mouseClick(dialog.m_buttonAddLocal, Qt::LeftButton);
    // With the list focused no button has the focus, so Return goes to Ok. The name box is
    // unchecked, so no name message appears.
    dialog.m_listFiles->setFocus(Qt::TabFocusReason);
    QTest::keyClick(dialog.m_listFiles, Qt::Key_Return);
    EXPECT_FALSE(dialog.isVisible());
    FileGroup added;
    dialog.CopyResult(&added);
    EXPECT_EQ(added.Files, QStringList{file});
    EXPECT_TRUE(m_boxes.Take().isEmpty());
}

// Add From Local opens the file chooser where the user's databases are, the data folder of the Notes
// installation, with a title that says what to pick (not the program's folder and "Open").
TEST(DatabaseFileChooser, OpensInTheNotesDataFolderAndSaysWhatToPick) {
    QTemporaryDir dir;
    NotesInstallation installation;
    // Builds an installation under the temporary folder. The override makes the dialog find that
    // one rather than any installation on the machine.
    ASSERT_EQ(NotesInstallation::Create(dir.filePath("notes"), &installation), LNNOERROR);
    NotesInstallation::SetLocationOverride(dir.filePath("notes"));
    QString title, folder;
    // The lambda records the title and start folder it is given and returns no files, so the click
    // adds nothing.
    SetOpenFilesChooser([&](QWidget*, const QString& t, const QString& f, const QString&) {
        title = t;
        folder = f;
        return QStringList();
    });
    CDlgSelectDatabaseFiles dialog;
    dialog.show();
    QTest::mouseClick(dialog.m_buttonAddLocal, Qt::LeftButton);
    EXPECT_EQ(folder, installation.GetDataFolder());
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(title, DATABASE_FILES_CHOOSER_TITLE);
    EXPECT_TRUE(title.contains("database")) << title.toStdString();

    // Without an installation to read, and with the library throwing its failures as the main
    // window's session has it: the chooser opens all the same, in the working directory.
    const LNBOOL throwing = LNGetThrowAllErrorsGlobal();
    LNSetThrowAllErrorsGlobal(TRUE);
    NotesInstallation::SetLocationOverride(dir.filePath("nowhere"));
    // A value the dialog would never pass, so an empty folder afterwards proves the chooser was
    // called with "".
    folder = "unset";
    QTest::mouseClick(dialog.m_buttonAddLocal, Qt::LeftButton);
    LNSetThrowAllErrorsGlobal(throwing);
    EXPECT_EQ(folder, "");
    // A plain TEST has no TearDown, so the hook and the location override are cleared here for the
    // tests that follow.
    SetOpenFilesChooser({});
    NotesInstallation::SetLocationOverride(QString());
}
