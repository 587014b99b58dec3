// The servers of the Notes installation and the databases of one server, as the Domino server
// dialog lists them.
#include "../notesreader/ReaderFixture.h"

#include "LotusNotesReaderDomino.h"

#include <QFile>

namespace {
const QString SERVER = QStringLiteral("Mail01/Pavrel");
const QString OTHER_SERVER = QStringLiteral("Mail02/Pavrel");
} // namespace

class DominoListingTest : public ReaderTest {
protected:
    // Adds servers to the installation; the session reads them when it starts again.
    void AddServers(const QStringList& servers) {
        // An ASSERT inside this void helper returns only from the helper, so a failed AddServer
        // stops the remaining servers and the session restart but not the calling test.
        for (const QString& server : servers)
            ASSERT_EQ(m_installation.AddServer(server), LNNOERROR);
        ASSERT_TRUE(m_reader.InitSession());
    }
    void NewServerDatabase(const QString& path, const QString& server) {
        LNDatabase db;
        // The database is made through the reader's own session under the given server, so it
        // lands in that server's folder, where ServerFolder finds it.
        ASSERT_EQ(m_reader.m_session.CreateDatabase(L(path), &db, L(server)), LNNOERROR);
        db.Close();
    }
    QString ServerFolder(const QString& server) const {
        // Reads the installation as stored in its folder, giving the on-disk folder that the
        // server's databases are written to.
        NotesInstallation installation;
        NotesInstallation::Load(m_installation.GetFolder(), &installation);
        return installation.GetServerFolder(server);
    }
    static QString Message(LNSTATUS status) {
        // The buffer is zero-filled, so if nothing is written the result is an empty string.
        char buffer[512] = {};
        LNGetErrorMessageText(status, buffer, sizeof buffer);
        return QString::fromUtf8(buffer);
    }
};

TEST_F(DominoListingTest, ServerNamesAreAppendedInTheInstallationsOrder) {
    QStringList servers{"KEPT"};
    EXPECT_TRUE(m_reader.GetServerList(&servers)); // none known yet: true, list untouched
    EXPECT_EQ(servers, QStringList{"KEPT"});

    AddServers({SERVER, OTHER_SERVER});
    // Stale text is set first so the check below proves that a successful listing clears it.
    m_reader.SetErrorText("old");
    EXPECT_TRUE(m_reader.GetServerList(&servers));
    EXPECT_EQ(servers, (QStringList{"KEPT", SERVER, OTHER_SERVER}));
    EXPECT_EQ(m_reader.GetErrorText(), "");
}

TEST_F(DominoListingTest, ServerListWithoutSessionFailsWithTheLibrarysMessage) {
    // A fresh reader has no session of its own; the call fails with the library's not-initialised
    // text and leaves the list empty.
    m_reader.CloseSession(); // the library is no longer initialised in this process
    CLotusNotesReader reader;
    QStringList servers;
    EXPECT_FALSE(reader.GetServerList(&servers));
    EXPECT_EQ(reader.GetErrorText(), Message(LNERR_NOT_INITIALIZED));
    EXPECT_TRUE(servers.isEmpty());
}

TEST_F(DominoListingTest, DatabasesOfAServerInLockstepWithoutTouchingTheOpenDatabase) {
    AddServers({SERVER, OTHER_SERVER});
    NewServerDatabase("mail/jdoe.nsf", SERVER);
    NewServerDatabase("archive.nsf", SERVER);
    NewServerDatabase("mail/asmith.nsf", SERVER);
    NewServerDatabase("names.nsf", OTHER_SERVER);
    LNDatabase local = NewDatabase("local.nsf");
    local.Close();
    QStringList folders;
    // The local database is opened first so the last two checks can show that listing a server
    // does not replace or close it.
    ASSERT_TRUE(m_reader.OpenDatabase("local.nsf", "", &folders, true));

    QStringList paths{"kept path"}, names{"kept name"};
    EXPECT_TRUE(m_reader.GetDatabaseList(SERVER, &paths, &names));
    // Both lists grow in lockstep after their kept entries, ordered by path: "mail/jdoe.nsf" is
    // the path at index 3 and "jdoe.nsf" the name at that index, whatever order the databases were
    // created in.
    EXPECT_EQ(paths, (QStringList{"kept path", "archive.nsf", "mail/asmith.nsf", "mail/jdoe.nsf"}));
    EXPECT_EQ(names, (QStringList{"kept name", "archive.nsf", "asmith.nsf", "jdoe.nsf"}));
    EXPECT_EQ(m_reader.GetErrorText(), "");
    EXPECT_TRUE(m_reader.m_database.IsOpen());
    EXPECT_EQ(FromLNString(m_reader.m_database.GetFilename()), "local.nsf");
}

