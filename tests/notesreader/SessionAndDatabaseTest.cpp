// The reader's session, string conversions, folder images, database enumeration and folder opening.
#include "ReaderFixture.h"

#include <QDir>
#include <QFile>

TEST(ReaderSessionTest, InitSessionFailsWithoutNotesInstallation) {
    QTemporaryDir dir;
    NotesInstallation::SetLocationOverride(dir.filePath("missing"));
    CLotusNotesReader reader;
    // With no installation at the overridden location, InitSession returns false, sets this exact
    // error text and leaves the session flag cleared.
    EXPECT_FALSE(reader.InitSession());
    EXPECT_EQ(reader.GetErrorText(), "Unable to initlise lotus notes");
    EXPECT_FALSE(reader.m_bSessionInitialised);

    // An installation is created at the same path, and the same reader object then initialises, so
    // a failed InitSession leaves the reader usable.
    ASSERT_EQ(NotesInstallation::Create(dir.filePath("missing"), nullptr), LNNOERROR);
    EXPECT_TRUE(reader.InitSession());
    EXPECT_TRUE(reader.GetErrorText().isEmpty());
    EXPECT_TRUE(reader.InitSession()); // again: the session is closed and started anew
    reader.CloseSession();
    // CloseSession clears the flag that InitSession set.
    EXPECT_FALSE(reader.m_bSessionInitialised);
    // An empty override goes back to the default location; the temporary folder is removed when
    // the test ends, so leaving the override set would point later tests at a folder that no
    // longer exists.
    NotesInstallation::SetLocationOverride(QString());
}

TEST(ReaderStringTest, ConversionsKeepEveryCharacter) {
    // 65,535 bytes: 3-byte characters and ASCII.
    QString text = QString::fromUtf8("€").repeated(21845);
    // 21,845 three-byte characters make exactly 65,535 UTF-8 bytes, with the last character ending
    // on the last byte.
    ASSERT_EQ(text.toUtf8().size(), 65535);
    EXPECT_EQ(FromLNString(LNString(text.toUtf8())), text);
    const QString ascii = QString("x").repeated(65535);
    EXPECT_EQ(FromLNString(LNString(ascii.toUtf8())), ascii);
    // Longer texts are converted whole, not cut.
    const QString longer = QString::fromUtf8("Grüße ").repeated(20000);
    // "Grüße " is 6 characters but 8 UTF-8 bytes, because ü and ß take two each, so 20,000 repeats
    // make 160,000 bytes, far past 65,535.
    EXPECT_EQ(FromLNString(ToLNString(longer)), longer);
    EXPECT_EQ(FromLNString(LNString()), QString());
    // An empty QString converts to a null LNString, not to an empty one.
    EXPECT_TRUE(ToLNString(QString()).IsNull());
    // A text that is not valid UTF-8 comes back from its raw bytes, not empty.
    EXPECT_FALSE(FromLNString(LNString("abc\xff")).isEmpty());
    EXPECT_TRUE(FromLNString(LNString("abc\xff")).startsWith("abc"));
    // A lone surrogate cannot be translated: empty, no crash.
    EXPECT_TRUE(ToLNString(QString(QChar(0xD800))).IsNull());
}

