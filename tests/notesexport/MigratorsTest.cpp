// The item migrators, seen from an engine window inside the test process: every record's bytes and
// the exchange files as they lay in the folder when the record arrived.
#include "ContactText.h"
#include "ExchangeFileWriter.h"
#include "ExchangeFiles.h"
#include "ExportFixture.h"
#include "LocalZone.h"
#include "NotesDates.h"
#include "OleDate.h"
#include "OsClock.h"

namespace {
using Migrator = bool (CLotusNotesReader::*)(LNDocument, int, QString, QString);

// Converts a wall-clock time in the process's local zone into the OLE day number the records hold,
// so the expectations use the same zone as the migrators; for example, Ole(2024, 3, 5) is the
// local midnight of 5 March 2024.
double Ole(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    return ToOleDate(QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::LocalTime));
}

// Builds the three CRLF-ended lines that one attachment adds to the list file: its full path in
// the exchange folder, its bare name, and an empty type. The result is UTF-8 because the list file
// is compared byte for byte.
QByteArray ListEntry(const QString& fileName) {
    return (ATTACHMENT_TAG_PATH + ExchangeFolder() + fileName + "\r\n" + ATTACHMENT_TAG_NAME + fileName +
            "\r\n" + ATTACHMENT_TAG_TYPE + "\r\n")
        .toUtf8();
}

} // namespace

// Every test attaches a capturing engine to one link that the reader sends through. Each record
// the reader delivers lands in m_engine.items, with copies of the exchange files as they were at
// that moment.
class MigratorsTest : public ExportTest {
protected:
    // The base setup runs first, so the fixture's database and reader exist before the link is
    // attached and handed to the reader.
    void SetUp() override {
        ExportTest::SetUp();
        ASSERT_TRUE(m_engine.Attach(&m_link));
        m_reader.SetEngineLink(&m_link);
    }
    // Detaches in the reverse order of SetUp, before the base teardown removes what the engine was
    // reading from.
    void TearDown() override {
        m_engine.Detach();
        ExportTest::TearDown();
    }

    // Calls one migrator through its member pointer inside Migrate and returns the migrator's
    // boolean. The defaults give a non-RTF item with empty RTF and plain bodies, which most tests
    // want.
    bool Run(Migrator migrator, LNDocument doc, int isRtf = 0, const QString& rtf = QString(),
             const QString& plain = QString()) {
        bool result = false;
        // The lambda writes result by reference because Migrate only runs it and returns nothing
        // of its own.
        Migrate([&] { result = (m_reader.*migrator)(doc, isRtf, rtf, plain); });
        return result;
    }

    // Declared before m_engine, so by the language's reverse destruction order the link outlives
    // the engine attached to it.
    CEngineLink m_link;
    CaptureEngine m_engine;
};

