// The real engine process, started through the engine link as the main program starts it, writing a
// real mailbox; what it wrote is read back through the store view.
#include "../groupwise/MailboxFixture.h"
#include "ContactText.h"
#include "EngineLink.h"
#include "EngineWriteSupport.h"
#include "GWMessage.h"
#include "GWStore.h"
#include "GWStoreView.h"
#include "ItemRecords.h"
#include "Login.h"
#include "OsMessageBox.h"
#include "OsProcess.h"
#include "TestSupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace {
// Searches only the direct children. It returns nullptr when no child has the name, and the
// pointer is valid only as long as folder is.
const GWViewFolder* Child(const GWViewFolder& folder, const QString& name) {
    for (const GWViewFolder& child : folder.children)
        if (child.name == name)
            return &child;
    return nullptr;
}

// SendRecord takes the record's header and a type tag, so one template serves every record kind.
template <typename Record> bool Send(CEngineLink& link, Record& record, quint16 type) {
    return link.SendRecord(&record.Header, type);
}

// Sends the finish record (which also stops the engine) and waits until the engine process is gone.
void Finish(CEngineLink& link) {
    // Zero-initialised, so Format and the type tag are the only values the engine sees.
    CEngineRecord finish{};
    finish.Format = int16_t(ENGINE_RECORD_FORMAT);
    EXPECT_TRUE(link.SendRecord(&finish, ENGINE_RECORD_FINISH));
    // The store is opened only after this wait of up to 10 s, so it is read once the engine has
    // stopped writing.
    EXPECT_TRUE(WaitFor([&] { return FindProcessByExeName(link.GetEnginePath()) == 0; }, 10000));
    CloseThreadConnections();
}

// Starts an engine on a new remote mailbox; the test's exchange files go to the folder its link made.
bool StartRemote(CEngineLink& link, const QString& base) {
    const bool started = link.StartEngine(4, "", "", "", "", "", "", base, "", "", "", 0, "", 0, 0);
    // Set even when the start fails. TearDown clears it so that no later test uses a finished
    // run's folder.
    LinkedExchangeFolder() = link.GetExchangeFolder();
    return started;
}

} // namespace

class EngineEndToEnd : public ::testing::Test {
protected:
    void TearDown() override { LinkedExchangeFolder().clear(); }
    QTemporaryDir dir;
    // Initialised after dir because of member order, so the path lies in the temporary folder.
    // Open is given the form with the trailing slash, and StartRemote the form without it.
    QString box = dir.path() + "/Box/";
    CEngineLink link;
};

TEST_F(EngineEndToEnd, FolderRecordsMakeExactlyTheExpectedTreeAndReuseIt) {
    ASSERT_TRUE(StartRemote(link, dir.path() + "/Box"));
    // The same path is sent twice. The second time must reuse the folders made the first time, so
    // Projects and 2009 each appear once.
    EXPECT_TRUE(link.SendFolderName("($Inbox)\\Projects\\2009\\"));
    auto note = NewItemRecord<CEngineNoteRecord>();
    note->Subject.Set("first");
    EXPECT_TRUE(Send(link, *note, ENGINE_RECORD_NOTE));
    EXPECT_TRUE(link.SendFolderName("($Inbox)\\Projects\\2009\\"));
    note->Subject.Set("second");
    EXPECT_TRUE(Send(link, *note, ENGINE_RECORD_NOTE));
    EXPECT_TRUE(link.SendFolderName("($Trash)\\"));
    note->Subject.Set("trash");
    EXPECT_TRUE(Send(link, *note, ENGINE_RECORD_NOTE));
    // Under Mailbox, ($Drafts) becomes a plain nested folder named Drafts inside Mailbox, as the
    // checks below show.
    EXPECT_TRUE(link.SendFolderName("Mailbox\\($Drafts)\\Old\\"));
    EXPECT_TRUE(link.SendFolderName("($Meetings)\\"));
    // A path that begins with a separator sends the next item to the root and makes no folder
    // named Ignored; the root holds only the system folders and Inbox.
    EXPECT_TRUE(link.SendFolderName("\\Ignored\\"));
    note->Subject.Set("root");
    EXPECT_TRUE(Send(link, *note, ENGINE_RECORD_NOTE));
    Finish(link);

    CGWStoreView view;
    ASSERT_TRUE(view.Open(box)) << view.ErrorText();
    const GWViewFolder tree = view.FolderTree();
    // Inbox is the only folder added at the root. ($Trash) and ($Meetings) went into the existing
    // Trash and Calendar folders.
    EXPECT_EQ(tree.ChildNames(), GW_SYSTEM_FOLDER_NAMES + QStringList{"Inbox"});
    const GWViewFolder* inbox = Child(tree, "Inbox");
    ASSERT_TRUE(inbox);
    ASSERT_EQ(inbox->ChildNames(), QStringList{"Projects"});
    ASSERT_EQ(inbox->children[0].ChildNames(), QStringList{"2009"});
    EXPECT_TRUE(inbox->children[0].children[0].children.empty());
    EXPECT_EQ(Child(tree, "Mailbox")->ChildNames(), QStringList{"Drafts"});
    EXPECT_EQ(Child(tree, "Mailbox")->children[0].ChildNames(), QStringList{"Old"});
    // Trash and Calendar, the folders behind ($Trash) and ($Meetings), took items or folder
    // records but gained no subfolders.
    for (const char* empty : {"Trash", "Calendar", "Sent Items"})
        EXPECT_TRUE(Child(tree, empty)->children.empty()) << empty;

    const auto inProjects = view.Messages("Inbox\\Projects\\2009");
    // Items come back in the order they were sent.
    ASSERT_EQ(inProjects.size(), 2u);
    EXPECT_EQ(inProjects[0].subject, "first");
    EXPECT_EQ(inProjects[1].subject, "second");
    ASSERT_EQ(view.Messages("Trash").size(), 1u);
    ASSERT_EQ(view.Messages("").size(), 1u) << "a path that begins with a separator is the root";
    EXPECT_EQ(view.Messages("")[0].subject, "root");
}

