// What our GroupWise API writes, read back through the read-only view: folders, messages with
// their properties and texts, attachments, recipients, address books. A message, and an address-book
// entry, is one item: the view sees none of it while it is held and all of it once it is released;
// every other setter writes through at once.
#include "GWAccount.h"
#include "GWAddressBook.h"
#include "GWAddressBookCollection.h"
#include "GWAddressBookEntry.h"
#include "GWAttachment.h"
#include "GWAttachmentCollection.h"
#include "GWEntryCollection.h"
#include "GWEntryField.h"
#include "GWEntryFieldCollection.h"
#include "GWFieldDefinition.h"
#include "GWFieldDefinitionCollection.h"
#include "GWFolder.h"
#include "GWFolderCollection.h"
#include "GWFormattedText.h"
#include "GWMessage.h"
#include "GWMessageCollection.h"
#include "GWRecipient.h"
#include "GWRecipientCollection.h"
#include "GWStoreView.h"
#include "MailboxFixture.h"
#include "TestSupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

#include <sys/resource.h>
#include <sys/stat.h>

namespace {} // namespace

// Each test gets its own temporary mailbox, a session logged into it, its root folder and that
// folder's subfolder collection. The field order matters: box is initialized from dir.path(), so
// dir must be declared above it, and both are ready before SetUp runs.
class GroupWiseStore : public ::testing::Test {
protected:
    // Each step needs the pointer the previous one filled, so an ASSERT stops SetUp at the first
    // failure. GWLastErrorText explains why the login helper gave back a null account.
    void SetUp() override {
        account = LoginToMailbox(box, &session);
        ASSERT_TRUE(account) << GWLastErrorText();
        ASSERT_EQ(account->GetRootFolder(&root), GW_S_OK);
        ASSERT_EQ(root->GetSubfolders(&subfolders), GW_S_OK);
    }

    // Uses EXPECT rather than ASSERT because ASSERT cannot be used in a function that returns a
    // value; on failure the caller gets a null pointer. The message stays held, and so invisible
    // to the view, for as long as a copy of the returned pointer lives.
    std::shared_ptr<CGWMessage> NewMessage(const QString& className) {
        std::shared_ptr<CGWMessageCollection> messages;
        EXPECT_EQ(root->GetMessages(&messages), GW_S_OK);
        std::shared_ptr<CGWMessage> message;
        EXPECT_EQ(messages->CreateByClass(CGWVariant::FromString(className), CGWVariant::FromI8(3),
                                          CGWVariant::FromI8(1), &message),
                  GW_S_OK);
        return message;
    }

    // Opens a fresh read-only view on each call, so it reads the store as it is now. An empty path
    // reads the root folder's messages. When nothing is found it returns a default message, so the
    // caller's checks fail instead of indexing an empty list.
    GWViewMessage ViewOnlyMessage(const QString& path = QString()) {
        CGWStoreView view;
        EXPECT_TRUE(view.Open(box));
        const auto messages = view.Messages(path);
        EXPECT_EQ(messages.size(), 1u);
        return messages.empty() ? GWViewMessage() : messages.front();
    }

    // Owns the temporary directory and removes it when the fixture is destroyed, after the other
    // fields are gone.
    QTemporaryDir dir;
    // Ends with '/', as MakeMailboxFolder returns it, so tests can append store file names such as
    // "gwstore.db-wal" directly.
    QString box = MakeMailboxFolder(dir.path() + "/Box");
    std::shared_ptr<CGWSession> session;
    std::shared_ptr<CGWAccount> account;
    std::shared_ptr<CGWFolder> root;
    std::shared_ptr<CGWFolderCollection> subfolders;
};

// A fresh mailbox's top folder takes its name from the last part of the path, without the trailing
// separator. Its children are exactly the system folders, in that order, and the account has one
// address book.
TEST_F(GroupWiseStore, ANewMailboxHasTheSystemFoldersAndOneAddressBook) {
    CGWStoreView view;
    ASSERT_TRUE(view.Open(box));
    const GWViewFolder tree = view.FolderTree();
    EXPECT_EQ(tree.name, "Box");
    EXPECT_EQ(tree.ChildNames(), GW_SYSTEM_FOLDER_NAMES);
    std::shared_ptr<CGWAddressBookCollection> books;
    ASSERT_EQ(account->GetAddressBooks(&books), GW_S_OK);
    int32_t count = 0;
    ASSERT_EQ(books->GetCount(&count), GW_S_OK);
    EXPECT_EQ(count, 1);
}