// For mail, the isRtf flag and not the body lengths picks the body file. Every optional item is
// copied into the record, attachments are detached, and the list file is written.
TEST_F(MigratorsTest, MailRecordCarriesEveryFieldAndItsBodyFileByTheRtfFlag) {
    LNDocument mail = NewDocument(m_db);
    SetText(mail, "Subject", {"Quarterly figures"});
    SetText(mail, "From", {"CN=Ann Lee/OU=Sales/O=Acme"}, LNITEMFLAGS_NAMES);
    SetText(mail, "SendTo", {"bob@example.com", "carl@example.com"}, LNITEMFLAGS_NAMES);
    SetText(mail, "CopyTo", {"Dora <dora@example.com>"}, LNITEMFLAGS_NAMES);
    SetText(mail, "BlindCopyTo", {"eve@example.com"}, LNITEMFLAGS_NAMES);
    SetText(mail, "DeliveryPriority", {"H"});
    SetText(mail, "Importance", {"1"});
    SetText(mail, "ReturnReceipt", {"1"});
    // There are two reply dates, but only the first one reaches the record, and only its date.
    SetDates(mail, "ReplyDate", {Date(2024, 3, 5, 10, 30), Date(2025, 1, 1)});
    SetDates(mail, "OriginalModTime", {Date(2024, 2, 1, 17, 45, 12)});
    // Created and LastModified are set on the note itself rather than as items, and the record
    // keeps their seconds.
    mail.SetCreated(Date(2024, 1, 31, 8, 15, 30));
    mail.SetLastModified(Date(2024, 2, 2, 9, 0, 1));
    mail.CreateAttachment("figures.xls", "XLS");
    mail.Save();

    struct Case {
        int isRtf;
        QString rtf, plain;
        QString file;
        bool rtfPath;
    };
    // Flag 1 with RTF text gives the RTF file. Flag 0 gives the text file even though the RTF is
    // longer. Flag 1 with empty RTF still writes an RTF file, and it holds no characters.
    const Case cases[] = {
        {1, "{\\rtf1 figures}", "figures", BODY_TEXT_FILE_NAME_RTF, true},
        {0, "{\\rtf1 figures, longer}", "figures", BODY_TEXT_FILE_NAME_TXT, false}, // not exported as RTF
        {1, "", "figures", BODY_TEXT_FILE_NAME_RTF, true},
    };
    for (const Case& c : cases) {
        // Each case starts from an empty exchange folder and an empty engine log, so the checks
        // see only this run.
        ClearExchangeFolder();
        m_engine.items.clear();
        ASSERT_TRUE(Run(&CLotusNotesReader::MigrateMailMessage, mail, c.isRtf, c.rtf, c.plain));
        ASSERT_EQ(m_engine.items.size(), 1u);
        const CapturedItem& item = m_engine.items[0];
        EXPECT_EQ(item.type, quint64(ENGINE_RECORD_MAIL));
        // The byte count is checked before As<>, so the cast never reads past the captured bytes.
        ASSERT_EQ(item.bytes.size(), qsizetype(ENGINE_RECORD_MAIL_SIZE));
        const auto record = item.As<CEngineMailRecord>();
        EXPECT_EQ(record->Header.Size, int32_t(ENGINE_RECORD_MAIL_SIZE));
        EXPECT_EQ(record->Header.Format, int16_t(ENGINE_RECORD_FORMAT));
        // BodyPath stays empty in every case. Exactly one of RtfBodyPath and TextBodyPath names
        // the file that was written, and the other stays empty.
        EXPECT_TRUE(record->BodyPath.IsEmpty());
        const QString path = ExchangeFolder() + c.file;
        EXPECT_EQ(record->RtfBodyPath.Get(), c.rtfPath ? path : QString());
        EXPECT_EQ(record->TextBodyPath.Get(), c.rtfPath ? QString() : path);
        // Body files are written as UTF-16, so the expected bytes are the chosen text in that
        // encoding.
        EXPECT_EQ(item.File(c.file), Utf16Bytes(c.rtfPath ? c.rtf : c.plain));
        EXPECT_EQ(item.File(ATTACHMENT_LIST_FILE), ListEntry("figures.xls"));
        EXPECT_EQ(item.File("figures.xls"), "XLS");

        // Multi-valued recipient items are joined with ";". For these plain addresses, each list
        // and its Names twin carry the same text.
        EXPECT_EQ(record->SendTo.Get(), "bob@example.com;carl@example.com");
        EXPECT_EQ(record->SendToNames.Get(), "bob@example.com;carl@example.com");
        EXPECT_EQ(record->CopyTo.Get(), "Dora <dora@example.com>");
        EXPECT_EQ(record->CopyToNames.Get(), "Dora <dora@example.com>");
        EXPECT_EQ(record->BlindCopyTo.Get(), "eve@example.com");
        EXPECT_EQ(record->BlindCopyToNames.Get(), "eve@example.com");
        EXPECT_EQ(record->Subject.Get(), "Quarterly figures");
        // From is a names item, so it is parsed: "CN=" is dropped from the first part and "O="
        // from the last. The name keeps "Ann Lee/OU=Sales" and the address becomes "Ann
        // Lee/OU=Sales/Acme".
        EXPECT_EQ(record->FromName.Get(), "Ann Lee/OU=Sales");
        EXPECT_EQ(record->FromAddress.Get(), "Ann Lee/OU=Sales/Acme");
        EXPECT_EQ(record->Reserved, 0);
        EXPECT_EQ(record->Created, Ole(2024, 1, 31, 8, 15, 30));
        EXPECT_EQ(record->LastModified, Ole(2024, 2, 2, 9, 0, 1));
        EXPECT_EQ(record->ReplyBy, Ole(2024, 3, 5)) << "the first value, its date only";
        // OriginalModTime held 17:45:12, but the record gets only its date's midnight, unlike
        // Created and LastModified.
        EXPECT_EQ(record->OriginalModified, Ole(2024, 2, 1));
        EXPECT_EQ(record->DeliveryPriority.Get(), "H");
        EXPECT_EQ(record->Importance.Get(), "1");
        EXPECT_EQ(record->ReturnReceipt.Get(), "1");
    }

    // A mail without any of the optional items: empty texts and no dates beyond its own two.
    LNDocument bare = NewSaved();
    // Only the engine log is reset here. The attachment-list check below reads the files captured
    // with this record.
    m_engine.items.clear();
    ASSERT_TRUE(Run(&CLotusNotesReader::MigrateMailMessage, bare));
    ASSERT_EQ(m_engine.items.size(), 1u);
    const auto record = m_engine.items[0].As<CEngineMailRecord>();
    EXPECT_TRUE(record->Subject.IsEmpty() && record->SendTo.IsEmpty() && record->FromName.IsEmpty());
    EXPECT_EQ(record->ReplyBy, 0.0);
    EXPECT_EQ(record->OriginalModified, 0.0);
    // Created comes from the note itself, which every saved document has. So it is non-zero even
    // when every optional item is missing.
    EXPECT_NE(record->Created, 0.0);
    EXPECT_FALSE(m_engine.items[0].HasFile(ATTACHMENT_LIST_FILE)) << "no attachment, no list";
}

