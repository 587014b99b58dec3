// What a run says of its items and folders where the source or the store is out of the ordinary,
// through pavrel-migrate and the real engine: contacts whose dates are stored as dates, bodies the
// export filter could not take, a folder the engine could not open (the mailbox's root folder
// became unreadable part way), folder paths the engine would misread, and names that would turn or
// hide in the lines both programs print; each run's account agrees with its store.
#include "AccountChecks.h"
#include "GWStoreView.h"
#include "MigrationRun.h"
#include "TestSupport.h"
#include "UserFolderFile.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QScopeGuard>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QJsonObject Database(const QJsonArray& folders, const QJsonArray& documents, const QJsonArray& views = {}) {
    QJsonObject database{{"path", "mail/test.nsf"}, {"folders", folders}, {"documents", documents}};
    if (!views.isEmpty())
        database.insert("views", views);
    return QJsonObject{{"databases", QJsonArray{database}}};
}

QJsonObject Mail(const QString& folder, const QString& subject) {
    return QJsonObject{
        {"in", QJsonArray{folder}},
        {"items", QJsonObject{{"Form", "Memo"}, {"Subject", subject}, {"Body", "Body of " + subject}}}};
}

QJsonObject Contact(const QString& name, const QJsonValue& birthday, const QJsonValue& anniversary) {
    QJsonObject items{{"Form", "Person"},      {"FullName", name},
                      {"FirstName", name},     {"MiddleInitial", "M"},
                      {"LastName", "Example"}, {"MailAddress", name.toLower() + "@example.com"}};
    if (!birthday.isNull())
        items.insert("Birthday", birthday);
    if (!anniversary.isNull())
        items.insert("Anniversary", anniversary);
    return QJsonObject{{"in", QJsonArray{"My Contacts"}}, {"items", items}};
}

// Every field of each entry of the migrated address book ("name=value"), by the entry's name.
QMap<QString, QStringList> EntryFields(const QString& mailboxFolder) {
    QMap<QString, QStringList> entries;
    CGWStoreView view;
    EXPECT_TRUE(view.Open(mailboxFolder + "/")) << view.ErrorText();
    for (const GWViewAddressBook& book : view.AddressBooks())
        for (const GWViewEntry& entry : book.entries)
            for (const GWViewField& field : entry.fields)
                entries[entry.displayName] << field.name + "=" + field.value.ToString();
    return entries;
}

// Runs `sql` on the mailbox store beside the engine, which keeps it open.
bool ExecuteOnStore(const QString& store, const QString& sql, QString* error = nullptr) {
    sqlite3* db = nullptr;
    const bool opened = sqlite3_open_v2(QFile::encodeName(store).constData(), &db, SQLITE_OPEN_READWRITE,
                                        nullptr) == SQLITE_OK;
    bool done = false;
    if (opened) {
        sqlite3_busy_timeout(db, 10000);
        char* message = nullptr;
        done = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &message) == SQLITE_OK;
        if (!done && error)
            *error = QString::fromUtf8(message ? message : sqlite3_errmsg(db));
        sqlite3_free(message);
    }
    sqlite3_close(db);
    return done;
}