// Both lookup and uniqueness ignore case. Note that the error depends on the kind of bad name: an
// empty string is only not found, while an empty variant or an empty name to Add is an invalid
// argument.
TEST_F(GroupWiseStore, FolderNamesAreFoundWithoutRegardToCaseAndAreUnique) {
    std::shared_ptr<CGWFolder> folder;
    // A system folder is found under the lower-case spelling "mailbox".
    EXPECT_EQ(subfolders->ItemByName(CGWVariant::FromString("mailbox"), &folder), GW_S_OK);
    EXPECT_EQ(subfolders->ItemByName(CGWVariant::FromString("Projects"), &folder), GW_E_NOT_FOUND);
    EXPECT_EQ(subfolders->ItemByName(CGWVariant::FromString(""), &folder), GW_E_NOT_FOUND);
    ASSERT_EQ(subfolders->Add(CGWVariant::FromString("Projects"), CGWVariant(), &folder), GW_S_OK);
    // The clash is found without regard to case, so "PROJECTS" is refused and the stored name
    // keeps the casing of the first Add.
    EXPECT_EQ(subfolders->Add(CGWVariant::FromString("PROJECTS"), CGWVariant(), &folder), GW_E_EXISTS);
    EXPECT_EQ(subfolders->Add(CGWVariant::FromString(""), CGWVariant(), &folder), GW_E_INVALIDARG);
    // Any second argument other than an empty variant is refused, even before the name "X" is
    // looked at.
    EXPECT_EQ(subfolders->Add(CGWVariant::FromString("X"), CGWVariant::FromI4(0), &folder), GW_E_INVALIDARG);
    EXPECT_EQ(subfolders->ItemByName(CGWVariant(), &folder), GW_E_INVALIDARG);
    // The same folder is found under a third casing. The pointer is reused, so it now holds
    // "Projects" and not the result of any failed call.
    ASSERT_EQ(subfolders->ItemByName(CGWVariant::FromString("projects"), &folder), GW_S_OK);
    std::shared_ptr<CGWFolderCollection> inner;
    ASSERT_EQ(folder->GetSubfolders(&inner), GW_S_OK);
    std::shared_ptr<CGWFolder> year;
    // A name made only of digits is accepted for a nested folder.
    ASSERT_EQ(inner->Add(CGWVariant::FromString("2009"), CGWVariant(), &year), GW_S_OK);

    CGWStoreView view;
    ASSERT_TRUE(view.Open(box));
    const GWViewFolder tree = view.FolderTree();
    // The new folder comes after all the system folders, and its child shows up in the tree even
    // though it was made through a nested collection.
    ASSERT_EQ(tree.children.size(), size_t(GW_SYSTEM_FOLDER_NAMES.size() + 1));
    EXPECT_EQ(tree.children.back().name, "Projects");
    EXPECT_EQ(tree.children.back().ChildNames(), QStringList{"2009"});
}