TEST_F(EngineEndToEnd, WritesMailAppointmentTaskAndNoteWithBodiesAttachmentsAndRecipients) {
    ASSERT_TRUE(StartRemote(link, dir.path() + "/Box"));
    ASSERT_TRUE(link.SendFolderName("($Inbox)\\"));

    // The body is compared with this exact string below, so the RTF, escapes included, must be
    // stored as given and not converted.
    const QString rtf = "{\\rtf1\\ansi Caf\\'e9 \\b bold\\b0 \\u8364?}";
    const QString rtfPath = WriteBodyFile(BODY_TEXT_FILE_NAME_RTF, rtf);
    QByteArray binary;
    // 300000 bytes from a fixed formula give a large binary attachment whose whole content is
    // compared after the run.
    for (int i = 0; i < 300000; ++i)
        binary.append(char((i * 31) ^ (i >> 8)));
    const QList<QPair<QString, QByteArray>> files = {
        {"report.pdf", binary}, {"notes é.txt", "plain text\r\n"}, {"empty.dat", QByteArray()}};
    QStringList list;
    for (const auto& file : files)
        list += DetachFile(file.first, file.second);
    // The list is written before the mail record; the engine takes the list and the files with
    // that record.
    WriteAttachmentList(list);

    auto mail = NewItemRecord<CEngineMailRecord>();
    mail->RtfBodyPath.Set(rtfPath);
    mail->Subject.Set("Quarterly figures");
    mail->FromName.Set("Ann Example");
    mail->SendTo.Set("bob@example.com;carl@example.com");
    mail->SendToNames.Set("bob@example.com;carl@example.com");
    mail->CopyTo.Set("dora@example.com");
    mail->CopyToNames.Set("dora@example.com");
    mail->BlindCopyTo.Set("eve@example.com");
    mail->BlindCopyToNames.Set("eve@example.com");
    // Dates go in as doubles and must come back unchanged through CGWVariant::FromDate.
    mail->Created = 40300.5;
    mail->ReturnReceipt.Set("1");
    // ReturnReceipt and Importance are strings here. They are checked below as the stored
    // CreateFlags and Priority values, not as the strings sent.
    mail->Importance.Set("1");
    ASSERT_TRUE(Send(link, *mail, ENGINE_RECORD_MAIL));

    ASSERT_TRUE(link.SendFolderName("($Meetings)\\"));
    auto appointment = NewItemRecord<CEngineAppointmentRecord>();
    appointment->Subject.Set("Board meeting");
    appointment->Location.Set("Room 4");
    appointment->Start = 40301.375;
    appointment->End = 40301.5;
    // This "1" string is read back below as the Confidential value -1.
    appointment->OrgConfidential.Set("1");
    appointment->TextBodyPath.Set(WriteBodyFile(BODY_TEXT_FILE_TXT, "Agenda:\r\n1. Figures"));
    ASSERT_TRUE(Send(link, *appointment, ENGINE_RECORD_APPOINTMENT));

    ASSERT_TRUE(link.SendFolderName("($ToDo)\\"));
    auto task = NewItemRecord<CEngineTaskRecord>();
    task->Subject.Set("Write report");
    task->Start = 40302.0;
    task->Due = 40309.0;
    ASSERT_TRUE(Send(link, *task, ENGINE_RECORD_TASK));

    ASSERT_TRUE(link.SendFolderName("($Journal)\\"));
    auto note = NewItemRecord<CEngineNoteRecord>();
    note->Subject.Set("Diary entry");
    note->Created = 40303.25;
    ASSERT_TRUE(Send(link, *note, ENGINE_RECORD_NOTE));
    // While the run goes on only the body files (and the run folder's owner mark) stay in the
    // exchange folder; the list and the attached files are consumed.
    for (const QString& entry : ExchangeFolderEntries())
        EXPECT_TRUE(entry == BODY_TEXT_FILE_NAME_RTF || entry == BODY_TEXT_FILE_TXT ||
                    entry == RUN_FOLDER_OWNER_FILE)
            << entry;
    // Each attached file is gone from the exchange folder once its mail was sent.
    for (const auto& file : files)
        EXPECT_FALSE(QFile::exists(ExchangeFolder() + file.first)) << file.first;
    Finish(link);

    CGWStoreView view;
    ASSERT_TRUE(view.Open(box));
    const auto mails = view.Messages("Inbox");
    ASSERT_EQ(mails.size(), 1u);
    const GWViewMessage& m = mails[0];
    EXPECT_EQ(m.className, GW_CLASS_MAIL);
    EXPECT_EQ(m.subject, "Quarterly figures");
    EXPECT_EQ(m.body, rtf);
    EXPECT_EQ(m.bodyFormat, GW_TEXT_RTF);
    EXPECT_EQ(m.Property(GW_PROPERTY_FROM_TEXT), CGWVariant::FromString("Ann Example"));
    EXPECT_EQ(m.Property("Created"), CGWVariant::FromDate(40300.5));
    EXPECT_EQ(m.Property("CreateFlags"), CGWVariant::FromI4(0x20));
    EXPECT_EQ(m.Property(GW_PROPERTY_PRIORITY), CGWVariant::FromI4(3));
    ASSERT_EQ(m.attachments.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(m.attachments[i].displayName, files[i].first);
        EXPECT_TRUE(m.attachments[i].content == files[i].second) << files[i].first;
    }
    const QList<QPair<QString, int64_t>> expectedRecipients = {
        {"bob@example.com", 0}, {"carl@example.com", 0}, {"dora@example.com", 1}, {"eve@example.com", 2}};
    ASSERT_EQ(m.recipients.size(), size_t(expectedRecipients.size()));
    for (int i = 0; i < expectedRecipients.size(); ++i) {
        EXPECT_EQ(m.recipients[i].address, expectedRecipients[i].first);
        EXPECT_EQ(m.recipients[i].displayName, expectedRecipients[i].first);
        EXPECT_EQ(m.recipients[i].type, expectedRecipients[i].second);
    }

    const auto appointments = view.Messages("Calendar");
    ASSERT_EQ(appointments.size(), 1u);
    EXPECT_EQ(appointments[0].className, GW_CLASS_APPOINTMENT);
    EXPECT_EQ(appointments[0].body, "Agenda:\r\n1. Figures");
    EXPECT_EQ(appointments[0].bodyFormat, GW_TEXT_PLAIN);
    EXPECT_EQ(appointments[0].Property(GW_PROPERTY_PLACE), CGWVariant::FromString("Room 4"));
    EXPECT_EQ(appointments[0].Property(GW_PROPERTY_START_DATE), CGWVariant::FromDate(40301.375));
    EXPECT_EQ(appointments[0].Property(GW_PROPERTY_CONFIDENTIAL), CGWVariant::FromI4(-1));
    EXPECT_TRUE(appointments[0].attachments.empty());

    const auto tasks = view.Messages("To Do");
    ASSERT_EQ(tasks.size(), 1u);
    EXPECT_EQ(tasks[0].className, GW_CLASS_TASK);
    EXPECT_EQ(tasks[0].Property(GW_PROPERTY_DUE_DATE), CGWVariant::FromDate(40309.0));
    const auto notes = view.Messages("Journals");
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].className, GW_CLASS_NOTE);
    EXPECT_EQ(notes[0].Property(GW_PROPERTY_NOTE_DATE), CGWVariant::FromDate(40303.25));

    // The run's exchange folder went with its engine.
    EXPECT_FALSE(QFileInfo::exists(ExchangeFolder()));
}