// The image depends on the name first and the entry count second: "($Inbox)" keeps its image at 0
// entries, while "Projects" becomes empty at 0 and "($Drafts)" is empty even at 9. Matching is
// case-sensitive, so "($inbox)" gets the plain folder image.
TEST(ReaderFolderImageTest, ImagesByNameAndEntryCount) {
    struct Case {
        const char* name;
        int entries;
        FolderImage image;
    };
    const Case cases[] = {
        {"($Inbox)", 0, FOLDER_IMAGE_INBOX},        {"($Sent)", 3, FOLDER_IMAGE_SENT},
        {"($Trash)", 1, FOLDER_IMAGE_TRASH},        {"($JunkMail)", 0, FOLDER_IMAGE_TRASH},
        {"My Contacts", 5, FOLDER_IMAGE_CONTACTS},  {"($Alarms)", 0, FOLDER_IMAGE_CALENDAR},
        {"($Calendar)", 2, FOLDER_IMAGE_CALENDAR},  {"($Meetings)", 2, FOLDER_IMAGE_CALENDAR},
        {"($Drafts)", 9, FOLDER_IMAGE_EMPTY},       {"($ToDo)", 0, FOLDER_IMAGE_TASKS},
        {"By Diary Date", 1, FOLDER_IMAGE_JOURNAL}, {"Projects", 1, FOLDER_IMAGE_FOLDER},
        {"Projects", 0, FOLDER_IMAGE_EMPTY},        {"($inbox)", 4, FOLDER_IMAGE_FOLDER},
        {"($All)", 0, FOLDER_IMAGE_EMPTY},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CLotusNotesReader::GetFolderImage(c.name, c.entries), c.image)
            << c.name << " " << c.entries;
}

TEST(ReaderScanStatusTest, TextOfTheWaitDialog) {
    // The count fields have no space after the colon, and lines are separated by CR LF; the text
    // is compared byte for byte.
    EXPECT_EQ(FormatScanStatus(3, 120, "($Inbox)"),
              "Please wait, the file is being scanned for emails and other items ...\r\n\r\n"
              "Total Folder Found     :3  Total Email Found    :120\r\nLast Folder Found     :($Inbox)");
}

// Each test gets one saved database with three documents placed in four views and three folders,
// and the database is closed again.
class OpenDatabaseTest : public ReaderTest {
protected:
    // Views ($Sent) [2 docs], ($Meetings) [0], ($Calendar) [1], ($All) [3]; folders ($Inbox) [1],
    // Projects [2], Projects\2024 [0].
    void SetUp() override {
        ReaderTest::SetUp();
        LNDatabase db = NewDatabase("mail/jdoe.nsf");
        std::vector<LNDocument> docs;
        for (int i = 0; i < 3; ++i) {
            docs.push_back(NewDocument(db));
            // The subjects "Message 0" to "Message 2" are what the folder listing later shows in
            // its second cell.
            SetText(docs.back(), "Subject", {QString("Message %1").arg(i)});
            docs.back().Save();
        }
        // The flag picks CreateFolder or CreateView, and the numbers are indexes into docs,
        // appended in the given order.
        auto add = [&](const char* name, bool folder, std::vector<int> entries) {
            LNViewFolder view;
            folder ? db.CreateFolder(name, &view) : db.CreateView(name, &view);
            for (int e : entries)
                view.AppendDocument(docs[size_t(e)]);
        };
        add("($Sent)", false, {0, 1});
        add("($Meetings)", false, {});
        add("($Calendar)", false, {2});
        add("($All)", false, {0, 1, 2});
        add("($Inbox)", true, {2});
        // Message 1 is appended before Message 0, so the listing test can check that rows keep
        // folder order rather than note order.
        add("Projects", true, {1, 0});
        add("Projects\\2024", true, {});
        // The note IDs are kept before closing, so listed rows can be matched to their documents.
        m_ids = {docs[0].GetNoteID(), docs[1].GetNoteID(), docs[2].GetNoteID()};
        db.Close();
    }
    std::vector<LNNOTEID> m_ids;
    // "($Calendar)" is left out because it is listed only when every view is asked for. Each path
    // ends in a backslash, and the order follows creation order.
    const QStringList m_listed = {"($Sent)\\",  "($Meetings)\\", "($All)\\",
                                  "($Inbox)\\", "Projects\\",    "Projects\\2024\\"};
};