// Three kinds of item go into one engine log, which keeps their order: appointment at index 0,
// task at 1, note at 2.
TEST_F(MigratorsTest, CalendarTaskAndJournalRecords) {
    LNDocument calendar = NewDocument(m_db);
    SetText(calendar, "Subject", {"Board meeting"});
    SetText(calendar, "From", {"CN=Ann Lee/O=Acme"}, LNITEMFLAGS_NAMES);
    SetText(calendar, "SendTo", {"bob@example.com", "carl@example.com"}, LNITEMFLAGS_NAMES);
    // The tab in the location comes out as a space in the record ("Room 4").
    SetText(calendar, "Location", {"Room\t4"});
    SetText(calendar, "ReturnReceipt", {"1"});
    SetText(calendar, "OrgConfidential", {"1"});
    SetDates(calendar, "STARTDATETIME", {Date(2024, 7, 1, 9, 0, 0)});
    calendar.Save();
    ASSERT_TRUE(Run(&CLotusNotesReader::MigrateCalendarEntry, calendar));

    LNDocument task = NewDocument(m_db);
    SetText(task, "Subject", {"Write report"});
    // Here From is a plain text item, not a names item. FromName keeps the whole text and
    // FromAddress keeps the angle-bracket part.
    SetText(task, "From", {"Ann Lee <ann@example.com>"});
    SetText(task, "SendTo", {"bob@example.com"});
    SetDates(task, "STARTDATETIME", {Date(2024, 7, 2, 8, 0, 0)});
    SetDates(task, "DueDate", {Date(2024, 7, 9, 17, 30, 0)});
    task.Save();
    ASSERT_TRUE(Run(&CLotusNotesReader::MigrateTask, task));

    LNDocument journal = NewDocument(m_db);
    SetText(journal, "Subject", {"Diary"});
    SetText(journal, "From", {"CN=Ann Lee/O=Acme"}, LNITEMFLAGS_NAMES);
    SetDates(journal, "TimeCreated", {Date(2024, 7, 3, 6, 15, 0)});
    SetDates(journal, "DiaryDate", {Date(2024, 7, 4, 0, 0, 0)});
    SetText(journal, "Categories", {"Work", "Travel"});
    journal.SetLastModified(Date(2024, 7, 5, 21, 10, 59));
    journal.Save();
    ASSERT_TRUE(Run(&CLotusNotesReader::MigrateJournalEntry, journal));

    ASSERT_EQ(m_engine.items.size(), 3u);
    EXPECT_EQ(m_engine.items[0].type, quint64(ENGINE_RECORD_APPOINTMENT));
    ASSERT_EQ(m_engine.items[0].bytes.size(), qsizetype(ENGINE_RECORD_APPOINTMENT_SIZE));
    const auto appointment = m_engine.items[0].As<CEngineAppointmentRecord>();
    EXPECT_EQ(appointment->Header.Size, int32_t(ENGINE_RECORD_APPOINTMENT_SIZE));
    EXPECT_EQ(appointment->Subject.Get(), "Board meeting");
    // Only "O=Acme" follows the CN part, so FromName is just "Ann Lee" while the address keeps
    // "/Acme".
    EXPECT_EQ(appointment->FromName.Get(), "Ann Lee");
    EXPECT_EQ(appointment->FromAddress.Get(), "Ann Lee/Acme");
    EXPECT_EQ(appointment->SendTo.Get(), "bob@example.com;carl@example.com");
    EXPECT_EQ(appointment->Location.Get(), "Room 4");
    EXPECT_EQ(appointment->Start, Ole(2024, 7, 1, 9));
    // Without an EndDateTime item the end is 0.0, the record's value for no date.
    EXPECT_EQ(appointment->End, 0.0) << "no EndDateTime";
    EXPECT_EQ(appointment->ReturnReceipt.Get(), "1");
    EXPECT_EQ(appointment->OrgConfidential.Get(), "1");

    EXPECT_EQ(m_engine.items[1].type, quint64(ENGINE_RECORD_TASK));
    ASSERT_EQ(m_engine.items[1].bytes.size(), qsizetype(ENGINE_RECORD_TASK_SIZE));
    const auto taskRecord = m_engine.items[1].As<CEngineTaskRecord>();
    EXPECT_EQ(taskRecord->Subject.Get(), "Write report");
    EXPECT_EQ(taskRecord->FromName.Get(), "Ann Lee <ann@example.com>");
    EXPECT_EQ(taskRecord->FromAddress.Get(), "<ann@example.com>");
    EXPECT_EQ(taskRecord->SendTo.Get(), "bob@example.com");
    EXPECT_EQ(taskRecord->Start, Ole(2024, 7, 2, 8));
    EXPECT_EQ(taskRecord->Due, Ole(2024, 7, 9, 17, 30));

    EXPECT_EQ(m_engine.items[2].type, quint64(ENGINE_RECORD_NOTE));
    ASSERT_EQ(m_engine.items[2].bytes.size(), qsizetype(ENGINE_RECORD_NOTE_SIZE));
    const auto note = m_engine.items[2].As<CEngineNoteRecord>();
    EXPECT_EQ(note->Subject.Get(), "Diary");
    EXPECT_EQ(note->FromName.Get(), "Ann Lee");
    EXPECT_EQ(note->Created, Ole(2024, 7, 3, 6, 15));
    EXPECT_EQ(note->DiaryDate, Ole(2024, 7, 4));
    EXPECT_EQ(note->LastModified, Ole(2024, 7, 5, 21, 10, 59));
    // The two category values are joined with ";", as the recipient lists are.
    EXPECT_EQ(note->Categories.Get(), "Work;Travel");

    // The three well-formed documents produce no named missing parts. If any appear, the joined
    // list is printed.
    EXPECT_TRUE(m_reader.m_item.missingParts.isEmpty()) << m_reader.m_item.missingParts.join("\n");

    // A journal entry none of whose values can be read still goes, every value named with what went
    // in its place.
    LNDocument closed = NewSaved({{"Subject", {"gone"}}});
    // Closing the note makes every read fail with LNERR_NOTE_NOT_OPEN. The journal migrator then
    // substitutes each value and still sends the record.
    closed.Close();
    // A fresh reckoning makes the list below hold only this item's entries.
    m_reader.m_item = ItemReckoning();
    ASSERT_TRUE(Run(&CLotusNotesReader::MigrateJournalEntry, closed));
    EXPECT_EQ(m_engine.items.size(), 4u);
    const QString notOpen = NotesErrorMessage(LNERR_NOTE_NOT_OPEN);
    // The expected list also fixes the order in which the journal migrator reads its values:
    // subject, from, two dates, last modification, categories, then attachments. Texts go empty,
    // dates go without a date, and the attachments entry names no substitute.
    EXPECT_EQ(
        m_reader.m_item.missingParts,
        QStringList({"its item \"Subject\" could not be read: " + notOpen + "; sent empty",
                     "its item \"From\" could not be read: " + notOpen + "; sent empty",
                     "its item \"TimeCreated\" could not be read: " + notOpen + "; sent without a date",
                     "its item \"DiaryDate\" could not be read: " + notOpen + "; sent without a date",
                     "its last modification time could not be read: " + notOpen + "; sent without a date",
                     "its item \"Categories\" could not be read: " + notOpen + "; sent empty",
                     "its attachments could not be read: " + notOpen}));
}

