// A Notes database migrated end to end through the real engine and read back item by item.
#include "ExchangeFiles.h"
#include "GWMessage.h"
#include "GWStoreView.h"
#include "MigrationRun.h"
#include "OleDate.h"
#include "OsPaths.h"
#include "ProfileKeys.h"
#include "TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QJsonArray>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {
// Qt::ISODate writes whole seconds, and the same text both fills the description and feeds Ole, so
// an expected date is made from exactly the string the tool was given.
QString Stamp(const QDateTime& when) {
    return when.toString(Qt::ISODate);
}

// One database with every kind in system and user folders; `reference` is "now" for relative dates.
QJsonObject Description(const QDateTime& reference) {
    // "recent" fills %1: the inbox mail's dates, the meeting start, the task's due date and the
    // journal dates. "old" fills %2: the project mail and the task start.
    const QString recent = Stamp(reference.addDays(-3));
    const QString old = Stamp(reference.addDays(-60));
    // Inside the raw string, each JSON "\\" decodes to one backslash, so the folder is
    // "Projekte\Kunde Müller" and the subject holds "C:\temp". arg() fills every %1, %2 and %3;
    // %3, an hour after %1, is the meeting's end.
    const QString json = QString(R"json({
      "databases": [{
        "path": "mail/test.nsf", "title": "Test",
        "views": ["($Meetings)", "($ToDo)", "($Journal)", "My Contacts"],
        "folders": ["($Inbox)", "Projekte\\Kunde Müller"],
        "documents": [
          {"created": "%1", "modified": "%1", "in": ["($Inbox)"],
           "items": {"Form": "Memo", "Subject": "Grüße {aus} C:\\temp",
                     "From": {"names": "CN=Ann Lee/O=Acme"},
                     "SendTo": ["bob@example.com", "carl@example.com"], "CopyTo": "dora@example.com",
                     "BlindCopyTo": "eve@example.com", "OriginalModTime": {"datetime": "%1"},
                     "ReturnReceipt": "1",
                     "Body": {"richtext": ["Hallo Welt", [{"text": "fett", "bold": true}, " und normal"]]}},
           "attachments": [{"name": "report.txt", "text": "quarterly report"},
                           {"name": "../../evil.txt", "text": "should stay inside"},
                           {"name": "same.txt", "text": "first same"},
                           {"name": "same.txt", "text": "second same"}]},
          {"created": "%2", "modified": "%2", "in": ["Projekte\\Kunde Müller"],
           "items": {"Form": "Memo", "Subject": "Old plain mail", "From": "carl@example.com",
                     "SendTo": "ann@example.com", "OriginalModTime": {"datetime": "%2"},
                     "Body": ["line one", "line two"]}},
          {"in": ["($Meetings)"],
           "items": {"Form": "Appointment", "Subject": "Board meeting", "Location": "Raum 4",
                     "STARTDATETIME": {"datetime": "%1"}, "EndDateTime": {"datetime": "%3"},
                     "Body": {"richtext": ["Agenda"]}}},
          {"in": ["($ToDo)"],
           "items": {"Form": "Task", "Subject": "Write report", "STARTDATETIME": {"datetime": "%2"},
                     "DueDate": {"datetime": "%1"}, "Body": {"richtext": ["Task body"]}}},
          {"in": ["($Journal)"],
           "items": {"Form": "Journal Entry", "Subject": "Diary", "TimeCreated": {"datetime": "%1"},
                     "DiaryDate": {"datetime": "%1"}, "Body": {"richtext": ["Dear diary"]}}},
          {"in": ["My Contacts"],
           "items": {"Form": "Person", "FullName": "Zoë Contact", "MailAddress": "zoe@example.com",
                     "FirstName": "Zoë", "LastName": "Contact", "MiddleInitial": "Q",
                     "CompanyName": "Example AG", "Comment": {"richtext": ["first", "second"]}}},
          {"in": ["My Contacts"],
           "items": {"Form": "Person", "FullName": "Old Contact", "MailAddress": "old@example.com",
                     "MiddleInitial": "", "LastName": "Contact"}}
        ]}]})json")
                             .arg(recent, old, Stamp(reference.addDays(-3).addSecs(3600)));
    // A syntax error in the text above gives a null document whose object() is empty, so the
    // mistake shows up only later in BuildNotes, not here.
    return QJsonDocument::fromJson(json.toUtf8()).object();
}

// Parses the stamp back and converts it to the OLE day number that date properties are read in.
// The tolerance of 1e-6 day used with it is about 0.09 s, well under the one-second grain of the
// stamps.
double Ole(const QString& stamp) {
    return ToOleDate(QDateTime::fromString(stamp, Qt::ISODate));
}