// Create-time values, later setters and both texts of a mail come back from the view with their
// variant kinds, and the text formats follow which setter was used.
TEST_F(GroupWiseStore, AMailKeepsItsCreateValuesPropertiesAndTextsWithTheirKinds) {
    std::shared_ptr<CGWMessageCollection> messages;
    ASSERT_EQ(root->GetMessages(&messages), GW_S_OK);
    std::shared_ptr<CGWMessage> mail;
    // In the view, "ttt" comes back as CreateText3, 40000.25 as the Created date, 0x20 as
    // CreateFlags, and the last two variants as CreateVariant1 and CreateVariant2, each keeping
    // its kind.
    ASSERT_EQ(messages->CreateMail("", "", "ttt", 40000.25, 4, 0x20, 2, 0, CGWVariant::FromString(""),
                                   CGWVariant::FromDate(40322.5), &mail),
              GW_S_OK);
    EXPECT_EQ(mail->GetClassName(), GW_CLASS_MAIL);
    ASSERT_EQ(mail->SetFromText("Ann Example"), GW_S_OK);
    ASSERT_EQ(mail->SetPriority(3), GW_S_OK);
    ASSERT_EQ(mail->SetReplyDays(-1), GW_S_OK);
    std::shared_ptr<CGWFormattedText> subject, body;
    ASSERT_EQ(mail->GetSubject(&subject), GW_S_OK);
    ASSERT_EQ(subject->SetPlainText("Quarterly figures"), GW_S_OK);
    ASSERT_EQ(mail->GetBodyText(&body), GW_S_OK);
    ASSERT_EQ(body->SetRtfText("{\\rtf1 body}"), GW_S_OK);
    // A later value replaces the earlier one in place.
    ASSERT_EQ(mail->SetFromText("Bob"), GW_S_OK);

    {
        // A second view opened while the mail is held sees no message at all, although a dozen
        // setters have already returned success.
        CGWStoreView held;
        ASSERT_TRUE(held.Open(box));
        EXPECT_TRUE(held.Messages(QString()).empty()) << "nothing of a message shows while it is held";
    }
    // Dropping the last reference ends the item, and from here on the whole message is visible.
    mail.reset();
    GWViewMessage view = ViewOnlyMessage();
    EXPECT_EQ(view.className, GW_CLASS_MAIL);
    EXPECT_EQ(view.Property("CreateText3"), CGWVariant::FromString("ttt"));
    EXPECT_EQ(view.Property("Created"), CGWVariant::FromDate(40000.25));
    EXPECT_EQ(view.Property("CreateFlags"), CGWVariant::FromI4(0x20));
    EXPECT_EQ(view.Property("CreateVariant1"), CGWVariant::FromString(""));
    EXPECT_EQ(view.Property("CreateVariant2"), CGWVariant::FromDate(40322.5));
    EXPECT_EQ(view.Property(GW_PROPERTY_FROM_TEXT), CGWVariant::FromString("Bob"));
    // The From text sits at position 10, where the first SetFromText put it. The second call
    // overwrote that property; it did not append a new one after the texts.
    EXPECT_EQ(view.properties.at(10).name, GW_PROPERTY_FROM_TEXT);
    EXPECT_EQ(view.Property(GW_PROPERTY_PRIORITY), CGWVariant::FromI4(3));
    // A negative reply-day count is stored as given.
    EXPECT_EQ(view.Property(GW_PROPERTY_REPLY_DAYS), CGWVariant::FromI4(-1));
    EXPECT_EQ(view.subject, "Quarterly figures");
    // The format is recorded per text by the setter used: SetPlainText gives the plain format, and
    // SetRtfText gives RTF with its markup stored verbatim.
    EXPECT_EQ(view.subjectFormat, GW_TEXT_PLAIN);
    EXPECT_EQ(view.body, "{\\rtf1 body}");
    EXPECT_EQ(view.bodyFormat, GW_TEXT_RTF);

    // Texts handed out before the release still write, each on its own.
    ASSERT_EQ(subject->SetPlainText("Revised figures"), GW_S_OK);
    // The message is no longer held, so the subject object's write is seen by a fresh view at
    // once, without any further release.
    EXPECT_EQ(ViewOnlyMessage().subject, "Revised figures");
}