TEST_F(OpenDatabaseTest, ListsFoldersAndTheUsualViewsIntoTheTree) {
    FakeTree tree;
    FakeWait wait;
    m_reader.m_pFolderTree = &tree;
    m_reader.m_pWaitDialog = &wait;
    QStringList paths;
    // The arguments are the file, an empty server, the list that receives paths, and false for a
    // run that fills the tree and the wait dialog.
    ASSERT_TRUE(m_reader.OpenDatabase("mail/jdoe.nsf", "", &paths, false))
        << m_reader.GetErrorText().toStdString();
    EXPECT_TRUE(m_reader.m_bDatabaseOpen);
    EXPECT_EQ(paths, m_listed);

    ASSERT_EQ(tree.nodes.size(), 6u);
    struct Expected {
        int image;
        quintptr entries;
        int checked;
    };
    // "($All)" gets the plain folder image and stays unchecked. The data field carries each entry
    // count, and "Projects\2024" with 0 entries gets the empty image.
    const Expected expected[] = {{FOLDER_IMAGE_SENT, 2, 1},   {FOLDER_IMAGE_CALENDAR, 0, 1},
                                 {FOLDER_IMAGE_FOLDER, 3, 0}, {FOLDER_IMAGE_INBOX, 1, 1},
                                 {FOLDER_IMAGE_FOLDER, 2, 1}, {FOLDER_IMAGE_EMPTY, 0, 1}};
    for (size_t i = 0; i < tree.nodes.size(); ++i) {
        SCOPED_TRACE(tree.nodes[i].path.toStdString());
        EXPECT_EQ(tree.nodes[i].path, m_listed[int(i)]);
        EXPECT_EQ(tree.nodes[i].image, expected[i].image);
        EXPECT_EQ(tree.nodes[i].data, expected[i].entries);
        EXPECT_EQ(tree.nodes[i].checked, expected[i].checked); // "($All)" stays unchecked
        EXPECT_TRUE(tree.nodes[i].expanded);
    }
    // One bar position per view or folder, the scan status per listed one.
    EXPECT_EQ(wait.positions, (std::vector<int>{14, 28, 42, 57, 71, 85, 100}));
    ASSERT_EQ(wait.statuses.size(), 6);
    // The email total adds the entries of listed items only: ($Sent) 2 + ($Meetings) 0 + ($All) 3
    // = 5; then + ($Inbox) 1 + Projects 2 + Projects\2024 0 = 8. ($Calendar)'s single entry is
    // never counted.
    EXPECT_EQ(wait.statuses[2], FormatScanStatus(3, 5, "($All)"));
    EXPECT_EQ(wait.statuses[5], FormatScanStatus(6, 8, "Projects\\2024"));

    // Every view when asked for.
    m_reader.m_bListAllViews = true;
    paths.clear();
    // The last argument true asks for a silent run, which here also includes ($Calendar) because
    // m_bListAllViews is set.
    ASSERT_TRUE(m_reader.OpenDatabase("mail/jdoe.nsf", "", &paths, true));
    EXPECT_EQ(paths.size(), 7);
    EXPECT_TRUE(paths.contains("($Calendar)\\"));
}

TEST_F(OpenDatabaseTest, SilentEnumerationTouchesNoControl) {
    FakeTree tree;
    FakeWait wait;
    m_reader.m_pFolderTree = &tree;
    m_reader.m_pWaitDialog = &wait;
    QStringList paths;
    // A silent run still fills the path list but leaves the tree and the wait dialog untouched.
    ASSERT_TRUE(m_reader.OpenDatabase("mail/jdoe.nsf", "", &paths, true));
    EXPECT_EQ(paths, m_listed);
    EXPECT_TRUE(tree.nodes.empty());
    EXPECT_TRUE(wait.positions.empty());
    EXPECT_TRUE(wait.statuses.empty());
}