TEST_F(EngineEndToEnd, ContactsLandInOneMigratedAddressBookWithTheirMappedFields) {
    ASSERT_TRUE(StartRemote(link, dir.path() + "/Box"));
    ASSERT_TRUE(link.SendFolderName("My Contacts\\"));

    // These fields go through FormatContactText into the body file. The engine reads them back
    // from the body text to fill the address book entry.
    ContactRecord annContact;
    annContact.FullNameInput = "Ann Example";
    annContact.CompanyName = "Example Ltd";
    annContact.FirstName = "Ann";
    annContact.LastName = "Example";
    annContact.Suffix = "Jr.";
    annContact.PhoneNumber = "555-1234";
    annContact.OfficeFAXPhoneNumber = "555-9999";
    annContact.WebSite = "http://example.com:8080/";
    annContact.Comment = "first line\r\nsecond line";
    auto contact = NewItemRecord<CEngineContactRecord>();
    contact->FullName.Set("Ann Example");
    contact->MailAddress.Set("ann@example.com");
    contact->RtfBodyPath.Set(
        WriteBodyFile(BODY_TEXT_FILE_RTF, FormatContactText(annContact) + "{\\rtf1 body}"));
    // A contact's attachments are consumed, never attached, and never reach the next item.
    WriteAttachmentList(DetachFile("photo.jpg", "JPEG") + DetachFile("card.vcf", "VCARD"));
    // Sent with an attachment list of two files. The checks after the second contact show that the
    // files and the list were taken.
    ASSERT_TRUE(Send(link, *contact, ENGINE_RECORD_CONTACT));

    auto second = NewItemRecord<CEngineContactRecord>();
    second->FullName.Set("Bob Other");
    second->MailAddress.Set("bob@example.com");
    ContactRecord bobContact;
    bobContact.JobTitle = "Clerk";
    // Only JobTitle is set, so Bob's plain text body yields a Title field and an empty Comments
    // field.
    second->TextBodyPath.Set(WriteBodyFile(BODY_TEXT_FILE_TXT, FormatContactText(bobContact)));
    ASSERT_TRUE(Send(link, *second, ENGINE_RECORD_CONTACT));
    EXPECT_FALSE(QFile::exists(ExchangeFolder() + "photo.jpg"));
    EXPECT_FALSE(QFile::exists(ExchangeFolder() + ATTACHMENT_LIST_FILE));

    ASSERT_TRUE(link.SendFolderName("($Inbox)\\"));
    // An empty mail after the contacts, to show that the contacts' attachment list does not carry
    // over to it.
    ASSERT_TRUE(Send(link, *NewItemRecord<CEngineMailRecord>(), ENGINE_RECORD_MAIL));
    Finish(link);

    CGWStoreView view;
    ASSERT_TRUE(view.Open(box));
    ASSERT_EQ(view.Messages("Inbox").size(), 1u);
    EXPECT_TRUE(view.Messages("Inbox")[0].attachments.empty());
    EXPECT_TRUE(view.Messages("My Contacts").empty()) << "contacts are entries, not messages";
    const auto books = view.AddressBooks();
    // The second book, index 1, is the one the contacts go to; the first book is not checked.
    ASSERT_EQ(books.size(), 2u);
    EXPECT_EQ(books[1].name, "Migrated Address Book");
    ASSERT_EQ(books[1].entries.size(), 2u);
    const GWViewEntry& ann = books[1].entries[0];
    EXPECT_EQ(ann.displayName, "Ann Example");
    EXPECT_EQ(ann.emailAddress, "ann@example.com");
    EXPECT_EQ(ann.kind, "other");
    EXPECT_EQ(ann.type, 1);
    EXPECT_EQ(ann.FieldValue("Name"), "Ann Example");
    EXPECT_EQ(ann.FieldValue("Organization"), "Example Ltd");
    EXPECT_EQ(ann.FieldValue("First Name"), "Ann");
    EXPECT_EQ(ann.FieldValue("Last Name"), "Example");
    EXPECT_EQ(ann.FieldValue("Suffix"), "Jr.");
    // The e-mail field holds the placeholder, while the real address is in emailAddress.
    EXPECT_EQ(ann.FieldValue("E-Mail Addresses"), CONTACT_PLACEHOLDER_ADDRESS);
    EXPECT_EQ(ann.FieldValue("Home Phone Number"), "555-1234");
    EXPECT_EQ(ann.FieldValue("Fax Number"), "555-9999");
    EXPECT_EQ(ann.FieldValue("WebSite"), "http://example.com:8080/");
    // Each line of the comment comes back ended by "\n\r", the last line too. Bob, with no
    // comment, gets "\n\r" alone.
    EXPECT_EQ(ann.FieldValue("Comments"), "first line\n\rsecond line\n\r");
    // Empty contact fields add nothing; the fields keep the order of the contact text.
    QStringList names;
    for (const GWViewField& field : ann.fields)
        names << field.name;
    EXPECT_EQ(names,
              QStringList({"Name", "Organization", "First Name", "Last Name", "Suffix", "E-Mail Addresses",
                           "Home Phone Number", "Comments", "Fax Number", "WebSite"}));
    EXPECT_TRUE(books[1].fieldDefinitions.contains("Suffix"));
    // The book defines Suffix exactly once.
    EXPECT_EQ(books[1].fieldDefinitions.count("Suffix"), 1);
    const GWViewEntry& bob = books[1].entries[1];
    EXPECT_EQ(bob.FieldValue("Title"), "Clerk");
    EXPECT_EQ(bob.FieldValue("Comments"), "\n\r");
}