// Kinds are checked, not just values. Every refused create leaves the out pointer untouched, and
// setters that belong to another class of message are refused.
TEST_F(GroupWiseStore, RefusesArgumentsOfTheWrongKindAndPropertiesOfAnotherClass) {
    std::shared_ptr<CGWMessageCollection> messages;
    ASSERT_EQ(root->GetMessages(&messages), GW_S_OK);
    std::shared_ptr<CGWMessage> message;
    const CGWVariant text = CGWVariant::FromString("GW.MESSAGE.TASK");
    // The class string is valid, but the second variant is an I4 where an I8 is required, so the
    // call is refused.
    EXPECT_EQ(messages->CreateByClass(text, CGWVariant::FromI4(3), CGWVariant::FromI8(1), &message),
              GW_E_INVALIDARG);
    // A class name the API does not know is refused, even with correctly typed arguments.
    EXPECT_EQ(messages->CreateByClass(CGWVariant::FromString("GW.MESSAGE.OTHER"), CGWVariant::FromI8(3),
                                      CGWVariant::FromI8(1), &message),
              GW_E_INVALIDARG);
    // The empty variant fails the check on the tenth argument, which needs a string; an empty
    // string in that slot is accepted.
    EXPECT_EQ(messages->CreateMail("", "", "ttt", 1.0, 4, 0, 2, 0, CGWVariant(), CGWVariant::FromDate(1.0),
                                   &message),
              GW_E_INVALIDARG)
        << "an empty variant where a string belongs";
    // The last argument must be a date; an I4 with the same number is refused.
    EXPECT_EQ(messages->CreateMail("", "", "ttt", 1.0, 4, 0, 2, 0, CGWVariant::FromString(""),
                                   CGWVariant::FromI4(1), &message),
              GW_E_INVALIDARG);
    // A NaN create date is refused, just as infinity is later refused by SetStartDate.
    EXPECT_EQ(messages->CreateMail("", "", "ttt", std::nan(""), 4, 0, 2, 0, CGWVariant::FromString(""),
                                   CGWVariant::FromDate(1.0), &message),
              GW_E_INVALIDARG);
    // None of the failing creates wrote a message into the out pointer.
    EXPECT_FALSE(message);

    const std::shared_ptr<CGWMessage> appointment = NewMessage(GW_CLASS_APPOINTMENT);
    const std::shared_ptr<CGWMessage> task = NewMessage(GW_CLASS_TASK);
    const std::shared_ptr<CGWMessage> note = NewMessage(GW_CLASS_NOTE);
    // Each setter is checked against the message class: a due date on an appointment, a place on a
    // task and a start date on a note are all refused.
    EXPECT_EQ(appointment->SetDueDate(1.0), GW_E_INVALIDARG);
    EXPECT_EQ(task->SetPlace("Room"), GW_E_INVALIDARG);
    EXPECT_EQ(note->SetStartDate(1.0), GW_E_INVALIDARG);
    EXPECT_EQ(appointment->SetReplyDays(1), GW_E_INVALIDARG);
    EXPECT_EQ(appointment->SetStartDate(std::numeric_limits<double>::infinity()), GW_E_INVALIDARG);
    // Priority 4 is refused here, while the mail test above accepted 3.
    EXPECT_EQ(appointment->SetPriority(4), GW_E_INVALIDARG);
    // A task cannot be changed into a note, but setting its own class again is accepted.
    EXPECT_EQ(task->SetClassName(GW_CLASS_NOTE), GW_E_INVALIDARG);
    EXPECT_EQ(task->SetClassName(GW_CLASS_TASK), GW_S_OK);
    // A zero date is a valid value, not "no date".
    EXPECT_EQ(appointment->SetStartDate(0.0), GW_S_OK) << "the OLE date 0 is a date";
    EXPECT_EQ(task->SetDueDate(40001.0), GW_S_OK);
    // The class flag takes a negative value.
    EXPECT_EQ(note->SetClassFlag(-1), GW_S_OK);
}