// For tasks, appointments and journal entries, the longer body picks the file. For example, 120
// RTF characters against 80 plain gives the RTF file. A tie, or two empty bodies, gives the text
// file.
TEST_F(MigratorsTest, BodyFilesOfTheOtherKindsGoByLength) {
    LNDocument task = NewSaved({{"Subject", {"t"}}});
    struct Case {
        QString rtf, plain;
        QString file;
        bool rtfPath;
    };
    const Case cases[] = {
        {QString(120, 'r'), QString(80, 'p'), BODY_TEXT_FILE_RTF, true},
        {QString(80, 'r'), QString(80, 'p'), BODY_TEXT_FILE_TXT, false},
        {"", "", BODY_TEXT_FILE_TXT, false},
        {"", "abc", BODY_TEXT_FILE_TXT, false},
    };
    // The same saved document serves all three migrators; only the body texts passed in change
    // between cases.
    for (Migrator migrator : {&CLotusNotesReader::MigrateTask, &CLotusNotesReader::MigrateCalendarEntry,
                              &CLotusNotesReader::MigrateJournalEntry}) {
        for (const Case& c : cases) {
            ClearExchangeFolder();
            m_engine.items.clear();
            // The RTF flag does not matter for these kinds.
            ASSERT_TRUE(Run(migrator, task, 1, c.rtf, c.plain));
            ASSERT_EQ(m_engine.items.size(), 1u);
            const CapturedItem& item = m_engine.items[0];
            const auto record = item.As<CEngineTaskRecord>(); // the three paths lead every record
            const QString path = ExchangeFolder() + c.file;
            EXPECT_EQ(record->RtfBodyPath.Get(), c.rtfPath ? path : QString()) << c.file;
            EXPECT_EQ(record->TextBodyPath.Get(), c.rtfPath ? QString() : path) << c.file;
            EXPECT_TRUE(item.HasFile(c.file));
            EXPECT_EQ(item.File(c.file), Utf16Bytes(c.rtfPath ? c.rtf : c.plain));
            // Even with two empty bodies a text body file is written, and it is the only file,
            // since the document has no attachments.
            EXPECT_EQ(item.files.size(), 1u) << "the body file alone: no attachment, no list";
        }
    }
}

// A contact's body file holds the contact text formatted from the document, followed by the longer
// of the two bodies. Its record also carries the name and mail address.
TEST_F(MigratorsTest, ContactTextGoesInFrontOfTheLongerBody) {
    LNDocument doc = NewDocument(m_db);
    SetText(doc, "FullName", {"Ann Example"});
    SetText(doc, "MailAddress", {"ann@example.com"});
    SetText(doc, "JobTitle", {"Clerk"});
    SetText(doc, "MiddleInitial", {"Q"});
    SetRichText(doc, "Comment", "first line\nsecond line");
    doc.CreateAttachment("photo.jpg", "JPEG");
    doc.Save();
    // The expected contact text comes from the reader's own ReadContact and FormatContactText. So
    // the test checks where the text is placed, not its wording; only its start is pinned below.
    const QString contactText = FormatContactText(m_reader.ReadContact(doc));
    ASSERT_TRUE(contactText.startsWith("From : \r\nFull Name : "));

    struct Case {
        QString rtf, plain;
        QString file;
        bool rtfPath;
    };
    // Flag 0 is passed, yet the longer body still wins. 21 RTF characters against 4 gives the RTF
    // file, and 7 against 27 gives the text file. Two empty bodies give a text file holding the
    // contact text alone.
    const Case cases[] = {
        {"{\\rtf1 a longer body}", "body", BODY_TEXT_FILE_RTF, true},
        {"{\\rtf1}", "a plain body that is longer", BODY_TEXT_FILE_TXT, false},
        {"", "", BODY_TEXT_FILE_TXT, false},
    };
    for (const Case& c : cases) {
        ClearExchangeFolder();
        m_engine.items.clear();
        ASSERT_TRUE(Run(&CLotusNotesReader::MigrateContact, doc, 0, c.rtf, c.plain));
        ASSERT_EQ(m_engine.items.size(), 1u);
        const CapturedItem& item = m_engine.items[0];
        EXPECT_EQ(item.type, quint64(ENGINE_RECORD_CONTACT));
        ASSERT_EQ(item.bytes.size(), qsizetype(ENGINE_RECORD_CONTACT_SIZE));
        const auto record = item.As<CEngineContactRecord>();
        EXPECT_EQ(record->Header.Size, int32_t(ENGINE_RECORD_CONTACT_SIZE));
        EXPECT_EQ(record->FullName.Get(), "Ann Example");
        EXPECT_EQ(record->MailAddress.Get(), "ann@example.com");
        const QString path = ExchangeFolder() + c.file;
        EXPECT_EQ(record->RtfBodyPath.Get(), c.rtfPath ? path : QString());
        EXPECT_EQ(record->TextBodyPath.Get(), c.rtfPath ? QString() : path);
        // The contact text comes directly before the chosen body, with nothing added between them.
        EXPECT_EQ(item.File(c.file), Utf16Bytes(contactText + (c.rtfPath ? c.rtf : c.plain)));
        // A contact's attachments are listed like any item's.
        EXPECT_EQ(item.File(ATTACHMENT_LIST_FILE), ListEntry("photo.jpg"));
    }

    // Without its body file the contact arrives with its name and mail address alone: the account
    // says how many fields of its text it lost (job title, middle initial, mail address and the
    // placeholder line, full name, attachments, comment).
    ClearExchangeFolder();
    // A directory at the text body file's path makes creating that file fail, while the rest of
    // the exchange folder stays writable.
    const QString blocker = ExchangeFolder() + BODY_TEXT_FILE_TXT;
    ASSERT_TRUE(QDir().mkpath(blocker));
    // The defaults pass two empty bodies, so the text file is the one chosen, and it is blocked.
    m_reader.m_item = ItemReckoning();
    ASSERT_TRUE(Run(&CLotusNotesReader::MigrateContact, doc));
    // The blocker is removed before the checks, so it cannot affect the tests that follow.
    QDir(blocker).removeRecursively();
    EXPECT_TRUE(m_engine.items.back().As<CEngineContactRecord>()->TextBodyPath.IsEmpty());
    // The single entry names the path and the loss of the contact text. The system's reason
    // between them varies, so only the start and end are matched.
    ASSERT_EQ(m_reader.m_item.missingParts.size(), 1);
    EXPECT_TRUE(
        m_reader.m_item.missingParts[0].startsWith("its body file " + blocker + " could not be created: "));
    EXPECT_TRUE(m_reader.m_item.missingParts[0].endsWith(
        "; with it the 7 fields of its contact text did not arrive, only its name and mail address"))
        << m_reader.m_item.missingParts[0].toStdString();
}

