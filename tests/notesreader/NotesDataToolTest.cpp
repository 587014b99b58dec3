// The sample-data program: its built-in sample and a JSON description, read back through the reader
// and the library.
#include "ItemValueReaders.h"
#include "ReaderFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>

namespace {

// exitCode stays -1 unless the process finished within the timeout and exited normally. A crash or
// hang therefore never reads as exit code 0, 1 or 2.
struct ToolRun {
    int exitCode = -1;
    QString output;
    QString errors;
};

// The tool must sit next to the test binary. Waits up to 120000 ms (two minutes), then reads both
// output streams whole as UTF-8.
ToolRun RunTool(const QStringList& arguments) {
    const QString program = QCoreApplication::applicationDirPath() + "/pavrel-notesdata";
    // A non-fatal check, so the run still goes ahead and the caller's exit-code check also fails
    // with the tool's error text.
    EXPECT_TRUE(QFileInfo(program).isExecutable()) << "build the pavrel-notesdata target";
    QProcess process;
    process.start(program, arguments);
    ToolRun run;
    if (process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit)
        run.exitCode = process.exitCode();
    run.output = QString::fromUtf8(process.readAllStandardOutput());
    run.errors = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// Creates any missing parent directories first. A failed open ends only this helper, not the
// calling test, through the ASSERT.
void WriteFile(const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

} // namespace

// Unlike ReaderTest, no installation is created here; the tool under test builds it at m_install.
// OpenInstallation must therefore come after a successful tool run, and TearDown closes the
// session and drops the location override.
class NotesDataToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_install = m_dir.filePath("notes");
    }
    void TearDown() override {
        m_reader.CloseSession();
        NotesInstallation::SetLocationOverride(QString());
    }
    // Points the library at the tool's installation and starts the reader's session on it.
    // Databases can only be reached after this.
    void OpenInstallation() {
        NotesInstallation::SetLocationOverride(m_install);
        ASSERT_TRUE(m_reader.InitSession());
    }
    QTemporaryDir m_dir;
    QString m_install;
    CLotusNotesReader m_reader;
};

// The sample must make one server, at least one local and three server databases, every item kind,
// at least 300 distinct documents, a non-ASCII subject or name, and a folder a user would see.
TEST_F(NotesDataToolTest, BuiltInSampleHasEveryKindInLocalAndServerDatabases) {
    const ToolRun run = RunTool({"--install", m_install, "--sample"});
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    OpenInstallation();

    LNText servers;
    m_reader.m_session.GetServerNames(&servers);
    ASSERT_EQ(servers.GetCount(), 1);
    const QString server = FromLNString(servers[0]);
    LNDatabaseArray local, remote;
    m_reader.m_session.GetDatabases(&local, "", "", 5);
    m_reader.m_session.GetDatabases(&remote, ToLNString(server), "", 5);
    EXPECT_GE(local.GetCount(), 1);
    EXPECT_GE(remote.GetCount(), 3);

    QSet<int> kinds;
    int documents = 0;
    bool nonAscii = false;
    bool userFolder = false;
    // Opens every database, walks every view and folder, and classifies each document once. An
    // ASSERT here leaves only the lambda.
    auto walk = [&](const LNDatabaseArray& databases, const QString& serverName) {
        for (LNINT d = 0; d < databases.GetCount(); ++d) {
            QStringList paths;
            ASSERT_TRUE(
                m_reader.OpenDatabase(FromLNString(databases[d].GetFilepath()), serverName, &paths, true))
                << m_reader.GetErrorText().toStdString();
            ASSERT_FALSE(paths.isEmpty());
            // Reset per database because note IDs are per database. Within one, a document listed
            // in several views is counted and classified once.
            QSet<LNNOTEID> seen;
            for (LNINT v = 0; v < m_reader.m_viewFolders.GetCount(); ++v) {
                LNViewFolder view = m_reader.m_viewFolders[v];
                view.Open();
                const QString name = FromLNString(view.GetName());
                // Names starting with "(" count as hidden, so at least one folder must have
                // another name.
                userFolder |= view.IsFolder() && !name.startsWith("(");
                for (LNINT e = 0; e < view.GetEntryCount(); ++e) {
                    if (seen.contains(view[e].GetNoteID()))
                        continue;
                    seen.insert(view[e].GetNoteID());
                    LNDocument doc;
                    view[e].GetDocument(&doc);
                    doc.Open();
                    kinds.insert(ClassifyDocument(doc));
                    // Subject covers mail-like documents and FullName covers contacts. Any
                    // character above 0x7F in either counts as non-ASCII.
                    const QString subject =
                        GetTextItemText("Subject", doc) + GetTextItemText("FullName", doc);
                    for (QChar c : subject)
                        nonAscii |= c.unicode() > 0x7F;
                    doc.Close();
                }
                view.Close();
            }
            documents += seen.size();
        }
    };
    walk(local, QString());
    walk(remote, server);
    // Only the five item kinds may occur, and each must occur at least once across local and
    // server databases.
    EXPECT_EQ(kinds, (QSet<int>{ITEM_KIND_MAIL, ITEM_KIND_CALENDAR, ITEM_KIND_TASK, ITEM_KIND_JOURNAL,
                                ITEM_KIND_CONTACT}));
    EXPECT_GE(documents, 300);
    EXPECT_TRUE(nonAscii);
    EXPECT_TRUE(userFolder);
    EXPECT_TRUE(run.output.contains("Built 5 databases"));

    // A second run refuses to overwrite what is there.
    const ToolRun again = RunTool({"--install", m_install, "--sample"});
    // Exit code 1 means the build was refused. The faulty-description test below uses the same
    // code for a description error.
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_TRUE(again.errors.contains("already exists")) << again.errors.toStdString();
}