// Attachment bytes are copied into the store when Add is called. Anything that is not an absolute
// path to a regular file is refused without being opened, and recipients keep the order they were
// added in.
TEST_F(GroupWiseStore, AttachmentsKeepTheirBytesAndRecipientsTheirOrder) {
    std::shared_ptr<CGWMessage> message = NewMessage(GW_CLASS_NOTE);
    std::shared_ptr<CGWAttachmentCollection> attachments;
    ASSERT_EQ(message->GetAttachments(&attachments), GW_S_OK);
    QByteArray bytes;
    // The pattern i*7 is cut to a char, so it covers every byte value, zero included. For example,
    // i = 37 gives 259, stored as 3.
    for (int i = 0; i < 200000; ++i)
        bytes.append(char(i * 7));
    const QString file = dir.path() + "/report.bin";
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    out.close();
    std::shared_ptr<CGWAttachment> attachment;
    // The third argument names the attachment. When it is an empty variant, as in the next call,
    // the file name "report.bin" is used instead.
    ASSERT_EQ(attachments->Add(CGWVariant::FromString(file), CGWVariant(),
                               CGWVariant::FromString("Report 2009.bin"), &attachment),
              GW_S_OK);
    ASSERT_EQ(attachments->Add(CGWVariant::FromString(file), CGWVariant(), CGWVariant(), &attachment),
              GW_S_OK);
    // The content is checked after the source file is gone, which shows the bytes were copied when
    // Add was called.
    ASSERT_TRUE(QFile::remove(file)) << "the bytes are in the store, the file may go";

    // Not files: refused at once, never waited on.
    const QString fifo = dir.path() + "/pipe";
    // Opening a named pipe for reading blocks until a writer appears, so the timer below shows
    // that Add refuses it without opening it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QElapsedTimer timer;
    timer.start();
    // A pipe, a directory and a path that no longer exists are all reported as not found. A
    // relative path is an invalid argument. All four together must take less than a second.
    EXPECT_EQ(attachments->Add(CGWVariant::FromString(fifo), CGWVariant(), CGWVariant::FromString("p"),
                               &attachment),
              GW_E_NOT_FOUND);
    EXPECT_EQ(attachments->Add(CGWVariant::FromString(dir.path()), CGWVariant(), CGWVariant(), &attachment),
              GW_E_NOT_FOUND);
    EXPECT_EQ(attachments->Add(CGWVariant::FromString(file), CGWVariant(), CGWVariant(), &attachment),
              GW_E_NOT_FOUND);
    EXPECT_EQ(
        attachments->Add(CGWVariant::FromString("relative.txt"), CGWVariant(), CGWVariant(), &attachment),
        GW_E_INVALIDARG);
    EXPECT_LT(timer.elapsed(), 1000);

    std::shared_ptr<CGWRecipientCollection> recipients;
    ASSERT_EQ(message->GetRecipients(&recipients), GW_S_OK);
    std::shared_ptr<CGWRecipient> recipient;
    // An empty address, an I4 type and type 3 are refused; the loop below shows that I8 types 0, 1
    // and 2 are accepted.
    EXPECT_EQ(recipients->Add("", CGWVariant::FromI8(0), &recipient), GW_E_INVALIDARG);
    EXPECT_EQ(recipients->Add("x@example.com", CGWVariant::FromI4(0), &recipient), GW_E_INVALIDARG);
    EXPECT_EQ(recipients->Add("x@example.com", CGWVariant::FromI8(3), &recipient), GW_E_INVALIDARG);
    for (const auto& [address, type] :
         {std::pair<QString, int64_t>{"b@example.com", 1}, {"a@example.com", 0}, {"c@example.com", 2}}) {
        ASSERT_EQ(recipients->Add(address, CGWVariant::FromI8(type), &recipient), GW_S_OK);
        ASSERT_EQ(recipient->SetDisplayName(address.left(1).toUpper()), GW_S_OK);
    }
    // recipient now points to the last one added, "c" with type 2. Its change to type 1 shows up
    // at index 2 in the view.
    EXPECT_EQ(recipient->SetType(CGWVariant::FromI8(1)), GW_S_OK);

    message.reset();
    const GWViewMessage view = ViewOnlyMessage();
    ASSERT_EQ(view.attachments.size(), 2u);
    EXPECT_EQ(view.attachments[0].displayName, "Report 2009.bin");
    EXPECT_EQ(view.attachments[1].displayName, "report.bin");
    // The full 200000 bytes are compared for both attachments, because both came from the same
    // file.
    EXPECT_TRUE(view.attachments[0].content == bytes);
    EXPECT_TRUE(view.attachments[1].content == bytes);
    ASSERT_EQ(view.recipients.size(), 3u);
    EXPECT_EQ(view.recipients[0].address, "b@example.com");
    EXPECT_EQ(view.recipients[0].type, 1);
    EXPECT_EQ(view.recipients[1].displayName, "A");
    EXPECT_EQ(view.recipients[2].type, 1);
}