// Every document is migrated under four filter settings. An item that passes yields one record. An
// item left out yields none, still returns true, and leaves no exchange file behind.
TEST_F(MigratorsTest, TheDateFilterLeavesItemsOutWithoutTouchingTheExchangeFolder) {
    struct Item {
        const char* name;
        Migrator migrator;
        std::vector<std::pair<QString, LNDatetime>> dates;
        bool inRanges; // with the ranges of March 2024
        bool inPeriod; // within one week before the folder start
    };
    // The period filter counts back from the folder start time, which is set to this moment below.
    // So the period items are dated relative to today.
    const QDateTime now = QDateTime::currentDateTime();
    const QDate today = now.date();
    // Gives one second past local midnight, the given number of days back. With the one-week
    // period, 2 and 6 days ago pass and 9 days ago does not.
    auto daysAgo = [&](int days) {
        const QDate d = today.addDays(-days);
        return Date(d.year(), d.month(), d.day(), 0, 0, 1);
    };
    // Mails are judged by OriginalModTime, tasks and appointments by STARTDATETIME, and journal
    // entries by TimeCreated, not DiaryDate. A task with only a DueDate fails both filters, while
    // the undated mail and the contact pass all four.
    const std::vector<Item> items = {
        {"mail at the start of the first day",
         &CLotusNotesReader::MigrateMailMessage,
         {{"OriginalModTime", Date(2024, 3, 1, 0, 0, 1)}},
         true,
         false},
        {"mail after the ranges",
         &CLotusNotesReader::MigrateMailMessage,
         {{"OriginalModTime", Date(2024, 4, 1)}},
         false,
         false},
        {"mail without its date", &CLotusNotesReader::MigrateMailMessage, {}, true, true},
        {"mail of two days ago",
         &CLotusNotesReader::MigrateMailMessage,
         {{"OriginalModTime", daysAgo(2)}},
         false,
         true},
        {"task at the end of the last day",
         &CLotusNotesReader::MigrateTask,
         {{"STARTDATETIME", Date(2024, 3, 31, 23, 59, 59)}},
         true,
         false},
        {"task without start",
         &CLotusNotesReader::MigrateTask,
         {{"DueDate", Date(2024, 3, 10)}},
         false,
         false},
        {"task of six days ago",
         &CLotusNotesReader::MigrateTask,
         {{"STARTDATETIME", daysAgo(6)}},
         false,
         true},
        {"calendar entry before the ranges",
         &CLotusNotesReader::MigrateCalendarEntry,
         {{"STARTDATETIME", Date(2024, 2, 29, 23, 0, 0)}},
         false,
         false},
        {"calendar entry of nine days ago",
         &CLotusNotesReader::MigrateCalendarEntry,
         {{"STARTDATETIME", daysAgo(9)}},
         false,
         false},
        {"journal created in the ranges",
         &CLotusNotesReader::MigrateJournalEntry,
         {{"TimeCreated", Date(2024, 3, 15, 12, 0, 0)}, {"DiaryDate", Date(2024, 5, 1, 12, 0, 0)}},
         true,
         false},
        {"journal created after them",
         &CLotusNotesReader::MigrateJournalEntry,
         {{"TimeCreated", Date(2024, 5, 1, 12, 0, 0)}, {"DiaryDate", Date(2024, 3, 15, 12, 0, 0)}},
         false,
         false},
        {"contact", &CLotusNotesReader::MigrateContact, {}, true, true},
    };
    std::vector<LNDocument> docs;
    for (const Item& item : items) {
        LNDocument doc = NewDocument(m_db);
        SetText(doc, "Subject", {item.name});
        for (const auto& date : item.dates)
            SetDates(doc, date.first, {date.second});
        // Every document carries an attachment, so a left-out item that detached it would leave a
        // file for the check below to find.
        doc.CreateAttachment("attached.bin", "bytes");
        doc.Save();
        docs.push_back(doc);
    }

    // The ranges run from 1 to 20 March and from 25 to 31 March. 1 March 00:00:01 and 31 March
    // 23:59:59 fall inside even though the pickers hold 15:00 and 09:00. 29 February 23:00 and 1
    // April fall outside.
    DateFilterSettings ranges;
    ranges.mode = DATE_FILTER_RANGES;
    // The pickers keep a time of day; the ranges still cover their first and last days whole.
    ranges.ranges = {{QDateTime(QDate(2024, 3, 1), QTime(15, 0), Qt::LocalTime),
                      QDateTime(QDate(2024, 3, 20), QTime(8, 0), Qt::LocalTime)},
                     {QDateTime(QDate(2024, 3, 25), QTime(9, 0), Qt::LocalTime),
                      QDateTime(QDate(2024, 3, 31), QTime(9, 0), Qt::LocalTime)}};
    DateFilterSettings period;
    period.mode = DATE_FILTER_PERIOD;
    // Index 1 is the one-week period named in the inPeriod comment.
    period.periodIndex = 1;
    DateFilterSettings none;
    none.mode = DATE_FILTER_NONE;
    none.periodIndex = 1; // not looked at

    struct Filter {
        const char* name;
        const DateFilterSettings* settings;
        bool Item::*passes; // null: every item passes
    };
    // Ranges and period apply each item's own expectation. DATE_FILTER_NONE and a null filter
    // pointer both let every item through.
    const Filter filters[] = {{"ranges", &ranges, &Item::inRanges},
                              {"period", &period, &Item::inPeriod},
                              {"none", &none, nullptr},
                              {"no filter at all", nullptr, nullptr}};
    for (const Filter& filter : filters) {
        // The reader keeps a pointer to the settings, so it is reset to null after the loop;
        // otherwise later tests would run filtered.
        m_reader.m_pDateFilter = filter.settings;
        m_reader.m_folderStartTime = now;
        for (size_t i = 0; i < items.size(); ++i) {
            const Item& item = items[i];
            // A null member pointer means the item passes. Otherwise the item's flag for this
            // filter is read through the pointer.
            const bool passes = !filter.passes || item.*filter.passes;
            ClearExchangeFolder();
            m_engine.items.clear();
            // The call returns true whether or not the item passes, so leaving an item out counts
            // as success to the caller.
            EXPECT_TRUE(Run(item.migrator, docs[i], 0, "", "body")) << filter.name << ": " << item.name;
            EXPECT_EQ(m_engine.items.size(), passes ? 1u : 0u) << filter.name << ": " << item.name;
            if (passes)
                continue;
            // Only items that were left out are checked for an empty exchange folder.
            EXPECT_TRUE(ExchangeFiles().empty()) << filter.name << ": " << item.name << " left files behind";
        }
    }
    m_reader.m_pDateFilter = nullptr;

    // The mail without its date is sent with none.
    m_engine.items.clear();
    // The ranges filter is set again so the record of the undated mail, which passes it, can be
    // read.
    m_reader.m_pDateFilter = &ranges;
    ASSERT_TRUE(Run(&CLotusNotesReader::MigrateMailMessage, docs[2]));
    m_reader.m_pDateFilter = nullptr;
    ASSERT_EQ(m_engine.items.size(), 1u);
    // The record holds 0.0: no date is made up for the sake of filtering.
    EXPECT_EQ(m_engine.items[0].As<CEngineMailRecord>()->OriginalModified, 0.0);
}

