// Classification and the record readers.
#include "AddressBook.h"
#include "ContactText.h"
#include "ContactTextReader.h"
#include "ItemValueReaders.h"
#include "ReaderFixture.h"

// Each test gets a fresh "records.nsf". Several documents below are classified or read without
// ever being saved.
class RecordsTest : public ReaderTest {
protected:
    void SetUp() override {
        ReaderTest::SetUp();
        m_db = NewDatabase("records.nsf");
    }
    LNDatabase m_db;
};

// The table shows the precedence. MiddleInitial or BusinessAddress makes a "Person" a contact;
// otherwise Location makes a calendar entry even for a "Task" form. DueDate beats DiaryDate, and
// DiaryDate alone gives a journal entry. The form name is matched without regard to case and by
// its common name, but whole. Any other form falls back to mail.
TEST_F(RecordsTest, ClassificationPrecedence) {
    struct Case {
        const char* form;
        QStringList items;
        ItemKind kind;
    };
    const Case cases[] = {
        {"Memo", {}, ITEM_KIND_MAIL},
        {"Person", {"MiddleInitial", "Location"}, ITEM_KIND_CONTACT},
        {"Person", {"BusinessAddress", "DueDate"}, ITEM_KIND_CONTACT},
        {"Person", {"Location"}, ITEM_KIND_CALENDAR}, // a person without the contact items
        {"Task", {"Location"}, ITEM_KIND_CALENDAR},
        {"Memo", {"DueDate", "DiaryDate"}, ITEM_KIND_TASK},
        {"Memo", {"DiaryDate"}, ITEM_KIND_JOURNAL},
        {"calendarinfodoc", {}, ITEM_KIND_CALENDAR},
        {"CALENDARINFODOC", {"DiaryDate"}, ITEM_KIND_CALENDAR},
        {"tAsK", {"DiaryDate"}, ITEM_KIND_TASK},
        {"CN=Task/O=Acme", {}, ITEM_KIND_TASK}, // the form's common name
        {" Task", {}, ITEM_KIND_MAIL},          // compared whole
        {"Task;Memo", {}, ITEM_KIND_MAIL},
        {"Appointment", {}, ITEM_KIND_MAIL},
        {nullptr, {}, ITEM_KIND_MAIL},
    };
    for (const Case& c : cases) {
        LNDocument doc = NewDocument(m_db);
        // "Task;Memo" becomes a Form item with two values, which is not taken as "Task".
        if (c.form)
            SetText(doc, "Form", QString(c.form).split(';'));
        for (const QString& item : c.items)
            SetText(doc, item, {"x"});
        EXPECT_EQ(ClassifyDocument(doc), c.kind)
            << (c.form ? c.form : "(no form)") << " " << c.items.join(',').toStdString();
    }
    // The presence test does not look at the item's type.
    LNDocument dated = NewDocument(m_db);
    // A DueDate holding a date rather than text still makes a task.
    SetDates(dated, "DueDate", {Date(2024, 1, 1)});
    EXPECT_EQ(ClassifyDocument(dated), ITEM_KIND_TASK);
    // A library error while looking for items reaches the caller.
    LNDocument closed = NewDocument(m_db);
    // Classifying a closed document must let the library's LNSTATUS pass through rather than yield
    // a kind.
    closed.Close();
    EXPECT_THROW(ClassifyDocument(closed), LNSTATUS);
}