// Whether the engine has made the store's tables (read only: an empty file the engine is about to
// make into a store is left as it is).
bool StoreHasItsTables(const QString& store) {
    if (!QFileInfo::exists(store))
        return false;
    sqlite3* db = nullptr;
    bool made = false;
    if (sqlite3_open_v2(QFile::encodeName(store).constData(), &db, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        sqlite3_busy_timeout(db, 10000);
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_master WHERE name IN ('accounts', 'folders')",
                               -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            made = sqlite3_column_int(statement, 0) == 2;
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return made;
}

// Every folder path of the mailbox below its root ("A\B"), with the subjects of its messages.
QMap<QString, QStringList> SubjectsByFolder(const QString& mailboxFolder) {
    QMap<QString, QStringList> folders;
    CGWStoreView view;
    if (!view.Open(mailboxFolder + "/"))
        return folders;
    std::function<void(const GWViewFolder&, const QString&)> walk = [&](const GWViewFolder& folder,
                                                                        const QString& path) {
        for (const GWViewFolder& child : folder.children) {
            const QString childPath = path.isEmpty() ? child.name : path + "\\" + child.name;
            folders[childPath];
            for (const GWViewMessage& message : view.Messages(childPath))
                folders[childPath] << message.subject;
            walk(child, childPath);
        }
    };
    walk(view.FolderTree(), QString());
    return folders;
}
} // namespace

class ItemAndFolderOutcome : public MigrationRun {
protected:
    DriverOutcome Run(const QStringList& options = {}) {
        QDir().mkpath(out());
        return ParseDriver(
            RunTool("pavrel-migrate",
                    options + QStringList{"--program-folder", GetExeFolder(), "mail/test.nsf", out(), "Box"},
                    notesDir()));
    }
    QString out() const { return dir.path() + "/out"; }
};

// A Birthday or Anniversary stored as a date arrives as its date in text, as one stored as text
// arrives as that text; only a value that cannot be read as either is named, and sent empty.
TEST_F(ItemAndFolderOutcome, DatesOfAContactArriveAsTheirDateInText) {
    BuildNotes(
        Database({},
                 QJsonArray{Contact("Dated", QJsonObject{{"datetime", "1980-04-12"}},
                                    QJsonObject{{"datetime", "2005-06-30"}}),
                            Contact("Written", "12 April", "30 June"),
                            Contact("Numbered", QJsonObject{{"numbers", QJsonArray{3.5}}}, QJsonValue::Null)},
                 QJsonArray{"My Contacts"}));
    const DriverOutcome outcome = Run();

    EXPECT_EQ(outcome.run.exitCode, 1) << outcome.run.err.toStdString();
    EXPECT_EQ(outcome.written, 3);
    ASSERT_EQ(outcome.incompleteLines.size(), 1) << outcome.run.err.toStdString();
    EXPECT_TRUE(outcome.incompleteLines[0].endsWith(
        ": its item \"Birthday\" could not be read: The item is not of the requested type; sent empty"))
        << outcome.incompleteLines[0].toStdString();
    // The counts add up, and the store holds as many entries as were written.
    EXPECT_EQ(outcome.listed, outcome.written + outcome.leftOut + outcome.alreadyWritten + outcome.deleted +
                                  outcome.notMigrated);
    EXPECT_EQ(StoredItems(outcome.mailbox + "/"), outcome.written);

    const QMap<QString, QStringList> entries = EntryFields(outcome.mailbox);
    ASSERT_EQ(entries.size(), 3) << entries.keys().join(", ").toStdString();
    const struct {
        QString name;
        QString birthday, anniversary; // empty: no such field
    } expected[] = {
        {"Dated", "04/12/1980", "06/30/2005"}, {"Written", "12 April", "30 June"}, {"Numbered", "", ""}};
    for (const auto& e : expected) {
        const QStringList fields = entries.value(e.name);
        EXPECT_EQ(fields.filter(QRegularExpression("^Birthday=")),
                  e.birthday.isEmpty() ? QStringList() : QStringList{"Birthday=" + e.birthday})
            << e.name.toStdString() << ": " << fields.join(", ").toStdString();
        EXPECT_EQ(fields.filter(QRegularExpression("^Anniversary=")),
                  e.anniversary.isEmpty() ? QStringList() : QStringList{"Anniversary=" + e.anniversary})
            << e.name.toStdString();
    }
}

// An installation without the export filter: each body the user wanted through the filter goes as
// the plain export's RTF, and the run log says so of each item, with the reason.
TEST_F(ItemAndFolderOutcome, ABodyExportedWithoutTheFailedFilterIsSaid) {
    QJsonArray documents;
    for (const char* subject : {"First rich", "Second rich"})
        documents.append(
            QJsonObject{{"in", QJsonArray{"($Inbox)"}},
                        {"items", QJsonObject{{"Form", "Memo"},
                                              {"Subject", subject},
                                              {"Body", QJsonObject{{"richtext", "Rich body"}}}}}});
    QJsonObject description = Database({"($Inbox)"}, documents);
    description.insert("exportFilters", QJsonArray{});
    BuildNotes(description);

    const DriverOutcome best = Run({"--body", "best"});
    EXPECT_EQ(best.run.exitCode, 0) << "nothing was lost: " << best.run.err.toStdString();
    EXPECT_EQ(best.written, 2);
    ExpectRunAgreesWithItsStore(best, out());
    const QString log = ReadAll(best.logPath);
    const QStringList subjects{"First rich", "Second rich"};
    for (int entry = 1; entry <= subjects.size(); ++entry) {
        const QString remark =
            QString("Note: entry %1 \"%2\": its rich text went without the export filter, which "
                    "failed (The export filter is not installed)")
                .arg(entry)
                .arg(subjects[entry - 1]);
        EXPECT_TRUE(log.contains(remark)) << remark.toStdString() << "\n" << log.toStdString();
    }
    CGWStoreView view;
    ASSERT_TRUE(view.Open(best.mailbox + "/"));
    for (const GWViewMessage& message : view.Messages("Inbox"))
        EXPECT_TRUE(message.body.contains("Rich body")) << message.subject;

    // The plain RTF export, chosen as such, has nothing to say.
    const DriverOutcome plain = Run({"--body", "rtf"});
    EXPECT_EQ(plain.run.exitCode, 0);
    EXPECT_FALSE(ReadAll(plain.logPath).contains("export filter, which failed"));
}

// The mailbox's root folder becomes unreadable once folder "B" is made: folder "C" cannot be
// opened, its items go into "B", which stays current, and the account names that folder as where
// they went; nothing is claimed for "C".
TEST_F(ItemAndFolderOutcome, AFolderTheEngineCannotOpenIsNamedWithWhereItsItemsWent) {
    BuildNotes(
        Database({"A", "B", "C"}, {Mail("A", "A 1"), Mail("B", "B 1"), Mail("C", "C 1"), Mail("C", "C 2")}));

    // The store's trigger must be in before folder "B" is made, and the store exists only once the
    // run's engine has started. The driver reads the folder mapping file at its start and again once
    // its engine has started, before its first folder: a pipe in that file's place holds it at each
    // read until this test opens the other end, so the run waits, with the store made, until the
    // trigger is in.
    const QString pipe = UserFolderFilePath();
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0) << pipe.toStdString();
    const auto removePipe = qScopeGuard([&] { QFile::remove(pipe); });
    QDir().mkpath(out());
    QProcess driver;
    StartTool(driver, "pavrel-migrate", {"--program-folder", GetExeFolder(), "mail/test.nsf", out(), "Box"},
              notesDir());
    ASSERT_TRUE(driver.waitForStarted());
    const auto ended = [&] {
        driver.waitForFinished(0);
        return driver.state() == QProcess::NotRunning;
    };
    // The read at the driver's start: a writer that comes and goes lets it read an empty file.
    ASSERT_TRUE(WaitFor(
        [&] {
            const int fd = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0)
                ::close(fd);
            return fd >= 0 || ended();
        },
        120000));
    const QString store = out() + "/Box/gwstore.db";
    ASSERT_TRUE(WaitFor([&] { return StoreHasItsTables(store) || ended(); }, 120000));
    ASSERT_FALSE(ended()) << driver.readAllStandardError().toStdString();
    QString prepareError;
    const bool prepared =
        ExecuteOnStore(store,
                       "BEGIN; CREATE TABLE saved_roots (account INTEGER, root INTEGER);"
                       "CREATE TRIGGER break_root AFTER INSERT ON folders WHEN NEW.name = 'B' BEGIN "
                       "INSERT INTO saved_roots SELECT id, root_folder_id FROM accounts;"
                       "UPDATE accounts SET root_folder_id = NULL; END; COMMIT;",
                       &prepareError);
    // The read once the engine has started: the pipe goes, and with it the wait, whether the driver
    // is at it already or not.
    const int release = ::open(QFile::encodeName(pipe).constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    QFile::remove(pipe);
    if (release >= 0)
        ::close(release);
    ASSERT_TRUE(prepared) << prepareError.toStdString();
    ASSERT_TRUE(driver.waitForFinished(120000));
    const ToolResult run = EndedTool(driver);
    // The store gets its root back to be read.
    ASSERT_TRUE(ExecuteOnStore(store,
                               "DROP TRIGGER break_root; UPDATE accounts SET root_folder_id = (SELECT root "
                               "FROM saved_roots WHERE account = accounts.id); DROP TABLE saved_roots;"));
    const DriverOutcome outcome = ParseDriver(run);

    EXPECT_EQ(outcome.run.exitCode, 1) << outcome.run.err.toStdString();
    EXPECT_EQ(outcome.written, 4);
    EXPECT_EQ(outcome.perFolder.value("C\\"), 2);
    const QString placement =
        "C\\: the folder could not be made (the mailbox's root folder could not be opened: "
        "The account has no root folder.); 2 items were written into \"B\" instead";
    EXPECT_TRUE(outcome.run.err.contains(placement)) << outcome.run.err.toStdString();
    ExpectRunAgreesWithItsStore(outcome, out());

    CGWStoreView view;
    ASSERT_TRUE(view.Open(outcome.mailbox + "/")) << view.ErrorText();
    EXPECT_FALSE(view.FolderTree().ChildNames().contains("C"));
    QStringList inB;
    for (const GWViewMessage& message : view.Messages("B"))
        inB << message.subject;
    EXPECT_EQ(inB, QStringList({"B 1", "C 1", "C 2"}));
}