TEST_F(OpenDatabaseTest, CancelMidwayGivesTrueWithThePathsSoFar) {
    FakeTree tree;
    FakeWait wait;
    // The hook runs after each status is recorded, so cancel is raised once the second folder is
    // reported and the third is never listed.
    wait.onStatus = [&] {
        if (wait.statuses.size() == 2)
            m_reader.m_bCancel = true;
    };
    m_reader.m_pFolderTree = &tree;
    m_reader.m_pWaitDialog = &wait;
    QStringList paths;
    // A cancel during the walk still returns true, with only the paths gathered so far.
    EXPECT_TRUE(m_reader.OpenDatabase("mail/jdoe.nsf", "", &paths, false));
    EXPECT_EQ(paths, m_listed.mid(0, 2));

    // Raised before the database opens: false without an error text.
    paths.clear();
    // The flag is still raised from the run above, so this call stops before the database opens.
    EXPECT_FALSE(m_reader.OpenDatabase("mail/jdoe.nsf", "", &paths, true));
    EXPECT_TRUE(m_reader.GetErrorText().isEmpty());
    EXPECT_TRUE(paths.isEmpty());
    m_reader.m_bCancel = false;
}

TEST_F(OpenDatabaseTest, UnopenableDatabasesGiveTheLibraryMessage) {
    QStringList paths;
    EXPECT_FALSE(m_reader.OpenDatabase("mail/nobody.nsf", "", &paths, true));
    EXPECT_EQ(m_reader.GetErrorText(), NotesErrorMessage(LNERR_FILE_NOT_FOUND));
    EXPECT_FALSE(m_reader.m_bDatabaseOpen);

    // The file exists in the data folder but holds 6,500 bytes of plain text, so the library can
    // find it but does not recognise it as a database.
    QFile text(QDir(m_installation.GetDataFolder()).filePath("letter.nsf"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write(QByteArray("Dear reader,\n").repeated(500));
    text.close();
    EXPECT_FALSE(m_reader.OpenDatabase("letter.nsf", "", &paths, true));
    EXPECT_EQ(m_reader.GetErrorText(), NotesErrorMessage(LNERR_NOT_A_DATABASE));

    // The known file on an unknown server fails with the server error, and none of the three
    // failures adds a path.
    EXPECT_FALSE(m_reader.OpenDatabase("mail/jdoe.nsf", "Unknown/Server", &paths, true));
    EXPECT_EQ(m_reader.GetErrorText(), NotesErrorMessage(LNERR_SERVER_NOT_FOUND));
    EXPECT_TRUE(paths.isEmpty());
}

TEST_F(OpenDatabaseTest, OpenFolderListsTheNamedFolderWithOrWithoutTrailingSeparator) {
    QStringList paths;
    // The reader must have the database open before OpenFolder can list anything.
    ASSERT_TRUE(m_reader.OpenDatabase("mail/jdoe.nsf", "", &paths, true));
    for (const QString& path : {QString("Projects\\"), QString("Projects")}) {
        FakeList list;
        m_reader.OpenFolder(&list, path);
        // Rows come in folder order: Message 1, which was appended first, then Message 0. Cell 1
        // holds the subject.
        ASSERT_EQ(list.rows.size(), 2u) << path.toStdString();
        EXPECT_EQ(list.rows[0].cells[1], "Message 1");
        EXPECT_EQ(list.rows[0].noteId, m_ids[1]);
        EXPECT_EQ(list.rows[1].cells[1], "Message 0");
        // The folder is closed again after each listing.
        EXPECT_FALSE(m_reader.m_currentFolder.IsOpen());
    }
    // Only one trailing separator is dropped; unknown names and names of other case list nothing.
    for (const QString& path :
         {QString("Projects\\\\"), QString("Nowhere\\"), QString("projects\\"), QString()}) {
        FakeList list;
        m_reader.OpenFolder(&list, path);
        EXPECT_TRUE(list.rows.empty()) << path.toStdString();
    }
    // A nested folder by its full name.
    FakeList nested;
    // The nested folder is reached by its full backslash-joined name, and it holds no documents.
    m_reader.OpenFolder(&nested, "Projects\\2024\\");
    EXPECT_TRUE(nested.rows.empty());
    // A raised cancel flag lists nothing.
    m_reader.m_bCancel = true;
    FakeList cancelled;
    m_reader.OpenFolder(&cancelled, "Projects\\");
    EXPECT_TRUE(cancelled.rows.empty());
    m_reader.m_bCancel = false;
}