TEST_F(EngineEndToEnd, HostileListsAndRecordsAttachNothingDeleteNothingAndDoNotHang) {
    ASSERT_TRUE(StartRemote(link, dir.path() + "/Box"));
    ASSERT_TRUE(link.SendFolderName("($Inbox)\\"));
    // Taken after the start, because the link makes the exchange folder when the engine starts.
    const QString folder = ExchangeFolder();
    QTemporaryDir outside;
    const QString secret = outside.path() + "/secret.txt";
    WriteBytes(secret, "secret");
    // This file lies one level above the exchange folder and is reached through "..".
    WriteBytes(folder + "../escape.txt", "escape");
    QFile::remove(folder + "link.txt");
    ASSERT_EQ(
        ::symlink(QFile::encodeName(secret).constData(), QFile::encodeName(folder + "link.txt").constData()),
        0);
    QFile::remove(folder + "pipe");
    // Opening a FIFO for reading blocks until something writes to it, so reading it as a body or
    // attachment file could stall the engine.
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder + "pipe").constData(), 0600), 0);
    // Each <FP> gives a path and the <DN> after it a display name. Of these paths only good.txt
    // names a regular file inside the exchange folder.
    WriteAttachmentList(QStringList{"<FP>" + secret, "<DN>secret.txt", "<FP>" + folder + "link.txt",
                                    "<DN>link.txt", "<FP>" + folder + "pipe", "<DN>pipe",
                                    "<FP>" + folder + "../escape.txt", "<DN>escape.txt", "<FP>" + folder,
                                    "<DN>folder"} +
                        DetachFile("good.txt", "good"));
    auto mail = NewItemRecord<CEngineMailRecord>();
    // The body path is the FIFO as well.
    mail->TextBodyPath.Set(folder + "pipe");
    ASSERT_TRUE(Send(link, *mail, ENGINE_RECORD_MAIL));
    // Written without what it could not take, each part named.
    EXPECT_EQ(link.GetItemOutcome().kind, EngineItemOutcome::WrittenWithoutPart);
    QStringList parts;
    for (const auto& [what, why] : link.GetItemOutcome().missingParts)
        parts << what;
    // The body is named first, then the attachments in list order. good.txt is not named, because
    // it was attached.
    EXPECT_EQ(
        parts,
        QStringList({"its body file " + folder + "pipe", "its attachment file " + secret,
                     "its attachment file " + folder + "link.txt", "its attachment file " + folder + "pipe",
                     "its attachment file " + folder + "../escape.txt", "its attachment file " + folder}));

    // Strings that fill their arrays with no NUL at all, sent as raw bytes past the link's copy.
    auto raw = NewItemRecord<CEngineMailRecord>();
    // Read back below as 65535 characters, one fewer than sent, just as the 1024-unit sender name
    // comes back as 1023.
    const std::vector<char16_t> subject(65536, u'S');
    const std::vector<char16_t> from(1024, u'F');
    std::memcpy(&raw->Subject, subject.data(), subject.size() * 2);
    std::memcpy(&raw->FromName, from.data(), from.size() * 2);
    // Two characters with no terminator; the stored return receipt must still be 1.
    std::memcpy(&raw->ReturnReceipt, u"11", 4);
    qint32 reply = 0;
    // Sent straight to the engine window found by its title, without SendRecord, so the bytes
    // arrive exactly as set. The engine must answer with 1.
    ASSERT_TRUE(SendCopyData(FindWindow(QString(), link.GetWindowTitle()), 0, ENGINE_RECORD_MAIL, raw.get(),
                             ENGINE_RECORD_MAIL_SIZE, &reply));
    EXPECT_EQ(reply, 1);
    // Looked at before the end of the run, which removes the run's exchange folder.
    for (const QString& kept : {secret, folder + "link.txt", folder + "pipe", folder + "../escape.txt"})
        EXPECT_TRUE(QFileInfo(kept).exists() || QFileInfo(kept).isSymLink()) << kept;
    EXPECT_FALSE(QFile::exists(folder + "good.txt"));
    EXPECT_FALSE(QFile::exists(folder + ATTACHMENT_LIST_FILE));
    Finish(link);
    // The file outside is still there after the run removed its exchange folder, so the removal
    // did not go through the link.
    EXPECT_TRUE(QFile::exists(secret));

    CGWStoreView view;
    ASSERT_TRUE(view.Open(box));
    const auto mails = view.Messages("Inbox");
    ASSERT_EQ(mails.size(), 2u);
    ASSERT_EQ(mails[0].attachments.size(), 1u);
    EXPECT_EQ(mails[0].attachments[0].displayName, "good.txt");
    // The body is null, not merely empty.
    EXPECT_TRUE(mails[0].body.isNull()) << "a pipe is not a body file";
    EXPECT_EQ(mails[1].subject, QString(65535, 'S'));
    EXPECT_EQ(mails[1].Property(GW_PROPERTY_FROM_TEXT), CGWVariant::FromString(QString(1023, 'F')));
    EXPECT_EQ(mails[1].Property(GW_PROPERTY_RETURN_RECEIPT), CGWVariant::FromI4(1));
}