// Folder paths the engine would misread are never filled in silence. A Notes folder whose name
// begins with a backslash goes into the folder of the rest of its name (the engine takes a path that
// begins with one for the mailbox root). A path longer than the folder record holds is not sent (the
// engine would fill the folder of its first levels): its items are named as not migrated with the
// reason, and none of them, nor any of its levels, is in the mailbox.
TEST_F(ItemAndFolderOutcome, AFolderPathTheEngineWouldMisreadIsNeverFilledInSilence) {
    QStringList levels;
    for (int i = 0; i < 55; ++i)
        levels << QString("Level %1 ").arg(i, 2, 10, QLatin1Char('0')) + QString(91, 'x');
    const QString deep = levels.join('\\'); // 55 levels, 5,554 characters
    const QString leading = "\\Vorne";
    BuildNotes(Database({leading, deep, "Plain"}, {Mail(leading, "Leading 1"), Mail(deep, "Deep 1"),
                                                   Mail(deep, "Deep 2"), Mail("Plain", "Plain 1")}));
    const DriverOutcome outcome = Run();

    EXPECT_EQ(outcome.run.exitCode, 1) << outcome.run.err.toStdString();
    EXPECT_EQ(outcome.written, 2);
    EXPECT_EQ(outcome.notMigrated, 2);
    EXPECT_EQ(outcome.documentsNotMigrated, 2);
    const QString reason = QString("%1\\: not migrated, its folder path is too long for the engine: %2 "
                                   "characters where at most 4999 fit (2 entries)")
                               .arg(deep)
                               .arg(deep.size() + 1);
    EXPECT_TRUE(outcome.run.err.contains(reason)) << outcome.run.err.right(300).toStdString();
    EXPECT_TRUE(ReadAll(outcome.logPath).contains("its folder path is too long for the engine"));
    ExpectRunAgreesWithItsStore(outcome, out());

    const QMap<QString, QStringList> folders = SubjectsByFolder(outcome.mailbox);
    EXPECT_EQ(folders.value("Vorne"), QStringList{"Leading 1"});
    EXPECT_EQ(folders.value("Plain"), QStringList{"Plain 1"});
    CGWStoreView view;
    ASSERT_TRUE(view.Open(outcome.mailbox + "/"));
    EXPECT_TRUE(view.Messages("").empty()) << "nothing in the mailbox root";
    EXPECT_EQ(folders.keys().filter(QRegularExpression("^Level")).size(), 0) << "no level of the long path";
}