// A held message ends its item when any other write comes in. A message whose part fails leaves
// nothing behind, and later messages are stored as usual.
TEST_F(GroupWiseStore, AMessageIsStoredWholeOrNotAtAll) {
    // Another write while a message is held ends its item first: the folder keeps its own rule and
    // the message is in the store from then on.
    std::shared_ptr<CGWMessage> first = NewMessage(GW_CLASS_TASK);
    // The first task is held, with its due date not yet visible.
    ASSERT_EQ(first->SetDueDate(40001.0), GW_S_OK);
    std::shared_ptr<CGWFolder> folder;
    // Adding a folder is another write, so it ends the held item of the first message; the view
    // then sees that message's due date at once.
    ASSERT_EQ(subfolders->Add(CGWVariant::FromString("Projects"), CGWVariant(), &folder), GW_S_OK);
    EXPECT_EQ(ViewOnlyMessage().Property(GW_PROPERTY_DUE_DATE), CGWVariant::FromDate(40001.0));
    // After its item has ended, the message's setters write through one by one, like any other
    // setter.
    EXPECT_EQ(first->SetFromText("late"), GW_S_OK) << "a later value writes on its own";
    first.reset();

    // A store that cannot take a part of the next message (its files may not grow) drops all of it,
    // and nothing more is written for that message.
    const QString file = dir.path() + "/big.bin";
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // The file is 4 MiB (4 << 20 = 4194304 bytes), larger than the limit set below.
    out.write(QByteArray(4 << 20, 'b'));
    out.close();
    std::shared_ptr<CGWMessageCollection> messages;
    ASSERT_EQ(folder->GetMessages(&messages), GW_S_OK);
    std::shared_ptr<CGWMessage> second;
    ASSERT_EQ(messages->CreateByClass(CGWVariant::FromString(GW_CLASS_NOTE), CGWVariant::FromI8(3),
                                      CGWVariant::FromI8(1), &second),
              GW_S_OK);
    // The second message is held in Projects with one property, so there is something that must be
    // rolled back.
    ASSERT_EQ(second->SetNoteDate(40002.0), GW_S_OK);
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // With SIGXFSZ ignored, a write past the file-size limit fails with an error instead of
    // killing the test process.
    const auto previousHandler = ::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // 2 << 20 = 2 MiB, half the attachment. The limit applies to every file this process writes,
    // including the store's own files.
    small.rlim_cur = 2 << 20;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    std::shared_ptr<CGWAttachmentCollection> attachments;
    ASSERT_EQ(second->GetAttachments(&attachments), GW_S_OK);
    std::shared_ptr<CGWAttachment> attachment;
    const GWRESULT added =
        attachments->Add(CGWVariant::FromString(file), CGWVariant(), CGWVariant(), &attachment);
    // The Add may succeed if the store only writes at the end of the item. If it fails, the error
    // is GW_E_STORE, and every later setter on the same message reports the same error.
    if (GWFailed(added)) {
        EXPECT_EQ(added, GW_E_STORE);
        EXPECT_EQ(second->SetFromText("after the failure"), GW_E_STORE);
    }
    // The limit must stay in force until this reset, because the commit or rollback happens here.
    // Only after it are the limit and the signal handler restored.
    second.reset(); // the item ends here: committed, or rolled back when a part failed
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, previousHandler);

    CGWStoreView view;
    ASSERT_TRUE(view.Open(box));
    // Projects is empty, and the root still holds only the first message, with the last From text
    // written through.
    EXPECT_TRUE(view.Messages("Projects").empty()) << "nothing of the failed message stays";
    ASSERT_EQ(view.Messages(QString()).size(), 1u);
    EXPECT_EQ(view.Messages(QString()).front().Property(GW_PROPERTY_FROM_TEXT),
              CGWVariant::FromString("late"));

    // The store goes on: the next message is whole.
    std::shared_ptr<CGWMessage> third;
    // The store takes a new message after the failure; the same collection is reused.
    ASSERT_EQ(messages->CreateByClass(CGWVariant::FromString(GW_CLASS_NOTE), CGWVariant::FromI8(3),
                                      CGWVariant::FromI8(1), &third),
              GW_S_OK);
    ASSERT_EQ(third->SetNoteDate(40003.0), GW_S_OK);
    third.reset();
    // The view opened before the third message existed still sees it, so Messages reads the store
    // again on each call.
    ASSERT_EQ(view.Messages("Projects").size(), 1u);
    EXPECT_EQ(view.Messages("Projects").front().Property(GW_PROPERTY_NOTE_DATE),
              CGWVariant::FromDate(40003.0));
}