// One description uses every kind of value the tool accepts, three attachment sources, a deleted
// document and an empty server database. Each is read back through the reader and the library.
TEST_F(NotesDataToolTest, JsonDescriptionBuildsEveryKindOfValue) {
    // The bytes include 0x00 and 0xFF, so the detached copy must match byte for byte.
    WriteFile(m_dir.filePath("files/logo.bin"), QByteArray("\x00\x01\x02\xff", 4));
    const QByteArray description = R"json({
      "servers": ["Apps/Pavrel"],
      "databases": [
        {"path": "mail/test.nsf", "title": "Test",
         "views": ["($All)"], "folders": ["($Inbox)", "Kunden\\Müller"],
         "documents": [
           {"created": "2024-03-05T10:30:00", "modified": "2024-03-06T11:00:00",
            "in": ["($Inbox)", "($All)"],
            "items": {
              "Form": "Memo",
              "Subject": "Grüße aus Köln",
              "Categories": ["eins", "zwei"],
              "From": {"names": "CN=Jürgen Weiß/O=Pavrel"},
              "Count": 3,
              "Amounts": {"numbers": [1.5, -2]},
              "PostedDate": {"datetime": "2024-03-05T10:30:00"},
              "Dates": {"datetimes": ["2024-01-02", "2024-12-24T18:00:00"]},
              "Body": {"richtext": ["First paragraph", [{"text": "bold red", "bold": true, "color": "#FF0000",
                                                         "font": "Verdana", "size": 12}, " plain"]]},
              "Raw": {"raw16": "wide"}
            },
            "attachments": [{"name": "note.txt", "text": "hello"},
                            {"name": "b64.bin", "base64": "AAEC"},
                            {"name": "logo.bin", "file": "files/logo.bin"}]},
           {"in": ["Kunden\\Müller"], "items": {"Subject": "gone"}, "deleted": true}
         ]},
        {"path": "apps/empty.nsf", "server": "Apps/Pavrel"}
      ]
    })json";
    WriteFile(m_dir.filePath("description.json"), description);
    const ToolRun run = RunTool({"--install", m_install, m_dir.filePath("description.json")});
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    OpenInstallation();

    QStringList paths;
    ASSERT_TRUE(m_reader.OpenDatabase("mail/test.nsf", "", &paths, true));
    // Each view and folder path ends with a backslash. The nested folder "Kunden\Müller" keeps its
    // inner separator and its UTF-8 name.
    EXPECT_EQ(paths, (QStringList{"($All)\\", "($Inbox)\\", QString::fromUtf8("Kunden\\Müller\\")}));
    EXPECT_EQ(FromLNString(m_reader.m_database.GetTitle()), "Test");
    LNViewFolder inbox;
    m_reader.m_database.GetViewFolder("($Inbox)", &inbox);
    inbox.Open();
    ASSERT_EQ(inbox.GetEntryCount(), 1);
    LNDocument doc;
    inbox[0].GetDocument(&doc);
    doc.Open();
    EXPECT_EQ(GetTextItemText("Subject", doc), QString::fromUtf8("Grüße aus Köln"));
    // A list of strings becomes a multi-value text item, read back joined with ";".
    EXPECT_EQ(GetTextItemText("Categories", doc), "eins;zwei");
    EXPECT_EQ(NameToCommonName(GetTextItemText("From", doc)), QString::fromUtf8("Jürgen Weiß"));
    LNText from;
    doc.GetItem("From", &from);
    // The {"names": ...} form sets the names flag on the text item.
    EXPECT_EQ(from.GetFlags(), LNITEMFLAGS_NAMES);
    LNNumbers count, amounts;
    doc.GetItem("Count", &count);
    doc.GetItem("Amounts", &amounts);
    EXPECT_DOUBLE_EQ(count[0], 3);
    EXPECT_DOUBLE_EQ(amounts[1], -2);
    // A date-only value shows without a time, and "2024-12-24T18:00:00" shows as "12/24/2024
    // 06:00:00 PM". Multiple values are joined with ";".
    EXPECT_EQ(GetDatetimesItemText("Dates", doc), "01/02/2024;12/24/2024 06:00:00 PM");
    // The note's creation time comes from the document's "created" field, not from when the tool
    // ran.
    EXPECT_EQ(FromLNString([&] {
                  LNString t;
                  doc.GetCreated().GetText(&t);
                  return t;
              }()),
              "03/05/2024 10:30:00 AM");
    // Each list entry is a paragraph, and paragraphs are joined with "\r\n". The runs inside the
    // second paragraph are concatenated: "bold red" then " plain".
    EXPECT_EQ(GetRichTextItemText("Body", doc), "First paragraph\r\nbold red plain");
    LNRichText body;
    doc.GetItem("Body", &body);
    const LNRTRun& styled = body.GetParagraphs().at(1).runs.at(0);
    EXPECT_TRUE(styled.style.bold);
    // "#FF0000" from the description is stored as the number 0xFF0000.
    EXPECT_EQ(styled.style.color, 0xFF0000);
    EXPECT_EQ(styled.style.pointSize, 12);
    EXPECT_STREQ(styled.style.face.GetBuf(), "Verdana");
    EXPECT_EQ(doc.GetItemType("Raw"), LNITEMTYPE_RAW);
    LNItem raw;
    doc.GetItem("Raw", &raw);
    char bytes[8];
    raw.Read(0, 8, bytes);
    // raw16 stores each character as two bytes, low byte first, so "wide" fills exactly the eight
    // bytes read here.
    EXPECT_EQ(QByteArray(bytes, 8), QByteArray("w\0i\0d\0e\0", 8));

    QStringList names, sizes;
    GetAttachmentList(doc, &names, &sizes);
    // Attachments keep the order of the description's list.
    EXPECT_EQ(names, (QStringList{"note.txt", "b64.bin", "logo.bin"}));
    LNAttachmentArray attachments;
    doc.GetAttachments(&attachments);
    const QString detached = m_dir.filePath("logo.out");
    attachments[2].Detach(ToLNString(detached));
    QFile file(detached);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("\x00\x01\x02\xff", 4));
    // The base64 text is stored decoded: its four characters give a three-byte file.
    EXPECT_EQ(attachments[1].GetFileSize(), 3);

    // The deleted document left its entry, whose document cannot be opened.
    FakeList list;
    // The deleted document's entry stays in the folder, but its document cannot be opened, so the
    // reader adds no row.
    m_reader.OpenFolder(&list, QString::fromUtf8("Kunden\\Müller\\"));
    EXPECT_TRUE(list.rows.empty());

    LNDatabase empty;
    // A database with only a path and a server is still created on that server and opens.
    m_reader.m_session.GetDatabase("apps/empty.nsf", &empty, "Apps/Pavrel");
    EXPECT_EQ(empty.Open(), LNNOERROR);
}