// Names that would turn the terminal's line or hide in it are printed escaped wherever the programs
// print them: the driver's mailbox line, and the lines of the engine and of the link about a folder
// that could not be made (an empty level in its path) with a direction override, an Arabic letter
// mark and a zero-width space in its name.
TEST_F(ItemAndFolderOutcome, NamesInTheMailboxLineAndTheDiagnosticLinesAreEscaped) {
    const QString folder = QString("Re") + QChar(0x202E) + "weiv" + QChar(0x061C) + "\\\\Sub";
    BuildNotes(Database({folder}, {Mail(folder, "Filed")}));
    const QString mailbox = QString("Box") + QChar(0x202E) + "xoB" + QChar(0x200B);
    QDir().mkpath(out());
    const DriverOutcome outcome = ParseDriver(RunTool(
        "pavrel-migrate", {"--program-folder", GetExeFolder(), "mail/test.nsf", out(), mailbox}, notesDir()));

    EXPECT_EQ(outcome.run.exitCode, 1) << outcome.run.err.toStdString();
    EXPECT_EQ(outcome.mailbox, out() + "/Box\\x202exoB\\x200b") << outcome.run.out.toStdString();
    const QString asked = "Re\\x202eweiv\\x061c\\\\\\Sub\\";
    const QString placed = "Re\\x202eweiv\\x061c\\";
    for (const char* program : {"pavrel.engine", "pavrel.link"})
        EXPECT_TRUE(outcome.run.err.contains(
            QString("%1: folder %2 not made, its items go to %3 - A folder needs a name.")
                .arg(program, asked, placed)))
            << program << "\n"
            << outcome.run.err.toStdString();
    const QString log = ReadAll(outcome.logPath);
    EXPECT_FALSE(log.isEmpty()) << outcome.logPath.toStdString();
    for (const QString& text : {outcome.run.out, outcome.run.err, log})
        for (const QChar hidden : {QChar(0x202E), QChar(0x061C), QChar(0x200B)})
            EXPECT_FALSE(text.contains(hidden)) << text.toStdString();
    EXPECT_EQ(StoredItems(out() + "/" + mailbox + "/"), 1);
}
