// The installation and the session: where the library looks, servers and their databases, texts,
// date-times and error messages.
#include "NotesLibFixture.h"

#include <QDir>
#include <QFile>

#include <cstdlib>

// Throwing is turned off here because this test has no fixture, so every failure below comes back
// as a returned status. The setting is global, so it must be set explicitly rather than left as an
// earlier test had it.
TEST(NotesInstallationTest, InitializeFailsWithoutInstallationAndFollowsTheEnvironment) {
    QTemporaryDir dir;
    LNSetThrowAllErrorsGlobal(FALSE);
    NotesInstallation::SetLocationOverride(dir.filePath("none"));
    LNNotesSession session;
    EXPECT_EQ(session.Initialize(), LNERR_NO_INSTALLATION);
    EXPECT_FALSE(session.IsInitialized());

    // A settings file that cannot be read.
    QDir().mkpath(dir.filePath("broken"));
    // The folder exists and holds a settings file, but the file is not valid JSON. That is the
    // case that gives a bad installation rather than no installation.
    QFile broken(dir.filePath("broken/notes.json"));
    broken.open(QIODevice::WriteOnly);
    broken.write("{ not json");
    broken.close();
    NotesInstallation::SetLocationOverride(dir.filePath("broken"));
    EXPECT_EQ(session.Initialize(), LNERR_BAD_INSTALLATION);

    // Without the override the environment variable names the place.
    NotesInstallation::SetLocationOverride(QString());
    ASSERT_EQ(NotesInstallation::Create(dir.filePath("env"), nullptr), LNNOERROR);
    // Creating over a folder that already holds an installation is refused. A null installation
    // pointer is accepted when only the files are wanted.
    EXPECT_EQ(NotesInstallation::Create(dir.filePath("env"), nullptr), LNERR_CANNOT_CREATE);
    ::setenv(NotesInstallation::LOCATION_VARIABLE, dir.filePath("env").toLocal8Bit().constData(), 1);
    EXPECT_EQ(NotesInstallation::Location(), dir.filePath("env"));
    EXPECT_EQ(session.Initialize(), LNNOERROR);
    EXPECT_EQ(session.Term(), LNNOERROR);
    ::unsetenv(NotesInstallation::LOCATION_VARIABLE);
    // With neither the override nor the variable set, Location falls back to DefaultLocation.
    EXPECT_EQ(NotesInstallation::Location(), NotesInstallation::DefaultLocation());
    EXPECT_TRUE(NotesInstallation::DefaultLocation().endsWith("/pavrel/notes"));

    // Without an initialized session nothing opens.
    LNDatabase db;
    // The session was ended just above, so opening any database reports that it is not
    // initialized.
    EXPECT_EQ(session.GetDatabase("x.nsf", &db), LNERR_NOT_INITIALIZED);
}

class SessionTest : public NotesLibTest {};