// Exchange folders of runs left in the temporary folder (the tool runs with this process's).
QStringList RunExchangeFolders() {
    // The pattern matches any "pavrel-*-*" folder, hidden ones included. A folder left by any run
    // in the shared temporary folder makes the emptiness check fail, not only one left by this
    // test.
    return QDir(QDir::tempPath()).entryList({"pavrel-*-*"}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
}
} // namespace

// Each test gets a fresh installation built from Description. All expected dates derive from the
// one `reference` fixed in SetUp.
class MigrationEndToEnd : public MigrationRun {
protected:
    void SetUp() override {
        reference = QDateTime::currentDateTime();
        // Drops the milliseconds so that `reference` equals what its ISO stamp parses back to; the
        // dates derived with addDays then agree with the stamps the tool read.
        reference.setTime(
            QTime(reference.time().hour(), reference.time().minute(), reference.time().second()));
        // BuildNotes asserts, and a fatal failure in SetUp makes gtest skip the test body.
        BuildNotes(Description(reference));
    }
    QDateTime reference;
};

TEST_F(MigrationEndToEnd, EveryItemArrivesAsItWasInNotes) {
    // "--body rtf" asks for RTF bodies; the next test runs with no option and gets plain text.
    // Migrate expects exit code 0 and keys its counts by the Notes folder name with a trailing
    // backslash.
    const auto counts = Migrate("Box", {"--body", "rtf"});
    // The run wrote into an exchange folder of its own, and made no other.
    EXPECT_FALSE(QFileInfo::exists(QDir::tempPath() + QString("/pavrel-%1").arg(::getuid())));
    EXPECT_EQ(counts.value("($Inbox)\\"), 1);
    EXPECT_EQ(counts.value("Projekte\\Kunde Müller\\"), 1);
    EXPECT_EQ(counts.value("($Meetings)\\"), 1);
    // Both Person documents count, the one with an empty middle initial too.
    EXPECT_EQ(counts.value("My Contacts\\"), 2);

    CGWStoreView view;
    ASSERT_TRUE(view.Open(mailboxFolder("Box"))) << view.ErrorText();

    const auto inbox = view.Messages("Inbox");
    ASSERT_EQ(inbox.size(), 1u);
    const GWViewMessage& mail = inbox[0];
    EXPECT_EQ(mail.className, GW_CLASS_MAIL);
    EXPECT_EQ(mail.subject, "Grüße {aus} C:\\temp");
    EXPECT_EQ(mail.bodyFormat, GW_TEXT_RTF);
    EXPECT_TRUE(mail.body.startsWith("{\\rtf1")) << mail.body;
    EXPECT_TRUE(mail.body.contains("Hallo Welt"));
    EXPECT_FALSE(mail.body.contains('\n')) << "the exported lines are joined without line breaks";
    // The canonical name "CN=Ann Lee/O=Acme" arrives as its common name alone.
    EXPECT_EQ(mail.Property(GW_PROPERTY_FROM_TEXT), CGWVariant::FromString("Ann Lee"));
    EXPECT_EQ(mail.Property(GW_PROPERTY_RETURN_RECEIPT), CGWVariant::FromI4(1));
    // The type follows the Notes item: 0 for SendTo, 1 for CopyTo, 2 for BlindCopyTo, kept in that
    // order.
    const QList<QPair<QString, int64_t>> recipients = {
        {"bob@example.com", 0}, {"carl@example.com", 0}, {"dora@example.com", 1}, {"eve@example.com", 2}};
    ASSERT_EQ(mail.recipients.size(), size_t(recipients.size()));
    for (int i = 0; i < recipients.size(); ++i) {
        EXPECT_EQ(mail.recipients[i].address, recipients[i].first);
        EXPECT_EQ(mail.recipients[i].type, recipients[i].second);
    }
    // Every attachment arrives with its bytes, the hostile name and the repeated name included.
    const QList<QPair<QString, QByteArray>> attachments = {{"report.txt", "quarterly report"},
                                                           {"../../evil.txt", "should stay inside"},
                                                           {"same.txt", "first same"},
                                                           {"same.txt", "second same"}};
    ASSERT_EQ(mail.attachments.size(), size_t(attachments.size()));
    for (int i = 0; i < attachments.size(); ++i) {
        EXPECT_EQ(mail.attachments[i].displayName, attachments[i].first);
        EXPECT_EQ(mail.attachments[i].content, attachments[i].second) << attachments[i].first;
    }
    // The name "../../evil.txt" must not have made a file one or two levels above the private
    // temporary folder.
    EXPECT_FALSE(QFile::exists(QDir(GetPrivateTempFolder()).absoluteFilePath("../../evil.txt")));
    EXPECT_FALSE(QFile::exists(QDir(GetPrivateTempFolder()).absoluteFilePath("../evil.txt")));

    const auto project = view.Messages("Projekte\\Kunde Müller");
    ASSERT_EQ(project.size(), 1u);
    EXPECT_EQ(project[0].subject, "Old plain mail");
    EXPECT_EQ(project[0].bodyFormat, GW_TEXT_PLAIN) << "a text-list body has no RTF";
    // The two entries of the text list are joined with ";" and no line break.
    EXPECT_EQ(project[0].body, "line one;line two");

    const auto calendar = view.Messages("Calendar");
    ASSERT_EQ(calendar.size(), 1u);
    EXPECT_EQ(calendar[0].className, GW_CLASS_APPOINTMENT);
    EXPECT_EQ(calendar[0].subject, "Board meeting");
    EXPECT_EQ(calendar[0].Property(GW_PROPERTY_PLACE), CGWVariant::FromString("Raum 4"));
    // The start is STARTDATETIME, three days before `reference`, compared as an OLE day number.
    EXPECT_NEAR(calendar[0].Property(GW_PROPERTY_START_DATE).ToDate(), Ole(Stamp(reference.addDays(-3))),
                1e-6);
    EXPECT_TRUE(calendar[0].body.contains("Agenda"));

    const auto tasks = view.Messages("To Do");
    ASSERT_EQ(tasks.size(), 1u);
    EXPECT_EQ(tasks[0].className, GW_CLASS_TASK);
    // The due date comes from DueDate (three days back), not from the task's start sixty days
    // back.
    EXPECT_NEAR(tasks[0].Property(GW_PROPERTY_DUE_DATE).ToDate(), Ole(Stamp(reference.addDays(-3))), 1e-6);

    const auto notes = view.Messages("Journals");
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].className, GW_CLASS_NOTE);
    EXPECT_EQ(notes[0].subject, "Diary");

    const auto books = view.AddressBooks();
    // The book is looked up by name, so other address books may sit beside it.
    const auto migrated = std::find_if(books.begin(), books.end(), [](const GWViewAddressBook& b) {
        return b.name == "Migrated Address Book";
    });
    ASSERT_NE(migrated, books.end());
    ASSERT_EQ(migrated->entries.size(), 2u);
    // Entries keep the document order of the description.
    EXPECT_EQ(migrated->entries[0].displayName, "Zoë Contact");
    EXPECT_EQ(migrated->entries[0].emailAddress, "zoe@example.com");
    QMap<QString, QString> fields;
    for (const GWViewField& field : migrated->entries[0].fields)
        fields.insert(field.name, field.value.ToString());
    EXPECT_EQ(fields.value("First Name"), "Zoë");
    EXPECT_EQ(fields.value("Last Name"), "Contact");
    EXPECT_EQ(fields.value("Organization"), "Example AG");
    // Only the start is fixed, because the two rich-text paragraphs of the comment may be joined
    // with a separator.
    EXPECT_TRUE(fields.value("Comments").startsWith("first")) << fields.value("Comments");
    EXPECT_EQ(migrated->entries[1].displayName, "Old Contact");

    EXPECT_TRUE(RunExchangeFolders().isEmpty()) << RunExchangeFolders().join(", ").toStdString();
}

