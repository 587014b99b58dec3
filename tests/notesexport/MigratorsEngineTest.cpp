// The migrators through the real engine process: documents of every kind read, exported and sent as
// the item loop does, then read back from the mailbox the engine wrote.
#include "ContactText.h"
#include "ExchangeFileWriter.h"
#include "ExchangeFiles.h"
#include "ExportFixture.h"
#include "GWMessage.h"
#include "GWStoreView.h"
#include "OleDate.h"
#include "OsPaths.h"
#include "OsProcess.h"

namespace {} // namespace

// Runs the real engine through m_link and has it write its mailbox under m_out, which the tests
// then open with CGWStoreView.
class MigratorsEngineTest : public ExportTest {
protected:
    // An engine started by a test that failed before finishing could keep running; it is killed by
    // its path, and an empty path means no engine was started.
    void TearDown() override {
        if (!m_link.GetEnginePath().isEmpty())
            KillProcessesByExePath(m_link.GetEnginePath());
        ExportTest::TearDown();
    }

    // Reads the body and hands the document to its migrator, as the item loop does.
    bool Migrate(LNDocument doc, bool (CLotusNotesReader::*migrator)(LNDocument, int, QString, QString)) {
        // GetDocumentBody fills both bodies and says which one counts; the migrator gets that
        // choice as 1 or 0, the only values the mail body choice reads as RTF and as text.
        bool isRtf = false;
        QString rtf, plain;
        EXPECT_TRUE(m_reader.GetDocumentBody(doc, &isRtf, &rtf, &plain, false));
        return (m_reader.*migrator)(doc, isRtf ? 1 : 0, rtf, plain);
    }

    QTemporaryDir m_out;
    CEngineLink m_link;
};