TEST_F(SessionTest, ServersListTheirDatabasesAndKeepPathsInside) {
    ASSERT_EQ(m_installation.AddServer(QString::fromUtf8("Mail01/Pavrel")), LNNOERROR);
    ASSERT_EQ(m_installation.AddServer("Apps/Pavrel"), LNNOERROR);
    // Server names are compared without regard to case, so a name that differs from an existing
    // one only in case counts as a duplicate.
    EXPECT_EQ(Thrown([&] { m_installation.AddServer("mail01/pavrel"); }), LNERR_INVALID_ARGUMENT);
    // The session is restarted so that Initialize reads the installation again and sees the two
    // new servers.
    m_session.Term();
    ASSERT_EQ(m_session.Initialize(), LNNOERROR);

    LNText servers;
    m_session.GetServerNames(&servers);
    ASSERT_EQ(servers.GetCount(), 2);
    // Mail01 is listed before Apps, which is the order the servers were added, not their order by
    // name.
    EXPECT_EQ(Q(servers[0]), "Mail01/Pavrel");

    for (const char* path : {"mail/zoe.nsf", "mail/adam.nsf", "names.nsf"}) {
        LNDatabase db;
        // The title passed is the path itself, which is why the title read back for zoe is its
        // path.
        ASSERT_EQ(m_session.CreateDatabase(path, &db, "Mail01/Pavrel", path), LNNOERROR);
        db.Close();
    }
    // A file that is not a database lies in the server's folder and must not appear among the
    // three databases listed.
    QFile other(QDir(m_installation.GetServerFolder("Mail01/Pavrel")).filePath("readme.txt"));
    other.open(QIODevice::WriteOnly);
    other.close();
    // A link to a database outside the server's folder is not listed and cannot be opened.
    LNDatabase outside;
    m_session.CreateDatabase("outside.nsf", &outside);
    outside.Close();
    ASSERT_TRUE(QFile::link(QDir(m_installation.GetDataFolder()).filePath("outside.nsf"),
                            QDir(m_installation.GetServerFolder("Mail01/Pavrel")).filePath("link.nsf")));
    LNDatabase linked;
    EXPECT_EQ(Thrown([&] { m_session.GetDatabase("link.nsf", &linked, "Mail01/Pavrel"); }),
              LNERR_INVALID_PATH);

    LNDatabaseArray databases;
    // The server is named here in a different case, and the lookup still finds it.
    ASSERT_EQ(m_session.GetDatabases(&databases, "mail01/PAVREL", "", 5), LNNOERROR);
    ASSERT_EQ(databases.GetCount(), 3);
    // The list is ordered by path: adam comes before zoe although zoe was created first, and
    // "mail/..." sorts before "names.nsf". GetFilepath is relative to the server's folder, while
    // GetFilename is the bare name.
    EXPECT_EQ(Q(databases[0].GetFilepath()), "mail/adam.nsf");
    EXPECT_EQ(Q(databases[1].GetFilepath()), "mail/zoe.nsf");
    EXPECT_EQ(Q(databases[2].GetFilename()), "names.nsf");
    LNDatabase zoe = databases[1];
    ASSERT_EQ(zoe.Open(), LNNOERROR);
    EXPECT_EQ(Q(zoe.GetTitle()), "mail/zoe.nsf");

    // The same database by its server path, "\" or "/" separated.
    LNDatabase byPath;
    m_session.GetDatabase("mail\\zoe.nsf", &byPath, "Mail01/Pavrel");
    EXPECT_EQ(byPath.Open(), LNNOERROR);

    // A known server with no databases gives an empty list and no error.
    EXPECT_EQ(m_session.GetDatabases(&databases, "Apps/Pavrel"), LNNOERROR);
    EXPECT_EQ(databases.GetCount(), 0);
    EXPECT_EQ(Thrown([&] { m_session.GetDatabases(&databases, "Nowhere/Pavrel"); }), LNERR_SERVER_NOT_FOUND);
    // Paths that climb out of the server's folder with ".." are refused, both when opening and as
    // the folder to list.
    EXPECT_EQ(Thrown([&] { m_session.GetDatabase("../../data/x.nsf", &byPath, "Mail01/Pavrel"); }),
              LNERR_INVALID_PATH);
    EXPECT_EQ(Thrown([&] { m_session.GetDatabases(&databases, "Mail01/Pavrel", "../.."); }),
              LNERR_INVALID_PATH);
}

TEST_F(SessionTest, ThreadInitializationIsCountedPerThread) {
    LNNotesSession worker;
    EXPECT_EQ(worker.InitThread(), LNNOERROR);
    EXPECT_EQ(worker.TermThread(), LNNOERROR);
    // The count is kept per thread, not per object. The fixture's Initialize set it to one and
    // InitThread raised it to two, so this second TermThread brings it to zero.
    EXPECT_EQ(worker.TermThread(), LNNOERROR); // the thread's count from Initialize
    EXPECT_EQ(Thrown([&] { worker.TermThread(); }), LNERR_THREAD_NOT_INITIALIZED);
    // This brings the thread's count back to one, as it was before the test.
    worker.InitThread();
}

TEST(LNStringTest, TranslatesBetweenUtf8AndUtf16) {
    LNSetThrowAllErrorsGlobal(FALSE);
    const QString text = QString::fromUtf8("Grüße 日本 \U0001F600");
    LNString utf8;
    // The length is given in UTF-16 units. The emoji takes a surrogate pair, so the text is 11
    // units long.
    ASSERT_EQ(LNStringTranslate(reinterpret_cast<const char16_t*>(text.utf16()), LNINT(text.size()),
                                LNCHARSET_UTF16, &utf8),
              LNNOERROR);
    EXPECT_EQ(utf8.GetBytes(), text.toUtf8());
    char16_t buffer[64] = {};
    ASSERT_EQ(LNStringTranslate(utf8, LNCHARSET_UTF16, buffer, sizeof buffer), LNNOERROR);
    EXPECT_EQ(QString::fromUtf16(buffer), text);
    // The size is in bytes, as with sizeof buffer above. Four bytes hold only two of the 11 units,
    // so the translation reports the buffer as too small.
    EXPECT_EQ(LNStringTranslate(utf8, LNCHARSET_UTF16, buffer, 4), LNERR_BUFFER_TOO_SMALL);
    EXPECT_EQ(LNStringTranslate(LNString("\xff\xfe"), LNCHARSET_UTF16, buffer, sizeof buffer),
              LNERR_TRANSLATE);
    // A high surrogate with nothing after it cannot be turned into UTF-8.
    const char16_t lone[] = {u'a', 0xD800};
    EXPECT_EQ(LNStringTranslate(lone, 2, LNCHARSET_UTF16, &utf8), LNERR_TRANSLATE);
    // The character-set argument here is not one the library accepts.
    EXPECT_EQ(LNStringTranslate(utf8, 7, buffer, sizeof buffer), LNERR_INVALID_ARGUMENT);
}