TEST_F(MigrationEndToEnd, PlainTextBodiesWhenTextIsChosen) {
    // With no --body option the bodies arrive as plain text.
    Migrate("Box");
    CGWStoreView view;
    ASSERT_TRUE(view.Open(mailboxFolder("Box")));
    const auto inbox = view.Messages("Inbox");
    ASSERT_EQ(inbox.size(), 1u);
    EXPECT_EQ(inbox[0].bodyFormat, GW_TEXT_PLAIN);
    // The paragraphs are joined with CRLF, and the bold run and the plain run merge into one line.
    EXPECT_EQ(inbox[0].body, "Hallo Welt\r\nfett und normal");
}

TEST_F(MigrationEndToEnd, KindsAndDatesDecideWhatArrives) {
    struct Case {
        const char* name;
        QStringList options;
        QMap<QString, int> messagesPerFolder; // folder -> messages
        int contacts;
    };
    // Five days back, so a range from here to today takes in the items dated three days back;
    // oldDay takes in those dated sixty days back.
    const QString recentDay = reference.addDays(-5).date().toString(Qt::ISODate);
    const QString today = reference.date().toString(Qt::ISODate);
    const QString oldDay = reference.addDays(-60).date().toString(Qt::ISODate);
    // With a date range that holds nothing, the two contacts still arrive.
    const Case cases[] = {
        {"mail only",
         {"--kinds", "8"},
         {{"Inbox", 1}, {"Projekte\\Kunde Müller", 1}, {"Calendar", 0}, {"To Do", 0}},
         0},
        {"contacts and journal", {"--kinds", "3"}, {{"Inbox", 0}, {"Journals", 1}}, 2},
        // The last week: the old mail and the task (started 60 days ago) stay behind; contacts are
        // never filtered by date.
        {"period of a week",
         {"--period", "1"},
         {{"Inbox", 1}, {"Projekte\\Kunde Müller", 0}, {"Calendar", 1}, {"To Do", 0}},
         2},
        // Inclusive whole days; two ranges ORed.
        {"two ranges",
         {"--range", oldDay + ":" + oldDay, "--range", recentDay + ":" + today},
         {{"Inbox", 1}, {"Projekte\\Kunde Müller", 1}, {"Calendar", 1}, {"To Do", 1}},
         2},
        {"a range that holds nothing",
         {"--range", "2001-01-01:2001-01-02"},
         {{"Inbox", 0}, {"Projekte\\Kunde Müller", 0}, {"Calendar", 0}, {"To Do", 0}, {"Journals", 0}},
         2},
    };
    int run = 0;
    for (const Case& c : cases) {
        // Each case writes into its own mailbox, Box0 to Box4, so no case sees the items of the
        // one before.
        const QString mailbox = QString("Box%1").arg(run++);
        Migrate(mailbox, c.options);
        CGWStoreView view;
        ASSERT_TRUE(view.Open(mailboxFolder(mailbox))) << c.name;
        for (auto it = c.messagesPerFolder.begin(); it != c.messagesPerFolder.end(); ++it)
            EXPECT_EQ(view.Messages(it.key()).size(), size_t(it.value())) << c.name << ": " << it.key();
        // Stays 0 when no "Migrated Address Book" exists, which is what the "mail only" case
        // expects.
        int contacts = 0;
        for (const GWViewAddressBook& book : view.AddressBooks())
            if (book.name == "Migrated Address Book")
                contacts = int(book.entries.size());
        EXPECT_EQ(contacts, c.contacts) << c.name;
    }
}