// An engine answer of 0 still returns true, and the outcome says NOT_MIGRATED with the refusal as
// the reason. Only with no engine link does a migrator return false.
TEST_F(MigratorsTest, ARefusedRecordIsNotMigratedAndOnlyOneNotDeliveredGivesFalse) {
    LNDocument doc = NewSaved({{"Subject", {"undelivered"}}});
    const Migrator migrators[] = {&CLotusNotesReader::MigrateMailMessage,
                                  &CLotusNotesReader::MigrateCalendarEntry, &CLotusNotesReader::MigrateTask,
                                  &CLotusNotesReader::MigrateContact,
                                  &CLotusNotesReader::MigrateJournalEntry};
    m_engine.answer = 0; // the engine could not write it: delivered, and answered
    for (Migrator migrator : migrators) {
        EXPECT_TRUE(Run(migrator, doc));
        EXPECT_EQ(m_reader.m_item.outcome, ITEM_OUTCOME_NOT_MIGRATED);
        EXPECT_EQ(m_reader.m_item.reason, REASON_ENGINE_REFUSED);
    }
    EXPECT_EQ(m_engine.items.size(), 5u);
    // With answer 1, all five records are delivered again, bringing the log to ten.
    m_engine.answer = 1;
    for (Migrator migrator : migrators)
        EXPECT_TRUE(Run(migrator, doc));
    // Without a link nothing reaches the engine: each migrator returns false and the log stays at
    // ten.
    m_reader.SetEngineLink(nullptr);
    for (Migrator migrator : migrators)
        EXPECT_FALSE(Run(migrator, doc));
    EXPECT_EQ(m_engine.items.size(), 10u);
}

// With m_bCancel set, each of the five migrators returns true and sends no record for a document
// with two attachments.
TEST_F(MigratorsTest, AStopWhileAttachmentsAreDetachedSendsNothing) {
    LNDocument doc = NewSaved({{"Subject", {"stopped"}}});
    doc.CreateAttachment("a.txt", "alpha");
    doc.CreateAttachment("b.txt", "beta");
    doc.Save();
    const Migrator migrators[] = {&CLotusNotesReader::MigrateMailMessage,
                                  &CLotusNotesReader::MigrateCalendarEntry, &CLotusNotesReader::MigrateTask,
                                  &CLotusNotesReader::MigrateContact,
                                  &CLotusNotesReader::MigrateJournalEntry};
    // The flag is set before the runs and cleared after them, so later tests are not stopped.
    m_reader.m_bCancel = true;
    for (Migrator migrator : migrators)
        EXPECT_TRUE(Run(migrator, doc)) << "left out, not failed";
    m_reader.m_bCancel = false;
    EXPECT_TRUE(m_engine.items.empty()) << "an item whose attachments were cut short is not sent";
}

// 2,000 recipients do not fit a record's list: the list keeps the whole addresses that fit, in
// order, and never a piece of the next one.
TEST_F(MigratorsTest, LongRecipientListsAreCutBetweenEntries) {
    QStringList recipients;
    for (int i = 0; i < 2000; ++i)
        recipients.append(QString("recipient.number.%1@example.com").arg(i, 4, 10, QChar('0')));
    const QString full = recipients.join(';');
    LNDocument doc = NewDocument(m_db);
    SetText(doc, "SendTo", recipients, LNITEMFLAGS_NAMES);
    SetText(doc, "CopyTo", recipients, LNITEMFLAGS_NAMES);
    SetText(doc, "BlindCopyTo", recipients, LNITEMFLAGS_NAMES);
    doc.Save();
    // 1927 entries of 34 characters with their ";" fit into 65535.
    const Migrator migrators[] = {&CLotusNotesReader::MigrateMailMessage,
                                  &CLotusNotesReader::MigrateCalendarEntry, &CLotusNotesReader::MigrateTask};
    // 1927 × 34 − 1 = 65517 characters fits in 65535, while 1928 entries would need 65551, so 2000
    // − 1927 = 73 are left out. Mail names all three of its lists; the appointment and task
    // migrators name only SendTo.
    const QStringList named[] = {{"73 of 2000 recipients did not fit",
                                  "73 of 2000 copy recipients did not fit",
                                  "73 of 2000 blind copy recipients did not fit"},
                                 {"73 of 2000 recipients did not fit"},
                                 {"73 of 2000 recipients did not fit"}};
    for (size_t i = 0; i < std::size(migrators); ++i) {
        m_reader.m_item = ItemReckoning();
        ASSERT_TRUE(Run(migrators[i], doc));
        EXPECT_EQ(m_reader.m_item.missingParts, named[i]);
    }
    ASSERT_EQ(m_engine.items.size(), 3u);
    const auto mail = m_engine.items[0].As<CEngineMailRecord>();
    const QString lists[] = {mail->SendTo.Get(),
                             mail->SendToNames.Get(),
                             mail->CopyTo.Get(),
                             mail->CopyToNames.Get(),
                             mail->BlindCopyTo.Get(),
                             mail->BlindCopyToNames.Get(),
                             m_engine.items[1].As<CEngineAppointmentRecord>()->SendTo.Get(),
                             m_engine.items[2].As<CEngineTaskRecord>()->SendTo.Get()};
    for (const QString& list : lists) {
        // Being a prefix of the full list followed by ";" proves that the list holds whole
        // entries, in order, and no partial tail.
        EXPECT_TRUE(full.startsWith(list + ";")) << "whole entries, in order";
        EXPECT_EQ(list.count(';') + 1, 1927) << "as many as fit";
    }
}