TEST_F(EngineEndToEnd, AClientWindowOnTheMailboxIsAskedAboutAtLogoutAndClosedAtTheEnd) {
    const QString log = dir.path() + "/boxes.log";
    // The engine inherits these variables. The test reads the log to see which boxes the engine
    // asked and sets the answer through PAVREL_MESSAGEBOX_REPLY.
    qputenv("PAVREL_MESSAGEBOX_LOG", log.toUtf8());
    // A window of the client class records each message and its wParam, answers 0 and destroys
    // itself on WM_CLOSE, so later searches no longer find it.
    struct Client {
        COsWindow window;
        QList<QPair<quint32, quint64>> received;
        explicit Client(const QString& title) {
            window.SetHandler([this](const OsMessage& message) {
                received.append({message.message, message.wParam});
                if (message.message == WM_CLOSE)
                    window.Destroy();
                return 0;
            });
            window.Create(GROUPWISE_CLIENT_WINDOW_CLASS, title);
        }
    };
    auto logLines = [&] {
        QFile in(log);
        return in.open(QIODevice::ReadOnly) ? QString::fromUtf8(in.readAll()).split('\n', Qt::SkipEmptyParts)
                                            : QStringList();
    };
    CEngineRecord logout{};
    logout.Format = int16_t(ENGINE_RECORD_FORMAT);
    // A log line has the form program name, a bar, then the question text.
    const QString question = ENGINE_PROGRAM_NAME + "|" + GROUPWISE_RUNNING_QUESTION;

    // Answered No: asked once, the window is left alone; the close sequence closes it all the same.
    qputenv("PAVREL_MESSAGEBOX_REPLY", QByteArray::number(IDNO));
    CEngineLink first;
    ASSERT_TRUE(StartRemote(first, dir.path() + "/Box"));
    {
        Client kept(GROUPWISE_REMOTE_WINDOW_TITLE);
        RunOffThread([&] { EXPECT_TRUE(first.SendRecord(&logout, ENGINE_RECORD_LOGOUT)); });
        EXPECT_EQ(logLines(), QStringList{question});
        // With the answer No, the window got no message at all during logout.
        EXPECT_TRUE(kept.received.isEmpty());
        RunOffThread([&] { Finish(first); });
        // Finish's close sequence sends WM_CLOSE to the window once.
        ASSERT_EQ(kept.received.size(), 1);
        EXPECT_EQ(kept.received[0].first, quint32(WM_CLOSE));
    }

    // Answered Yes: activated and closed; a second logout finds no window and asks nothing.
    QFile::remove(log);
    qputenv("PAVREL_MESSAGEBOX_REPLY", QByteArray::number(IDYES));
    CEngineLink second;
    ASSERT_TRUE(StartRemote(second, dir.path() + "/Box"));
    Client client(GROUPWISE_REMOTE_WINDOW_TITLE);
    // A window of the same class under another title: nothing is asked about it at logout, yet
    // Finish closes it.
    Client other("Novell GroupWise - Mailbox");
    RunOffThread([&] {
        EXPECT_TRUE(second.SendRecord(&logout, ENGINE_RECORD_LOGOUT));
        // The second logout finds no client window, so the log still holds a single line.
        EXPECT_TRUE(second.SendRecord(&logout, ENGINE_RECORD_LOGOUT));
    });
    EXPECT_EQ(logLines(), QStringList{question});
    ASSERT_EQ(client.received.size(), 2);
    EXPECT_EQ(client.received[0], qMakePair(quint32(WM_ACTIVATE), quint64(WA_ACTIVE)));
    EXPECT_EQ(client.received[1].first, quint32(WM_CLOSE));
    EXPECT_TRUE(other.received.isEmpty()) << "a client window of another title is not asked about";
    RunOffThread([&] { Finish(second); });
    EXPECT_EQ(other.received.size(), 1);
    // Finish asks nothing either.
    EXPECT_EQ(logLines().size(), 1);
    // Unset so the next test, which requires the log variable to be empty, starts without them.
    qunsetenv("PAVREL_MESSAGEBOX_LOG");
    qunsetenv("PAVREL_MESSAGEBOX_REPLY");
}