TEST_F(DominoListingTest, LocalComputerInAnyCaseListsTheLocalDatabases) {
    AddServers({SERVER});
    NewServerDatabase("server.nsf", SERVER);
    NewDatabase("one.nsf").Close();
    NewDatabase("two.nsf").Close();
    // The local-computer name matches in any letter case, and only local databases come back,
    // never server.nsf.
    for (const QString& name : QStringList{"[LOCAL COMPUTER]", "[local computer]", "[Local Computer]"}) {
        SCOPED_TRACE(name.toStdString());
        QStringList paths, names;
        EXPECT_TRUE(m_reader.GetDatabaseList(name, &paths, &names));
        EXPECT_EQ(names, (QStringList{"one.nsf", "two.nsf"}));
    }
}

TEST_F(DominoListingTest, FailuresGiveFalseAndTheirText) {
    AddServers({SERVER, OTHER_SERVER});
    NewServerDatabase("a.nsf", SERVER);
    NewServerDatabase("c.nsf", SERVER);
    // Between the two: a file that is not a database is passed over; the databases after it are
    // still listed.
    QFile broken(ServerFolder(SERVER) + "/b.nsf");
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a database");
    broken.close();

    // The error text names it, for the user to see what the list leaves out.
    QStringList paths, names;
    // One unreadable file still gives true; only the count and text of the error record it.
    EXPECT_TRUE(m_reader.GetDatabaseList(SERVER, &paths, &names));
    const QString passedOver =
        "1 database could not be opened and is not listed: b.nsf (" + Message(LNERR_NOT_A_DATABASE) + ")";
    EXPECT_EQ(m_reader.GetErrorText(), passedOver);
    EXPECT_EQ(paths, QStringList({"a.nsf", "c.nsf"}));
    EXPECT_EQ(names, QStringList({"a.nsf", "c.nsf"}));

    // When no database at all can be read, the listing fails, naming them.
    QFile::remove(ServerFolder(SERVER) + "/a.nsf");
    QFile::remove(ServerFolder(SERVER) + "/c.nsf");
    // Copying the broken file over c.nsf leaves two unreadable files and no readable one, so the
    // call below has nothing to list.
    ASSERT_TRUE(QFile::copy(ServerFolder(SERVER) + "/b.nsf", ServerFolder(SERVER) + "/c.nsf"));
    paths.clear();
    names.clear();
    EXPECT_FALSE(m_reader.GetDatabaseList(SERVER, &paths, &names));
    // With a count of 2 the wording turns plural, and the entries are joined by "; " in file-name
    // order.
    EXPECT_EQ(m_reader.GetErrorText(), "2 databases could not be opened and are not listed: b.nsf (" +
                                           Message(LNERR_NOT_A_DATABASE) + "); c.nsf (" +
                                           Message(LNERR_NOT_A_DATABASE) + ")");
    EXPECT_TRUE(paths.isEmpty());

    paths.clear();
    names.clear();
    // OTHER_SERVER has no database in this test, so the fixed no-database text replaces a count.
    EXPECT_FALSE(m_reader.GetDatabaseList(OTHER_SERVER, &paths, &names));
    EXPECT_EQ(m_reader.GetErrorText(), NO_DATABASE_ON_SERVER_ERROR);

    // An unknown server gives the library's own status text.
    EXPECT_FALSE(m_reader.GetDatabaseList("Nowhere/Pavrel", &paths, &names));
    EXPECT_EQ(m_reader.GetErrorText(), Message(LNERR_SERVER_NOT_FOUND));

    // A library that reports its statuses instead of throwing them.
    LNSetThrowAllErrorsGlobal(FALSE);
    EXPECT_FALSE(m_reader.GetDatabaseList("Nowhere/Pavrel", &paths, &names));
    EXPECT_EQ(m_reader.GetErrorText(), DATABASE_LIST_ERROR);
    // The setting holds for the whole process, so it is restored before anything else runs; EXPECT
    // does not return early, so this line always runs.
    LNSetThrowAllErrorsGlobal(TRUE);
    EXPECT_TRUE(paths.isEmpty());
    EXPECT_TRUE(names.isEmpty());
}

TEST_F(DominoListingTest, CancelFlagEndsTheWalkWithTrue) {
    AddServers({SERVER});
    NewServerDatabase("a.nsf", SERVER);
    NewServerDatabase("b.nsf", SERVER);
    // With the flag raised before the call, no database is listed, the call gives true and the
    // error text stays empty.
    m_reader.m_bCancel = true;
    QStringList paths, names;
    EXPECT_TRUE(m_reader.GetDatabaseList(SERVER, &paths, &names));
    EXPECT_TRUE(paths.isEmpty());
    EXPECT_TRUE(names.isEmpty());
    EXPECT_EQ(m_reader.GetErrorText(), "");
    EXPECT_TRUE(m_reader.m_bCancel); // left for the caller to reset
    // Lowered here so later calls on this reader are not cut short.
    m_reader.m_bCancel = false;
}