// A value that cannot be read goes as what its reader gives in its place, and one too long for its
// record field is cut; either way the item names it, with how much was cut or what went instead.
TEST_F(MigratorsTest, EveryValueThatIsCutOrCannotBeReadIsNamed) {
    // This Notes error text for a wrong item type appears inside every message about an unreadable
    // value below.
    const QString wrongType = NotesErrorMessage(LNERR_WRONG_ITEM_TYPE);
    // Creates a numbers item with one value under the given name, so reading it as text or as a
    // date fails with the wrong-item-type error.
    const auto number = [](LNDocument& doc, const char* item) {
        LNNumbers numbers;
        numbers.Append(3.5);
        doc.CreateItem(item, numbers);
    };
    // Each case fills a fresh document, runs one migrator, and expects exactly the listed missing
    // parts, in the listed order.
    const struct {
        const char* name;
        Migrator migrator;
        std::function<void(LNDocument&)> fill;
        QStringList named;
    } cases[] = {
        {"nothing amiss",
         &CLotusNotesReader::MigrateMailMessage,
         [](LNDocument& doc) { SetText(doc, "Subject", {"fine"}); },
         {}},
        {"a mail's long subject",
         &CLotusNotesReader::MigrateMailMessage,
         [](LNDocument& doc) { SetText(doc, "Subject", {QString(70000, 's')}); },
         {"subject cut to 65535 of 70000 characters"}},
        {"a subject that is a number",
         &CLotusNotesReader::MigrateMailMessage,
         [&](LNDocument& doc) { number(doc, "Subject"); },
         {"its item \"Subject\" could not be read: " + wrongType + "; sent empty"}},
        {"a reply date that is a text",
         &CLotusNotesReader::MigrateMailMessage,
         [](LNDocument& doc) { SetText(doc, "ReplyDate", {"tomorrow"}); },
         {"its item \"ReplyDate\" could not be read: " + wrongType + "; sent without a date"}},
        {"a start that is a number",
         &CLotusNotesReader::MigrateCalendarEntry,
         [&](LNDocument& doc) { number(doc, "STARTDATETIME"); },
         {"its item \"STARTDATETIME\" could not be read: " + wrongType + "; sent without a date"}},
        {"a journal entry's subject and categories",
         &CLotusNotesReader::MigrateJournalEntry,
         [](LNDocument& doc) {
             // The 5000-character subject is cut to 1023. The categories, 300 + ";" + 300 = 601
             // characters, are cut to 511.
             SetText(doc, "Subject", {QString(5000, 'j')});
             SetText(doc, "Categories", {QString(300, 'a'), QString(300, 'b')});
         },
         {"subject cut to 1023 of 5000 characters", "categories cut to 511 of 601 characters"}},
        {"a contact's name and a field that is a number",
         &CLotusNotesReader::MigrateContact,
         [&](LNDocument& doc) {
             // The 600-character full name is cut to 511. The JobTitle entry comes first in the
             // expected list, showing that it is read before the name's cut is noted.
             SetText(doc, "FullName", {QString(600, 'n')});
             number(doc, "JobTitle");
         },
         {"its item \"JobTitle\" could not be read: " + wrongType + "; sent empty",
          "full name cut to 511 of 600 characters"}},
    };
    for (const auto& c : cases) {
        LNDocument doc = NewDocument(m_db);
        c.fill(doc);
        doc.Save();
        m_reader.m_item = ItemReckoning();
        ASSERT_TRUE(Run(c.migrator, doc)) << c.name;
        // Cut or substituted values do not stop the item: its outcome stays WRITTEN.
        EXPECT_EQ(m_reader.m_item.outcome, ITEM_OUTCOME_WRITTEN) << c.name;
        EXPECT_EQ(m_reader.m_item.missingParts, c.named) << c.name;
    }
    // There is one record per case, in case order. Index 1 is the long mail subject and index 5 is
    // the journal entry.
    ASSERT_EQ(m_engine.items.size(), std::size(cases));
    // The cut field holds exactly as many characters as the named limit.
    EXPECT_EQ(m_engine.items[1].As<CEngineMailRecord>()->Subject.Get(), QString(65535, 's'));
    EXPECT_EQ(m_engine.items[5].As<CEngineNoteRecord>()->Subject.Get(), QString(1023, 'j'));
}

// A body file that was created but could not be written whole (here: the disk takes no more) leaves
// the item out with an error text, rather than sending it without its body; the item loop passes
// over it.
TEST_F(MigratorsTest, ABodyFileThatCannotBeWrittenLeavesTheItemOut) {
    LNDocument doc = NewSaved({{"Subject", {"big body"}}});
    const Migrator migrators[] = {&CLotusNotesReader::MigrateMailMessage,
                                  &CLotusNotesReader::MigrateCalendarEntry, &CLotusNotesReader::MigrateTask,
                                  &CLotusNotesReader::MigrateContact,
                                  &CLotusNotesReader::MigrateJournalEntry};
    // 20000 characters become 40000 bytes in UTF-16, four times the 10000 limit set below, so the
    // body write stops partway.
    const QString body(20000, 'b'); // 40,000 bytes
    for (Migrator migrator : migrators) {
        // Clearing the error text means the check below sees only this migrator's message.
        m_reader.SetErrorText(QString());
        bool threw = false;
        {
            // The limit exists only inside this block, so it is lifted before the folder is listed
            // and before the next migrator runs.
            FileSizeLimit limit(10000);
            Migrate([&] {
                // The migrator's failure leaves it as an exception. Catching it here lets Migrate
                // finish, so the test can inspect what was left.
                try {
                    (m_reader.*migrator)(doc, 0, QString(), body);
                } catch (...) {
                    threw = true;
                }
            });
        }
        EXPECT_TRUE(threw) << "the failure goes on to the item loop";
        EXPECT_TRUE(m_reader.GetErrorText().contains("could not be written"))
            << m_reader.GetErrorText().toStdString();
        // Any remaining file whose name starts with "Body" would be a partly written body file.
        for (const auto& file : ExchangeFiles())
            EXPECT_FALSE(file.first.startsWith("Body"))
                << "no body cut short is left: " << file.first.toStdString();
    }
    EXPECT_TRUE(m_engine.items.empty()) << "nothing went without its body";
}