// Without a display (the engine runs on the offscreen platform here, and no test answers its boxes)
// nobody can answer the logout's question: the engine takes the box's default answer, closes the
// client, and answers the record instead of waiting for good.
TEST_F(EngineEndToEnd, WithoutADisplayTheLogoutQuestionTakesItsDefaultAnswer) {
    ASSERT_TRUE(qEnvironmentVariableIsEmpty("PAVREL_MESSAGEBOX_LOG"));
    ASSERT_EQ(qgetenv("QT_QPA_PLATFORM"), "offscreen");
    ASSERT_TRUE(StartRemote(link, dir.path() + "/Box"));
    QList<QPair<quint32, quint64>> received;
    COsWindow client;
    client.SetHandler([&](const OsMessage& message) {
        received.append({message.message, message.wParam});
        if (message.message == WM_CLOSE)
            client.Destroy();
        return 0;
    });
    ASSERT_TRUE(client.Create(GROUPWISE_CLIENT_WINDOW_CLASS, GROUPWISE_REMOTE_WINDOW_TITLE));

    std::atomic<bool> done{false};
    bool answered = false;
    // Sent on its own thread so this one can give up after the wait. answered is written before
    // done and read only after join.
    std::thread sender([&] {
        CEngineRecord logout{};
        logout.Format = int16_t(ENGINE_RECORD_FORMAT);
        answered = link.SendRecord(&logout, ENGINE_RECORD_LOGOUT);
        CloseThreadConnections();
        done = true;
    });
    const bool inTime = WaitFor([&] { return done.load(); }, 20000);
    if (!inTime)
        KillProcessesByExePath(link.GetEnginePath()); // the send then fails, and the thread ends
    sender.join();
    ASSERT_TRUE(inTime) << "the logout record was never answered";
    EXPECT_TRUE(answered);
    // Activated and then closed, the same sequence as an answer Yes.
    ASSERT_EQ(received.size(), 2);
    EXPECT_EQ(received[0], qMakePair(quint32(WM_ACTIVATE), quint64(WA_ACTIVE)));
    EXPECT_EQ(received[1].first, quint32(WM_CLOSE));
    RunOffThread([&] { Finish(link); });
}