// Each faulty description must fail with exit code 1 and an error naming the place of the fault. A
// run with neither a description nor --sample fails with 2.
TEST_F(NotesDataToolTest, FaultyDescriptionsSayWhatIsWrong) {
    struct Case {
        const char* json;
        const char* message;
    };
    const Case cases[] = {
        {"{ this is not json", "not a JSON object"},
        {R"({"databases": [{"title": "no path"}]})", "needs a \"path\""},
        {R"({"databases": [{"path": "a.nsf", "documents": [{"in": ["Nowhere"]}]}]})",
         "no view or folder \"Nowhere\""},
        {R"({"databases": [{"path": "b.nsf", "documents": [{"items": {"When": {"datetime": "soon"}}}]}]})",
         "documents[0].items.When: not a date-time"},
        {R"({"databases": [{"path": "c.nsf", "documents": [{"attachments": [{"name": "x"}]}]}]})",
         "attachments[0]: an attachment needs"},
        // A value the library refuses names its place too, not only the library's message.
        {R"({"databases": [{"path": "d.nsf", "documents": [{"items": {"": "no name"}}]}]})",
         "databases[0] (d.nsf).documents[0].items.: Invalid argument"},
        // A list that is not one is no empty list.
        {R"({"databases": {"path": "e.nsf"}})", "databases: expected a list"},
        {R"({"databases": [{"path": "f.nsf", "folders": "Inbox"}]})",
         "databases[0] (f.nsf).folders: expected a list"},
        {R"({"databases": [{"path": "g.nsf", "documents": [{"items": ["Subject"]}]}]})",
         "databases[0] (g.nsf).documents[0].items: expected an object"},
    };
    for (const Case& c : cases) {
        WriteFile(m_dir.filePath("bad.json"), c.json);
        const ToolRun run = RunTool({"--install", m_install, m_dir.filePath("bad.json")});
        EXPECT_EQ(run.exitCode, 1) << c.json;
        EXPECT_TRUE(run.errors.contains(QString::fromUtf8(c.message))) << run.errors.toStdString();
    }
    // Only --install given: exit code 2, unlike the 1 for a description that is wrong.
    EXPECT_EQ(RunTool({"--install", m_install}).exitCode, 2);
}