TEST_F(MigrationEndToEnd, FolderMappingDecidesWhere) {
    // The user folder file holds a count line, then a header followed by a Notes folder and its
    // target folder. Lines end in CRLF, and the file is written in the local 8-bit encoding.
    QFile userFolders(GetExeFolder() + USER_FOLDER_FILE_NAME);
    ASSERT_TRUE(userFolders.open(QIODevice::WriteOnly));
    userFolders.write(
        QString("User Folder Count :\r\n1\r\nUser Folder :\r\nProjekte\\Kunde Müller\r\nKunden\\Müller\r\n")
            .toLocal8Bit());
    userFolders.close();

    // Switched off: the user pairs are not used.
    Migrate("Off");
    CGWStoreView off;
    ASSERT_TRUE(off.Open(mailboxFolder("Off")));
    EXPECT_EQ(off.Messages("Projekte\\Kunde Müller").size(), 1u);
    EXPECT_EQ(off.Messages("Inbox").size(), 1u);

    auto profile = OpenProfile();
    // Switching mapping on makes the user pairs apply. The fixed-folder entry sends the inbox to
    // "Eingang".
    profile->setValue(PROFILE_SECTION_MAPPING_SWITCH + "/" + PROFILE_KEY_MAPPING_CHECK, 1);
    profile->setValue(PROFILE_SECTION_FIXED_FOLDERS + "/" + PROFILE_KEY_MAILBOX, "Eingang");
    profile->sync();
    Migrate("On");
    CGWStoreView on;
    ASSERT_TRUE(on.Open(mailboxFolder("On")));
    EXPECT_EQ(on.Messages("Kunden\\Müller").size(), 1u);
    EXPECT_EQ(on.Messages("Projekte\\Kunde Müller").size(), 0u);
    EXPECT_EQ(on.Messages("Eingang").size(), 1u);
    EXPECT_EQ(on.Messages("Inbox").size(), 0u);
    // Clearing the profile and removing the file keep this mapping away from later runs that read
    // them.
    profile->clear();
    QFile::remove(userFolders.fileName());
}