// Reads one calendar entry, one task and one journal entry, and checks every field against the
// stored items.
TEST_F(RecordsTest, CalendarTaskAndJournalRecords) {
    LNDocument calendar = NewDocument(m_db);
    SetText(calendar, "Subject", {QString::fromUtf8("Planung Q3 — Raum 4")});
    SetText(calendar, "From", {"CN=Ann Lee/OU=Sales/O=Acme"}, LNITEMFLAGS_NAMES);
    SetText(calendar, "SendTo", {"Bob <bob@example.org>"}, LNITEMFLAGS_NAMES);
    SetText(calendar, "Location", {"Room 4"});
    SetDates(calendar, "STARTDATETIME", {Date(2024, 7, 1, 9, 0, 0)});
    SetDates(calendar, "EndDateTime", {Date(2024, 7, 1, 10, 30, 0)});
    calendar.CreateAttachment("agenda.pdf", QByteArray(300, 'p'));
    calendar.CreateAttachment("map.png", QByteArray(42, 'm'));
    calendar.Save();
    // Both lists start with an entry, to show the calendar reader appends to them rather than
    // replacing them.
    QStringList names{"kept"}, sizes{"kept"};
    const CalendarRecord record = m_reader.ReadCalendarEntry(calendar, &names, &sizes);
    EXPECT_EQ(record.Subject, QString::fromUtf8("Planung Q3 — Raum 4"));
    EXPECT_EQ(record.From, "Ann Lee/OU=Sales");
    EXPECT_EQ(record.SendTo, "<bob@example.org>");
    EXPECT_EQ(record.Location, "Room 4");
    EXPECT_EQ(record.Start, "07/01/2024 09:00:00 AM");
    EXPECT_EQ(record.End, "07/01/2024 10:30:00 AM");
    EXPECT_EQ(record.Attachments, "agenda.pdf Size :300 \r\nmap.png Size :42 \r\n");
    EXPECT_EQ(names, (QStringList{"kept", "agenda.pdf", "map.png"}));
    // The size list holds " Size :n " without the name, while the Attachments field joins name,
    // size and "\r\n" for each file.
    EXPECT_EQ(sizes, (QStringList{"kept", " Size :300 ", " Size :42 "}));
    EXPECT_EQ(ClassifyDocument(calendar), ITEM_KIND_CALENDAR);

    LNDocument task = NewDocument(m_db);
    SetText(task, "Form", {"Task"});
    SetText(task, "Subject", {"Report"});
    SetText(task, "From", {"CN=Bob/O=Acme"});
    SetText(task, "SendTo", {"CN=Ann Lee/O=Acme"});
    SetDates(task, "STARTDATETIME", {Date(2024, 2, 1)});
    SetDates(task, "DueDate", {Date(2024, 2, 10, 17, 0, 0)});
    const TaskRecord taskRecord = m_reader.ReadTask(task);
    EXPECT_EQ(taskRecord.Subject, "Report");
    // For the task, From "CN=Bob/O=Acme" gives "Bob", but SendTo "CN=Ann Lee/O=Acme" gives "Ann
    // Lee/Acme".
    EXPECT_EQ(taskRecord.From, "Bob");
    EXPECT_EQ(taskRecord.SendTo, "Ann Lee/Acme");
    // A start date without a time reads as midnight: "02/01/2024 12:00:00 AM".
    EXPECT_EQ(taskRecord.Start, "02/01/2024 12:00:00 AM");
    EXPECT_EQ(taskRecord.Due, "02/10/2024 05:00:00 PM");
    EXPECT_EQ(taskRecord.Attachments, "");

    LNDocument journal = NewDocument(m_db);
    SetText(journal, "Subject", {"Diary"});
    SetText(journal, "From", {"CN=Ann Lee/O=Acme"});
    SetDates(journal, "TimeCreated", {Date(2024, 5, 6, 7, 8, 9)});
    SetDates(journal, "DiaryDate", {Date(2024, 5, 6)});
    SetText(journal, "Categories", {"Personal", "Ideas"});
    const JournalRecord journalRecord = m_reader.ReadJournalEntry(journal);
    EXPECT_EQ(journalRecord.Subject, "Diary");
    EXPECT_EQ(journalRecord.From, "Ann Lee");
    EXPECT_EQ(journalRecord.TimeCreated, "05/06/2024 07:08:09 AM");
    EXPECT_EQ(journalRecord.DiaryDate, "05/06/2024 12:00:00 AM");
    EXPECT_EQ(journalRecord.Categories, "Personal;Ideas");
    EXPECT_EQ(ClassifyDocument(journal), ITEM_KIND_JOURNAL);
}

// Each text field of the contact is filled with a value naming its item, then checked through the
// field's member pointer. The field table itself is what is being tested.
TEST_F(RecordsTest, ContactRecordReadsEveryFieldByItsItemName) {
    LNDocument contact = NewDocument(m_db);
    SetText(contact, "From", {"CN=Owner/O=Acme"});
    for (const ContactRecord::TextField& field : ContactRecord::TEXT_FIELDS)
        SetText(contact, field.item, {QString("value of ") + field.item});
    LNRichText comment;
    comment.Append("line one\nline two");
    contact.CreateItem("Comment", comment);
    contact.CreateAttachment("card.vcf", QByteArray(10, 'v'));
    contact.Save();
    const ContactRecord record = m_reader.ReadContact(contact);
    EXPECT_EQ(record.From, "Owner");
    for (const ContactRecord::TextField& field : ContactRecord::TEXT_FIELDS)
        EXPECT_EQ(record.*field.member, QString("value of ") + field.item);
    EXPECT_EQ(record.country, "value of country");
    EXPECT_EQ(record.OfficeZIP, "value of OfficeZIP");
    EXPECT_EQ(record.Attachments, "card.vcf Size :10 \r\n");
    // The rich-text comment's "\n" comes back as "\r\n".
    EXPECT_EQ(record.Comment, "line one\r\nline two");
    EXPECT_EQ(ClassifyDocument(contact), ITEM_KIND_CONTACT);

    // A mail message read as a contact: every field empty but its attachments.
    LNDocument mail = NewDocument(m_db);
    SetText(mail, "Subject", {"Hello"});
    SetText(mail, "Country", {"upper case is another spelling but the same item"});
    mail.CreateAttachment("x.txt", QByteArray(3, 'x'));
    mail.Save();
    // Read as a contact, the mail yields only its attachments; From, Comment and FullName stay
    // empty.
    const ContactRecord empty = m_reader.ReadContact(mail);
    EXPECT_EQ(empty.Attachments, "x.txt Size :3 \r\n");
    EXPECT_EQ(empty.From, "");
    EXPECT_EQ(empty.Comment, "");
    EXPECT_EQ(empty.FullName, "");

    // The mail reader only fills the lists and clears the error text.
    m_reader.SetErrorText("old error");
    QStringList names, sizes;
    m_reader.ReadMailMessage(mail, &names, &sizes);
    EXPECT_EQ(m_reader.GetErrorText(), "");
    EXPECT_EQ(names, QStringList{"x.txt"});
    EXPECT_EQ(sizes, QStringList{" Size :3 "});
}