// A description that fails part way leaves none of its databases behind, also those it had built
// whole: the corrected description then builds, and a database that was there before is kept.
TEST_F(NotesDataToolTest, AFailedDescriptionLeavesNoDatabaseAndTheCorrectedOneBuilds) {
    // Builds an unrelated database first, so the later failed run can be shown to leave it alone.
    WriteFile(m_dir.filePath("before.json"), R"({"databases": [{"path": "mail/before.nsf"}]})");
    ASSERT_EQ(RunTool({"--install", m_install, m_dir.filePath("before.json")}).exitCode, 0);
    // The second document of the second database holds the date %1. "soon" fails only after
    // "mail/whole.nsf" has been built whole, while "2024-03-05" lets both build.
    const QString faulty = R"({"servers": ["Apps/Pavrel"], "databases": [
        {"path": "mail/whole.nsf", "documents": [{"items": {"Subject": "first"}}]},
        {"path": "apps/half.nsf", "server": "Apps/Pavrel", "folders": ["Inbox"],
         "documents": [{"in": ["Inbox"], "items": {"Subject": "kept?"}},
                       {"items": {"When": {"datetime": "%1"}}}]}]})";
    WriteFile(m_dir.filePath("description.json"), faulty.arg("soon").toUtf8());
    const ToolRun failed = RunTool({"--install", m_install, m_dir.filePath("description.json")});
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_TRUE(failed.errors.contains("documents[1].items.When: not a date-time"))
        << failed.errors.toStdString();
    OpenInstallation();
    // GetDatabase or Open may report a missing file by throwing an LNSTATUS. Either way, the
    // status is returned for comparison.
    const auto opened = [&](const char* path, const char* server) {
        LNDatabase database;
        try {
            m_reader.m_session.GetDatabase(path, &database, server);
            return database.Open();
        } catch (LNSTATUS status) {
            return status;
        }
    };
    EXPECT_EQ(opened("mail/whole.nsf", ""), LNERR_FILE_NOT_FOUND)
        << "built whole, but its description failed";
    EXPECT_EQ(opened("apps/half.nsf", "Apps/Pavrel"), LNERR_FILE_NOT_FOUND);
    EXPECT_EQ(opened("mail/before.nsf", ""), LNNOERROR) << "a database the description did not make stays";
    // Ends the session before the tool writes into the same installation again.
    m_reader.CloseSession();

    WriteFile(m_dir.filePath("description.json"), faulty.arg("2024-03-05").toUtf8());
    const ToolRun corrected = RunTool({"--install", m_install, m_dir.filePath("description.json")});
    EXPECT_EQ(corrected.exitCode, 0) << corrected.errors.toStdString();
    // Two databases and three documents: one in "whole.nsf" and two in "half.nsf". "before.nsf" is
    // not counted because this description did not make it.
    EXPECT_TRUE(corrected.output.contains("Built 2 databases with 3 documents"))
        << corrected.output.toStdString();
}