TEST(LNDatetimeTest, TextFormsAndValidation) {
    LNSetThrowAllErrorsGlobal(FALSE);
    struct Case {
        int month, day, year, hour, minute, second;
        const char* text;
    };
    // The hours run 0, 12 and 23, so midnight prints as 12 AM, noon as 12 PM and 23 as 11 PM. An
    // hour of -1 means the time is never set, and then the text has the date only.
    const Case cases[] = {
        {3, 5, 2024, 10, 30, 15, "03/05/2024 10:30:15 AM"},
        {12, 31, 1999, 0, 0, 0, "12/31/1999 12:00:00 AM"},
        {7, 1, 2030, 12, 5, 9, "07/01/2030 12:05:09 PM"},
        {2, 29, 2024, 23, 59, 59, "02/29/2024 11:59:59 PM"},
        {1, 2, 2003, -1, 0, 0, "01/02/2003"},
    };
    for (const Case& c : cases) {
        LNDatetime value;
        ASSERT_EQ(value.SetDate(c.month, c.day, c.year), LNNOERROR);
        if (c.hour >= 0) {
            ASSERT_EQ(value.SetTime(c.hour, c.minute, c.second, 0), LNNOERROR);
        }
        LNString text;
        EXPECT_EQ(value.GetText(&text), LNNOERROR);
        EXPECT_STREQ(text.GetBuf(), c.text);
        LNDatetime back;
        // The storage text must give back an equal value for date-only values as well as full
        // date-times.
        EXPECT_TRUE(LNDatetime::FromStorageText(value.ToStorageText(), &back));
        EXPECT_EQ(back, value);
    }
    LNDatetime value;
    LNString text;
    EXPECT_EQ(value.GetText(&text), LNERR_INVALID_DATETIME); // nothing set: no text form
    // 2024 is a leap year, so 02/29/2024 above is valid, while 02/30/2023 is not.
    EXPECT_EQ(value.SetDate(2, 30, 2023), LNERR_INVALID_DATETIME);
    EXPECT_EQ(value.SetTime(24, 0, 0, 0), LNERR_INVALID_DATETIME);
    // The failed SetDate and SetTime leave the hour at 0.
    EXPECT_EQ(value.GetHour(), 0);
    LNDatetimes none;
    // A value with nothing set cannot be added to a list of date-times.
    EXPECT_EQ(none.Append(LNDatetime()), LNERR_INVALID_DATETIME);
    EXPECT_FALSE(LNDatetime::FromStorageText("2024-13-01", &value));
}

TEST(LNErrorTest, EveryStatusHasAMessageThatFitsItsBuffer) {
    for (LNSTATUS status : {LNERR_NOT_A_DATABASE, LNERR_DATABASE_DAMAGED, LNERR_NEWER_FORMAT,
                            LNERR_NO_INSTALLATION, LNERR_FILTER_NOT_FOUND, LNERR_NOTE_DELETED}) {
        char buffer[512];
        // The returned length counts the characters written, without the terminating null, so it
        // equals the string's size.
        const LNINT length = LNGetErrorMessageText(status, buffer, sizeof buffer, 0);
        EXPECT_GT(length, 10);
        EXPECT_EQ(QByteArray(buffer).size(), length);
    }
    char small[8];
    // An 8-byte buffer keeps 7 characters plus the terminator, and the returned length is 7.
    EXPECT_EQ(LNGetErrorMessageText(LNERR_DATABASE_DAMAGED, small, sizeof small), 7);
    EXPECT_STREQ(small, "The dat");
    char buffer[64];
    // A status with no message of its own is reported with its number in hexadecimal.
    LNGetErrorMessageText(0x7777, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "Unknown error 0x7777");
}