// Six documents are sent in order, each after the folder name it belongs to; the engine is then
// finished, and the mailbox it wrote is opened and each item compared with what was sent.
TEST_F(MigratorsEngineTest, EveryKindArrivesWithItsBodyAttachmentsAndFields) {
    // Attachments with a hostile name and two of the same name, bytes that a text reader would spoil.
    QByteArray binary;
    // 200000 bytes built from the index, with zero bytes and bytes above 0x7F, so any text
    // conversion or cut of the attachment shows in the comparison of the contents.
    for (int i = 0; i < 200000; ++i)
        binary.append(char((i * 31) ^ (i >> 7)));
    // Two attachments share a name, one climbs out with "../", and one has a backslash, which the
    // file name treats as a separator while the mailbox must show the whole name (compared with
    // displayName below).
    const QList<QPair<QString, QByteArray>> attachments = {
        {"report.pdf", binary},
        {"report.pdf", "the second report"},
        {"../../../outside.txt", "outside"},
        {QString::fromUtf8("Übersicht\\März.txt"), "maerz"}};
    LNDocument mail = NewDocument(m_db);
    SetText(mail, "Subject", {"Quarterly figures"});
    SetText(mail, "From", {"CN=Ann Lee/OU=Sales/O=Acme"}, LNITEMFLAGS_NAMES);
    SetText(mail, "SendTo", {"bob@example.com", "carl@example.com"}, LNITEMFLAGS_NAMES);
    SetText(mail, "CopyTo", {"dora@example.com"}, LNITEMFLAGS_NAMES);
    SetText(mail, "Importance", {"1"});
    LNRichText body;
    LNRTStyle bold;
    bold.bold = TRUE;
    body.Append("Figures are ");
    body.Append("up", bold);
    // The braces must come out escaped and the newline must not remain in the RTF, both checked
    // against the stored body.
    body.Append(L(QString::fromUtf8(" — see {the} report.\nSecond paragraph.")));
    mail.CreateItem("Body", body);
    for (const auto& a : attachments)
        mail.CreateAttachment(L(a.first), a.second);
    mail.Save();

    LNDocument plainMail = NewDocument(m_db);
    SetText(plainMail, "Subject", {"Plain"});
    SetText(plainMail, "Body", {"alpha", "beta"});
    plainMail.Save();

    LNDocument calendar = NewDocument(m_db);
    SetText(calendar, "Subject", {"Board meeting"});
    SetText(calendar, "Location", {"Room 4"});
    SetDates(calendar, "STARTDATETIME", {Date(2024, 7, 1, 9, 0, 0)});
    SetDates(calendar, "EndDateTime", {Date(2024, 7, 1, 10, 30, 0)});
    SetRichText(calendar, "Body", "Agenda");
    calendar.CreateAttachment("agenda.pdf", "AGENDA");
    calendar.Save();

    LNDocument task = NewDocument(m_db);
    SetText(task, "Subject", {"Write report"});
    SetDates(task, "STARTDATETIME", {Date(2024, 7, 2, 8, 0, 0)});
    SetDates(task, "DueDate", {Date(2024, 7, 9, 0, 0, 0)});
    task.Save();

    LNDocument journal = NewDocument(m_db);
    SetText(journal, "Subject", {"Diary"});
    SetDates(journal, "TimeCreated", {Date(2024, 7, 3, 6, 15, 0)});
    SetDates(journal, "DiaryDate", {Date(2024, 7, 3, 0, 0, 0)});
    SetRichText(journal, "Body", "Dear diary");
    journal.Save();

    LNDocument contact = NewDocument(m_db);
    SetText(contact, "FullName", {"Ann Example"});
    SetText(contact, "FirstName", {"Ann"});
    SetText(contact, "LastName", {"Example"});
    SetText(contact, "MailAddress", {"ann@example.com"});
    SetText(contact, "MiddleInitial", {"Q"});
    SetRichText(contact, "Comment", "met at the fair");
    contact.CreateAttachment("photo.jpg", "JPEG");
    contact.Save();

    // The RTF setting is set for the whole run; the plain mail, whose body is text only, must
    // still arrive as plain text.
    m_reader.m_bodyFormat = BODY_FORMAT_RTF;
    // Unlike CaptureEngine::Attach, the exe folder is left as it is, so the real engine is found
    // and started, writing its mailbox to Box under m_out.
    ASSERT_TRUE(
        m_link.StartEngine(4, "", "", "", "", "", "", m_out.path() + "/Box", "", "", "", 0, "", 0, 0));
    m_reader.SetEngineLink(&m_link);
    // The run's files go into the folder the link made for its engine.
    const QString exchange = m_link.GetExchangeFolder();
    ASSERT_FALSE(exchange.isEmpty());
    // Once the link is set, the reader's temporary folder is the run's exchange folder, so the
    // files below are looked for there.
    EXPECT_EQ(m_reader.m_strTempFolder, exchange);
    ASSERT_TRUE(m_link.SendFolderName("($Inbox)\\"));
    ASSERT_TRUE(Migrate(mail, &CLotusNotesReader::MigrateMailMessage));
    // Read right after the first mail, before the second mail writes its own body, so the stored
    // RTF body can later be compared with exactly this file; its UTF-16 bytes, halved, give the
    // code-unit count.
    const QByteArray mailRtfBytes = ExchangeFiles(exchange)[BODY_TEXT_FILE_NAME_RTF];
    const QString mailRtf = QString::fromUtf16(reinterpret_cast<const char16_t*>(mailRtfBytes.constData()),
                                               mailRtfBytes.size() / 2);
    ASSERT_TRUE(Migrate(plainMail, &CLotusNotesReader::MigrateMailMessage));
    ASSERT_TRUE(m_link.SendFolderName("($Meetings)\\"));
    ASSERT_TRUE(Migrate(calendar, &CLotusNotesReader::MigrateCalendarEntry));
    ASSERT_TRUE(m_link.SendFolderName("($ToDo)\\"));
    ASSERT_TRUE(Migrate(task, &CLotusNotesReader::MigrateTask));
    ASSERT_TRUE(m_link.SendFolderName("($Journal)\\"));
    ASSERT_TRUE(Migrate(journal, &CLotusNotesReader::MigrateJournalEntry));
    ASSERT_TRUE(m_link.SendFolderName("My Contacts\\"));
    ASSERT_TRUE(Migrate(contact, &CLotusNotesReader::MigrateContact));

    // The engine consumed every list and attachment; only body files, the work file and the run
    // folder's owner mark are left.
    for (const auto& file : ExchangeFiles(exchange))
        EXPECT_TRUE(file.first == BODY_TEXT_FILE_NAME_RTF || file.first == BODY_TEXT_FILE_NAME_TXT ||
                    file.first == BODY_TEXT_FILE_RTF || file.first == BODY_TEXT_FILE_TXT ||
                    file.first == RTF_WORK_FILE || file.first == RUN_FOLDER_OWNER_FILE)
            << file.first;
    // The "../../../outside.txt" attachment must not have been written beside the run's folder.
    EXPECT_FALSE(QFileInfo::exists(QDir(exchange).absoluteFilePath("../outside.txt")));

    // An all-zero record with only its format set; sent as the finish record, it should make the
    // engine end.
    CEngineRecord finish{};
    finish.Format = int16_t(ENGINE_RECORD_FORMAT);
    ASSERT_TRUE(m_link.SendRecord(&finish, ENGINE_RECORD_FINISH));
    // Waits up to 10000 ms for no process with the engine's path to remain, so the mailbox is
    // complete before it is opened.
    ASSERT_TRUE(WaitFor([&] { return FindProcessByExeName(m_link.GetEnginePath()) == 0; }, 10000));
    CloseThreadConnections();
    EXPECT_FALSE(QFileInfo::exists(exchange)) << "the run's exchange folder goes with its engine";

    CGWStoreView view;
    ASSERT_TRUE(view.Open(m_out.path() + "/Box/")) << view.ErrorText();
    const auto mails = view.Messages("Inbox");
    // Both mails are in the Inbox in the order they were sent.
    ASSERT_EQ(mails.size(), 2u);
    const GWViewMessage& first = mails[0];
    EXPECT_EQ(first.subject, "Quarterly figures");
    EXPECT_EQ(first.bodyFormat, GW_TEXT_RTF);
    EXPECT_EQ(first.body, mailRtf);
    EXPECT_TRUE(first.body.startsWith("{\\rtf1") && first.body.contains("{\\b up}") &&
                first.body.contains("\\{the\\} report.") && !first.body.contains('\n'));
    // The CN= prefix and the last component of the hierarchical name are gone from the sender
    // text.
    EXPECT_EQ(first.Property(GW_PROPERTY_FROM_TEXT), CGWVariant::FromString("Ann Lee/OU=Sales"));
    ASSERT_EQ(first.attachments.size(), size_t(attachments.size()));
    for (int i = 0; i < attachments.size(); ++i) {
        // The display name is the name as it was in Notes, path parts and duplicates included,
        // while the content must match byte for byte.
        EXPECT_EQ(first.attachments[i].displayName, attachments[i].first);
        EXPECT_TRUE(first.attachments[i].content == attachments[i].second) << attachments[i].first;
    }
    ASSERT_EQ(first.recipients.size(), 3u);
    EXPECT_EQ(first.recipients[0].address, "bob@example.com");
    EXPECT_EQ(first.recipients[1].address, "carl@example.com");
    EXPECT_EQ(first.recipients[2].address, "dora@example.com");
    // The two SendTo addresses come first in their order, and the CopyTo address follows with type
    // 1.
    EXPECT_EQ(first.recipients[2].type, 1);
    EXPECT_EQ(mails[1].subject, "Plain");
    EXPECT_EQ(mails[1].bodyFormat, GW_TEXT_PLAIN);
    // The two values of the plain text body are joined with ';'.
    EXPECT_EQ(mails[1].body, "alpha;beta");
    EXPECT_TRUE(mails[1].attachments.empty()) << "no list of the mail before";

    const auto appointments = view.Messages("Calendar");
    ASSERT_EQ(appointments.size(), 1u);
    EXPECT_EQ(appointments[0].subject, "Board meeting");
    EXPECT_EQ(appointments[0].bodyFormat, GW_TEXT_RTF) << "its RTF is longer than its text";
    EXPECT_TRUE(appointments[0].body.contains("Agenda"));
    // The start date is compared as the OLE date of the same local date and time.
    EXPECT_EQ(appointments[0].Property(GW_PROPERTY_START_DATE),
              CGWVariant::FromDate(ToOleDate(QDateTime(QDate(2024, 7, 1), QTime(9, 0)))));
    ASSERT_EQ(appointments[0].attachments.size(), 1u);
    EXPECT_EQ(appointments[0].attachments[0].content, "AGENDA");

    const auto tasks = view.Messages("To Do");
    ASSERT_EQ(tasks.size(), 1u);
    EXPECT_EQ(tasks[0].subject, "Write report");
    EXPECT_EQ(tasks[0].Property(GW_PROPERTY_DUE_DATE),
              CGWVariant::FromDate(ToOleDate(QDateTime(QDate(2024, 7, 9), QTime(0, 0)))));
    EXPECT_TRUE(tasks[0].attachments.empty());

    const auto notes = view.Messages("Journals");
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].subject, "Diary");
    EXPECT_TRUE(notes[0].body.contains("Dear diary"));
    EXPECT_EQ(notes[0].Property(GW_PROPERTY_NOTE_DATE),
              CGWVariant::FromDate(ToOleDate(QDateTime(QDate(2024, 7, 3), QTime(6, 15)))));

    const auto books = view.AddressBooks();
    ASSERT_EQ(books.size(), 2u);
    // The contact is looked up in the second address book.
    ASSERT_EQ(books[1].entries.size(), 1u);
    const GWViewEntry& ann = books[1].entries[0];
    EXPECT_EQ(ann.displayName, "Ann Example");
    EXPECT_EQ(ann.emailAddress, "ann@example.com");
    EXPECT_EQ(ann.FieldValue("First Name"), "Ann");
    EXPECT_EQ(ann.FieldValue("Last Name"), "Example");
    // Only the start of the comment is compared, so text that follows the rich text does not fail
    // the check.
    EXPECT_TRUE(ann.FieldValue("Comments").startsWith("met at the fair"));
}