TEST_F(EngineEndToEnd, AClientWindowThatNeverAnswersHoldsNeitherTheEngineNorItsSender) {
    // The user answers Yes at logout, so every message to a client window is sent: at the engine's
    // start, at logout (activate, close) and in the close rounds, for the finish record and again
    // for the close.
    qputenv("PAVREL_MESSAGEBOX_LOG", (dir.path() + "/boxes.log").toUtf8());
    qputenv("PAVREL_MESSAGEBOX_REPLY", QByteArray::number(IDYES));
    // This thread handles no events while the run goes on: the window takes messages and never
    // answers them.
    COsWindow hung;
    ASSERT_TRUE(hung.Create(GROUPWISE_CLIENT_WINDOW_CLASS, GROUPWISE_REMOTE_WINDOW_TITLE));
    std::atomic<bool> done{false};
    // Written by the run thread and read only after join.
    bool started = false, finished = false;
    std::thread run([&] {
        started = StartRemote(link, dir.path() + "/Box");
        if (started) {
            CEngineRecord finish{};
            finish.Format = int16_t(ENGINE_RECORD_FORMAT);
            finished = link.SendRecord(&finish, ENGINE_RECORD_FINISH);
        }
        CloseThreadConnections();
        done = true;
    });
    QElapsedTimer timer;
    timer.start();
    // Polls for up to 30 s while handling no events, so hung never answers anything sent to it.
    while (!done && timer.elapsed() < 30000)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const bool inTime = done;
    hung.Destroy(); // lets an engine that waits for it go on, so the run can end in any case
    run.join();
    qunsetenv("PAVREL_MESSAGEBOX_LOG");
    qunsetenv("PAVREL_MESSAGEBOX_REPLY");
    EXPECT_TRUE(inTime) << "the run waited for a window that never answers";
    EXPECT_TRUE(started);
    EXPECT_TRUE(finished);
    // The engine process must end within 10 s. If it does not, it is killed so that it does not
    // outlive the test.
    const bool ended = WaitFor([&] { return FindProcessByExeName(link.GetEnginePath()) == 0; }, 10000);
    EXPECT_TRUE(ended);
    if (!ended)
        KillProcessesByExePath(link.GetEnginePath());
}