// Address books are unique without regard to case. Entry fields need a definition in the book, and
// entries and definitions keep their order.
TEST_F(GroupWiseStore, AddressBookEntriesNeedDefinedFieldsAndKeepThemInOrder) {
    std::shared_ptr<CGWAddressBookCollection> books;
    ASSERT_EQ(account->GetAddressBooks(&books), GW_S_OK);
    std::shared_ptr<CGWAddressBook> book;
    ASSERT_EQ(books->Add(CGWVariant::FromString("Migrated Address Book"), &book), GW_S_OK);
    std::shared_ptr<CGWAddressBook> twice;
    // Like folders, book names clash without regard to case, and an empty name is an invalid
    // argument.
    EXPECT_EQ(books->Add(CGWVariant::FromString("migrated address book"), &twice), GW_E_EXISTS);
    EXPECT_EQ(books->Add(CGWVariant::FromString(""), &twice), GW_E_INVALIDARG);
    int32_t count = 0;
    ASSERT_EQ(books->GetCount(&count), GW_S_OK);
    // The count includes the default book.
    EXPECT_EQ(count, 2);

    std::shared_ptr<CGWEntryCollection> entries;
    ASSERT_EQ(book->GetEntries(&entries), GW_S_OK);
    std::shared_ptr<CGWAddressBookEntry> entry;
    // The fourth argument must be an I4 here, the reverse of CreateByClass, which needs I8.
    EXPECT_EQ(entries->Add(CGWVariant::FromString("Ann"), CGWVariant::FromString("ann@example.com"),
                           CGWVariant::FromString("other"), CGWVariant::FromI8(1), &entry),
              GW_E_INVALIDARG);
    ASSERT_EQ(entries->Add(CGWVariant::FromString("Ann"), CGWVariant::FromString("ann@example.com"),
                           CGWVariant::FromString("other"), CGWVariant::FromI4(1), &entry),
              GW_S_OK);
    std::shared_ptr<CGWEntryFieldCollection> fields;
    ASSERT_EQ(entry->GetFields(&fields), GW_S_OK);
    std::shared_ptr<CGWEntryField> field;
    // Organization is already defined in a new book. Suffix is not yet defined, so it is not
    // found, and a defined field refuses a value that is not a string.
    ASSERT_EQ(fields->Add("Organization", 1, CGWVariant::FromString("Example Ltd"), &field), GW_S_OK);
    EXPECT_EQ(fields->Add("Suffix", 1, CGWVariant::FromString("Jr."), &field), GW_E_NOT_FOUND);
    EXPECT_EQ(fields->Add("Organization", 1, CGWVariant::FromI4(1), &field), GW_E_INVALIDARG);

    std::shared_ptr<CGWFieldDefinitionCollection> definitions;
    ASSERT_EQ(book->GetFieldDefinitions(&definitions), GW_S_OK);
    std::shared_ptr<CGWFieldDefinition> definition;
    // Find ignores case in the name, takes its second argument as an I4 and refuses an I8.
    EXPECT_EQ(definitions->Find(CGWVariant::FromString("suffix"), CGWVariant::FromI4(1), &definition),
              GW_E_NOT_FOUND);
    EXPECT_EQ(definitions->Find(CGWVariant::FromString("organization"), CGWVariant::FromI4(1), &definition),
              GW_S_OK);
    EXPECT_EQ(definitions->Find(CGWVariant::FromString("Organization"), CGWVariant::FromI8(1), &definition),
              GW_E_INVALIDARG);
    // A definition of type 2 is refused and type 1 is accepted. A second Suffix differing only in
    // case already exists.
    EXPECT_EQ(definitions->Add("Suffix", 2, &definition), GW_E_INVALIDARG);
    ASSERT_EQ(definitions->Add("Suffix", 1, &definition), GW_S_OK);
    EXPECT_EQ(definitions->Add("SUFFIX", 1, &definition), GW_E_EXISTS);
    // Once the definition exists, the same held entry accepts the field that was refused above.
    ASSERT_EQ(fields->Add("Suffix", 1, CGWVariant::FromString("Jr."), &field), GW_S_OK);
    entry.reset(); // the entry's item ends: it is in the store from here on

    CGWStoreView view;
    ASSERT_TRUE(view.Open(box));
    const auto viewBooks = view.AddressBooks();
    ASSERT_EQ(viewBooks.size(), 2u);
    // The default book comes first, then the added book in creation order.
    EXPECT_EQ(viewBooks[0].name, GW_DEFAULT_ADDRESS_BOOK);
    EXPECT_EQ(viewBooks[1].name, "Migrated Address Book");
    // The new definition is added after all the existing ones.
    EXPECT_EQ(viewBooks[1].fieldDefinitions.last(), "Suffix");
    ASSERT_EQ(viewBooks[1].entries.size(), 1u);
    const GWViewEntry& viewEntry = viewBooks[1].entries[0];
    EXPECT_EQ(viewEntry.displayName, "Ann");
    EXPECT_EQ(viewEntry.emailAddress, "ann@example.com");
    EXPECT_EQ(viewEntry.kind, "other");
    // Only the two accepted fields are kept, in the order they were added; the refused Adds left
    // nothing behind.
    ASSERT_EQ(viewEntry.fields.size(), 2u);
    EXPECT_EQ(viewEntry.fields[0].name, "Organization");
    EXPECT_EQ(viewEntry.fields[1].value, CGWVariant::FromString("Jr."));
}

