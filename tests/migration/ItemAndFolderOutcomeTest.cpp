// What a run says of its items and folders where the source or the store is out of the ordinary,
// through pavrel-migrate and the real engine: contacts whose dates are stored as dates, bodies the
// export filter could not take, and a folder the engine could not open (the mailbox's root folder
// became unreadable part way); each run's account agrees with its store.
#include "AccountChecks.h"
#include "GWStoreView.h"
#include "MigrationRun.h"
#include "TestSupport.h"

#include <QJsonArray>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <sqlite3.h>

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
    QJsonArray documents;
    // Enough in "A" for the store to be prepared before "B" is made.
    for (int i = 0; i < 300; ++i)
        documents.append(Mail("A", QString("A %1").arg(i)));
    documents.append(Mail("B", "B 1"));
    documents.append(Mail("C", "C 1"));
    documents.append(Mail("C", "C 2"));
    BuildNotes(Database({"A", "B", "C"}, documents));

    const QString store = out() + "/Box/gwstore.db";
    std::atomic<bool> stop{false};
    QString prepareError;
    bool prepared = false;
    std::thread preparer([&] {
        // The trigger goes in as soon as the engine has made the store's tables.
        const QString trigger = "CREATE TABLE saved_roots (account INTEGER, root INTEGER);"
                                "CREATE TRIGGER break_root AFTER INSERT ON folders WHEN NEW.name = 'B' BEGIN "
                                "INSERT INTO saved_roots SELECT id, root_folder_id FROM accounts;"
                                "UPDATE accounts SET root_folder_id = NULL; END;";
        while (!stop && !prepared) {
            if (QFileInfo::exists(store))
                prepared = ExecuteOnStore(store, trigger, &prepareError);
            if (!prepared)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    QDir().mkpath(out());
    const ToolResult run = RunTool(
        "pavrel-migrate", {"--program-folder", GetExeFolder(), "mail/test.nsf", out(), "Box"}, notesDir());
    stop = true;
    preparer.join();
    ASSERT_TRUE(prepared) << prepareError.toStdString();
    // The store gets its root back to be read.
    ASSERT_TRUE(ExecuteOnStore(store,
                               "DROP TRIGGER break_root; UPDATE accounts SET root_folder_id = (SELECT root "
                               "FROM saved_roots WHERE account = accounts.id); DROP TABLE saved_roots;"));
    const DriverOutcome outcome = ParseDriver(run);

    EXPECT_EQ(outcome.run.exitCode, 1) << outcome.run.err.toStdString();
    EXPECT_EQ(outcome.written, 303);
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