TEST_F(EngineEndToEnd, AnExplicitCommandLineOpensAPreparedMailboxOnlyWhenItIsTheEnginesOwn) {
    const QString prepared = MakeMailboxFolder(dir.path() + "/Prepared");
    // The remote switch followed by the quoted prepared path. The engine opens this mailbox
    // instead of making one under Made.
    const QString commandLine = CLIENT_SWITCH_REMOTE + "\"" + prepared + "\"";
    auto start = [&](CEngineLink& link) {
        return link.StartEngine(5, "", "", "", "", commandLine, "", dir.path() + "/Made", "", "", "", 0, "",
                                0, 0);
    };
    ASSERT_TRUE(start(link));
    ASSERT_TRUE(link.SendFolderName("Explicit\\"));
    Finish(link);
    CGWStoreView view;
    ASSERT_TRUE(view.Open(prepared));
    // The folder record landed in the prepared mailbox.
    EXPECT_TRUE(view.FolderTree().ChildNames().contains("Explicit"));
    // Closed before the template file is changed below.
    view.Close();

    // A template file altered, then one missing: the login fails, the reply is 0 and the engine ends.
    QFile user(prepared + "rofdata/user.db");
    ASSERT_TRUE(user.open(QIODevice::ReadWrite));
    user.seek(5000);
    user.write("altered");
    user.close();
    // Round 0 starts on the altered file. After it the folder is made again and one template file
    // removed, so round 1 starts on a missing file.
    for (int round = 0; round < 2; ++round) {
        CEngineLink failing;
        EXPECT_FALSE(start(failing));
        // Both the engine window and the engine process must be gone within 5 s each.
        EXPECT_TRUE(WaitFor([&] { return FindWindow(QString(), failing.GetWindowTitle()).isNull(); }, 5000));
        EXPECT_TRUE(WaitFor([&] { return FindProcessByExeName(failing.GetEnginePath()) == 0; }, 5000));
        MakeMailboxFolder(prepared);
        ASSERT_TRUE(QFile::remove(prepared + "wpcsout/ofs/4/4c376771.fe1"));
    }
    CloseThreadConnections();
}