// An exchange folder so deep that a body file's path does not fit the record's path field: the item
// is not sent with a cut path (which would name no file, or another one) but stops with an error.
TEST_F(MigratorsTest, ABodyPathLongerThanItsFieldStopsTheItem) {
    // A 240-character folder name under the exchange folder makes the body file's path too long
    // for the record's path field.
    const QString deep = ExchangeFolder() + QString(240, 'd') + "/";
    ASSERT_TRUE(QDir().mkpath(deep));
    // The reader's folder is kept here and restored at the end, so later tests write to the usual
    // exchange folder.
    const QString ownFolder = m_reader.m_strTempFolder;
    m_reader.m_strTempFolder = deep;
    LNDocument doc = NewSaved({{"Subject", {"deep"}}});
    const Migrator migrators[] = {&CLotusNotesReader::MigrateMailMessage,
                                  &CLotusNotesReader::MigrateCalendarEntry, &CLotusNotesReader::MigrateTask,
                                  &CLotusNotesReader::MigrateContact,
                                  &CLotusNotesReader::MigrateJournalEntry};
    for (Migrator migrator : migrators) {
        m_reader.SetErrorText(QString());
        // Unlike filtering or refusal, this returns false, and the error text names the body
        // file's path.
        EXPECT_FALSE(Run(migrator, doc, 0, QString(), "body"));
        EXPECT_TRUE(m_reader.GetErrorText().contains("body file's path"))
            << m_reader.GetErrorText().toStdString();
    }
    m_reader.m_strTempFolder = ownFolder;
    // None of the five migrators sent a record.
    EXPECT_TRUE(m_engine.items.empty());
}

// LNDatetimeToOleDate keeps the date and time as Notes holds them, as a UTC QDateTime. A time
// alone gives an invalid date, and a value with no text form gives the current clock time and an
// "unread" message.
TEST(NotesDates, LNDatetimeToOleDate) {
    const QDateTime clock(QDate(2026, 6, 15), QTime(12, 34, 56), Qt::UTC);
    // The fixed UTC clock makes the no-text-form case repeatable. 15 June 2026 is OLE day 46188,
    // and 12:34:56 is 45296 seconds.
    SetClockOverride([&] { return clock; });
    // The reading stands as Notes shows it, whatever the local zone: 02:30 on the day the clocks go
    // forward does not exist there, yet it is a date of its own, not "no date".
    const LocalZone berlin("Europe/Berlin");
    LNDatetime full, dateOnly, timeOnly, inGap, none;
    // SetDate takes month, day, year, so (3, 5, 2024) is 5 March 2024.
    full.SetDate(3, 5, 2024);
    // The fourth time part, 50, does not appear in the expected 10:30:15. The 1e-9-day OLE check
    // would notice it if it were kept.
    full.SetTime(10, 30, 15, 50);
    dateOnly.SetDate(2, 29, 2024);
    timeOnly.SetTime(10, 30, 0, 0);
    inGap.SetDate(3, 29, 2026);
    inGap.SetTime(2, 30, 0, 0);
    struct Case {
        const char* name;
        LNDatetime value;
        QDateTime expected;
        double ole;
    };
    // 5 March 2024 is OLE day 45356, and 10:30:15 is 37815 seconds. 29 February 2024 is five days
    // earlier, at 45351. 29 March 2026 is 46110, and 02:30 is 9000 seconds.
    const Case cases[] = {
        {"date and time", full, QDateTime(QDate(2024, 3, 5), QTime(10, 30, 15), Qt::UTC),
         45356 + 37815.0 / 86400},
        {"date alone is its midnight", dateOnly, QDateTime(QDate(2024, 2, 29), QTime(0, 0), Qt::UTC), 45351},
        {"in the spring gap", inGap, QDateTime(QDate(2026, 3, 29), QTime(2, 30), Qt::UTC),
         46110 + 9000.0 / 86400},
        {"time alone makes no date", timeOnly, QDateTime(), 0},
        {"no text form: the current UTC time", none, clock, 46188 + 45296.0 / 86400},
    };
    for (const Case& c : cases) {
        QString unread;
        const QDateTime result = LNDatetimeToOleDate(c.value, &unread);
        EXPECT_EQ(result, c.expected) << c.name;
        // Only a value without any text form is a value that could not be read.
        EXPECT_EQ(unread.isEmpty(), !c.value.IsNull()) << c.name << unread.toStdString();
        EXPECT_EQ(result.date(), c.expected.date()) << c.name;
        EXPECT_EQ(result.time(), c.expected.time()) << c.name;
        // RecordDateValue turns the result into the day number a record stores. The invalid result
        // for a time alone gives 0.
        EXPECT_NEAR(RecordDateValue(result), c.ole, 1e-9) << c.name;
    }
    // The real clock is restored before the FilterDate checks and the tests that follow.
    SetClockOverride(nullptr);
    // FilterDate(0) is OLE day zero: midnight at the start of 30 December 1899.
    EXPECT_EQ(FilterDate(0).date(), QDate(1899, 12, 30));
    EXPECT_EQ(FilterDate(0).time(), QTime(0, 0));
}