TEST_F(GroupWiseStore, AnAddressBookEntryIsStoredWholeOrNotAtAll) {
    std::shared_ptr<CGWAddressBookCollection> books;
    ASSERT_EQ(account->GetAddressBooks(&books), GW_S_OK);
    std::shared_ptr<CGWAddressBook> book;
    ASSERT_EQ(books->Add(CGWVariant::FromString("Migrated Address Book"), &book), GW_S_OK);
    std::shared_ptr<CGWEntryCollection> entries;
    ASSERT_EQ(book->GetEntries(&entries), GW_S_OK);
    std::shared_ptr<CGWFieldDefinitionCollection> definitions;
    ASSERT_EQ(book->GetFieldDefinitions(&definitions), GW_S_OK);
    // An entry with a standard field and one whose definition is added for it on the way.
    const auto addEntry = [&](const QString& name, const QString& extraField) {
        std::shared_ptr<CGWAddressBookEntry> entry;
        EXPECT_EQ(entries->Add(CGWVariant::FromString(name), CGWVariant::FromString(name + "@example.com"),
                               CGWVariant::FromString("other"), CGWVariant::FromI4(1), &entry),
                  GW_S_OK);
        std::shared_ptr<CGWEntryFieldCollection> fields;
        EXPECT_EQ(entry->GetFields(&fields), GW_S_OK);
        std::shared_ptr<CGWEntryField> field;
        EXPECT_EQ(fields->Add("Organization", 1, CGWVariant::FromString("Example Ltd"), &field), GW_S_OK);
        std::shared_ptr<CGWFieldDefinition> definition;
        EXPECT_EQ(definitions->Add(extraField, 1, &definition), GW_S_OK);
        EXPECT_EQ(fields->Add(extraField, 1, CGWVariant::FromString("x"), &field), GW_S_OK);
        return entry;
    };
    // Lists each entry of the newest book as "name:field count", followed by the definitions after
    // the standard ones. For example, after Ann is committed it gives {"Ann:2", "Suffix"}. It
    // opens a fresh view each time.
    const auto stored = [&] {
        CGWStoreView view;
        EXPECT_TRUE(view.Open(box));
        const auto viewBooks = view.AddressBooks();
        QStringList names;
        for (const GWViewEntry& entry : viewBooks.back().entries)
            names << entry.displayName + ":" + QString::number(entry.fields.size());
        // Cutting off GW_STANDARD_FIELD_NAMES.size() entries relies on the standard definitions
        // coming first.
        return names + viewBooks.back().fieldDefinitions.mid(GW_STANDARD_FIELD_NAMES.size());
    };

    std::shared_ptr<CGWAddressBookEntry> ann = addEntry("Ann", "Suffix");
    // While the entry is held, not even its new Suffix definition is visible.
    EXPECT_EQ(stored(), QStringList()) << "nothing of an entry is seen while it is held";
    ann.reset();
    EXPECT_EQ(stored(), QStringList({"Ann:2", "Suffix"}));

    // A store whose files may not grow cannot take the next entry: none of it stays, not even the
    // definition added for it, and the failure is counted.
    std::shared_ptr<CGWAddressBookEntry> bob = addEntry("Bob", "Nickname");
    // The failure counter is read before the limit is set; it must grow when the entry's commit
    // fails.
    const quint64 failuresBefore = GWStoreFailureCount();
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previousHandler = ::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // The limit is the current size of gwstore.db-wal, so that file cannot grow past what it holds
    // now. If the file does not exist, QFileInfo reports size 0 and no file may grow at all.
    small.rlim_cur = rlim_t(QFileInfo(box + "gwstore.db-wal").size());
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // Bob's item ends here, under the limit, and its commit fails.
    bob.reset();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, previousHandler);
    EXPECT_GT(GWStoreFailureCount(), failuresBefore);
    // Neither Bob nor the Nickname definition is stored, and Ann's entry is unchanged.
    EXPECT_EQ(stored(), QStringList({"Ann:2", "Suffix"}));
}