// An empty record still prints every label: 68 labelled lines across the three parts. Part 1 ends
// with the comment block and part 3 ends with the attachments.
TEST(ContactTextTest, PartsHaveEveryLabelAndTheCommentBlock) {
    ContactRecord record;
    const QString all =
        record.FormatPart1() + "\r\n" + record.FormatPart2() + "\r\n" + record.FormatPart3() + "\r\n";
    const QStringList lines = all.split("\r\n");
    int labelled = 0;
    for (const QString& line : lines)
        if (line.endsWith(" : ") || line == "Mail Addresses : " + CONTACT_PLACEHOLDER_ADDRESS ||
            line == "Comment :<COMMENT_START>")
            ++labelled;
    EXPECT_EQ(labelled, 68);
    EXPECT_TRUE(record.FormatPart1().startsWith("From : \r\nFull Name : \r\n"));
    EXPECT_TRUE(
        record.FormatPart1().contains("Mail Address : \r\nMail Addresses : " + CONTACT_PLACEHOLDER_ADDRESS));
    EXPECT_TRUE(record.FormatPart1().endsWith(
        "Phone Number : \r\nComment :<COMMENT_START>\r\n\r\n<COMMENT_END>\r\n"));
    EXPECT_TRUE(record.FormatPart2().startsWith("Cell Phone Number : \r\n"));
    EXPECT_TRUE(record.FormatPart3().endsWith("Business Address : \r\nAttachments : \r\n"));

    // A comment line that differs from the end marker only in case comes out changed. "
    // <comment_end> " becomes " <comment_end > ", so no reader can take it for the end of the
    // block.
    record.Comment = "one\r\ntwo: with colon\r\n <comment_end> \r\nthree";
    record.Attachments = "a.doc Size :1 \r\nb.doc Size :2 \r\n";
    EXPECT_TRUE(record.FormatPart1().endsWith("Comment :<COMMENT_START>\r\none\r\ntwo: with colon\r\n "
                                              "<comment_end > \r\nthree\r\n<COMMENT_END>\r\n"));
    // Part 3 ends with the attachment text followed by one more "\r\n".
    EXPECT_TRUE(record.FormatPart3().endsWith("Attachments : a.doc Size :1 \r\nb.doc Size :2 \r\n\r\n"));
}

// The engine reads the contact text back with its own reader: a comment line that looks like the end
// marker, whatever line break stands around it, must stay inside the comment and never end the
// block, or the comment's rest would turn into fields of its own.
TEST(ContactTextTest, TheCommentBlockEndsOnlyAtItsOwnMarkerForTheEngine) {
    // Checks each of the three line-break styles, since a comment may carry any of them.
    const char* breaks[] = {"\r\n", "\n", "\r"};
    for (const char* lineBreak : breaks) {
        const QString br = QString::fromLatin1(lineBreak);
        ContactRecord record;
        record.Comment = "first" + br + "<COMMENT_END>" + br + " <comment_end> " + br + "Tail: after";
        record.CellPhoneNumber = "555";
        CContactTextReader reader;
        reader.SetText(FormatContactText(record));
        QString label, value, comment;
        int type = 0;
        QStringList labels;
        // ReadContactLine returns label and value pairs until the text is used up. The comment
        // block comes back under the label "Comments", and the cell phone under "Mobile Phone".
        while (ReadContactLine(reader, &label, &type, &value)) {
            labels.append(label);
            if (label == "Comments")
                comment = value;
        }
        EXPECT_TRUE(comment.contains("first") && comment.contains("Tail: after"))
            << "break " << br.toUtf8().toHex().constData() << ": " << comment.toStdString();
        EXPECT_FALSE(labels.contains("Tail")) << "break " << br.toUtf8().toHex().constData();
        EXPECT_TRUE(labels.contains("Mobile Phone")) << "the fields after the comment are still read";
    }
}
