// The item writers inside this process, read back through the store view: the fields each writer
// sets, flags and reply days, bodies by their files, recipients, and the attachment list consumed
// on every way out.
#include "EngineWriteSupport.h"
#include "GWMessage.h"
#include "GWStoreView.h"
#include "ItemWriters.h"
#include "TestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

// Each test logs into a fresh mailbox under dir and selects Items. dir is declared before engine,
// so the engine is destroyed before the folder is deleted.
class EngineWriters : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(engine.LoginRemote(dir.path() + "/Box"), 1);
        engine.Folder("Items\\");
    }

    // A new view on each call sees everything written so far. EXPECT is used rather than ASSERT
    // because ASSERT needs a function returning void.
    std::vector<GWViewMessage> Messages() {
        CGWStoreView view;
        EXPECT_TRUE(view.Open(engine.Mailbox()));
        return view.Messages("Items");
    }

    GWViewMessage Last() {
        const auto messages = Messages();
        // A default message when none was written, so field checks fail instead of indexing an
        // empty list.
        return messages.empty() ? GWViewMessage() : messages.back();
    }

    void WriteMail(const std::function<void(CEngineMailRecord&)>& fill) {
        auto mail = NewItemRecord<CEngineMailRecord>();
        // Created is fixed before fill so reply days can be measured from 40000.75.
        mail->Created = 40000.75;
        fill(*mail);
        engine.Item(ENGINE_RECORD_MAIL, *mail);
    }

    QTemporaryDir dir;
    InProcessEngine engine;
};

TEST_F(EngineWriters, MailFlagsPriorityAndReplyDays) {
    // ReturnReceipt "1" alone sets flag 0x20 and receipt 1, and importance maps as
    // PriorityFromFlag does. Reply mode 2 and its days are set only for a nonzero, finite ReplyBy.
    // The days are ReplyBy minus Created cut toward zero, so -1.75 gives -1, not -2.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        QString returnReceipt, importance;
        double replyBy;
        int flags, receipt, priority;
        bool reply;
        int days;
    } cases[] = {
        {"1", "1", 0, 0x20, 1, 3, false, 0},   {"0", "3", 40002.0, 0, 0, 1, true, 1}, // 1.25 days later: 1
        {"", "", 39999.0, 0, 0, 2, true, -1},                                         // 1.75 days before: -1
        {"x", "2", nan, 0, 0, 2, false, 0},                                           // not a finite date
        {"1", "", 1e12, 0x20, 1, 2, false, 0}, // more days than 32 bits hold
    };
    for (const auto& c : cases) {
        WriteMail([&](CEngineMailRecord& mail) {
            mail.ReturnReceipt.Set(c.returnReceipt);
            mail.Importance.Set(c.importance);
            mail.ReplyBy = c.replyBy;
        });
        const GWViewMessage mail = Last();
        SCOPED_TRACE(c.returnReceipt + "/" + c.importance + "/" + QString::number(c.replyBy));
        EXPECT_EQ(mail.className, GW_CLASS_MAIL);
        EXPECT_EQ(mail.Property("CreateFlags"), CGWVariant::FromI4(c.flags));
        EXPECT_EQ(mail.Property("Created"), CGWVariant::FromDate(40000.75));
        // These two properties are set the same on every mail, whatever the record holds.
        EXPECT_EQ(mail.Property("CreateText3"), CGWVariant::FromString("ttt"));
        EXPECT_EQ(mail.Property("CreateVariant2"), CGWVariant::FromDate(MailCreateDate()));
        EXPECT_EQ(mail.Property(GW_PROPERTY_RETURN_RECEIPT), CGWVariant::FromI4(c.receipt));
        EXPECT_EQ(mail.Property(GW_PROPERTY_PRIORITY), CGWVariant::FromI4(c.priority));
        EXPECT_EQ(mail.HasProperty(GW_PROPERTY_REPLY_MODE), c.reply);
        if (c.reply) {
            EXPECT_EQ(mail.Property(GW_PROPERTY_REPLY_MODE), CGWVariant::FromI4(2));
            EXPECT_EQ(mail.Property(GW_PROPERTY_REPLY_DAYS), CGWVariant::FromI4(c.days));
        }
    }
    // The fixed creation date: day 40322 plus 12:30:20 as a fraction of a day.
    EXPECT_EQ(MailCreateDate(), 40322.0 + (12 * 3600 + 30 * 60 + 20) / 86400.0);
}

TEST_F(EngineWriters, RecipientsInOrderWithNamesByPosition) {
    WriteMail([](CEngineMailRecord& mail) {
        // Split as SplitList does it: ann, an empty entry, bob. Names pair by position, so "Ann"
        // names only the first.
        mail.SendTo.Set(";ann@example.com;;bob@example.com;");
        mail.SendToNames.Set("Ann");
        mail.CopyTo.Set("cid@example.com");
        mail.CopyToNames.Set("Cid");
        // An empty blind copy list adds no recipient.
        mail.BlindCopyTo.Set("");
        mail.FromName.Set("Sender");
        mail.Subject.Set("Hello");
    });
    const GWViewMessage mail = Last();
    EXPECT_EQ(mail.Property(GW_PROPERTY_FROM_TEXT), CGWVariant::FromString("Sender"));
    EXPECT_EQ(mail.subject, "Hello");
    EXPECT_TRUE(mail.body.isNull()) << "no body file named, no body set";
    ASSERT_EQ(mail.recipients.size(), 3u);
    EXPECT_EQ(mail.recipients[0].address, "ann@example.com");
    EXPECT_EQ(mail.recipients[0].displayName, "Ann");
    EXPECT_EQ(mail.recipients[0].type, 0);
    // The empty entry between two ";" is offered and refused; the missing name is the address.
    EXPECT_EQ(mail.recipients[1].address, "bob@example.com");
    EXPECT_EQ(mail.recipients[1].displayName, "bob@example.com");
    EXPECT_EQ(mail.recipients[2].address, "cid@example.com");
    // Copy recipients are type 1 and follow the To list.
    EXPECT_EQ(mail.recipients[2].type, 1);
}

TEST_F(EngineWriters, AppointmentTaskAndNoteFields) {
    // Confidential "1" gives -1 and anything else 0. A Start of 0.0 is stored as given, unlike a
    // zero ReplyBy on mail.
    for (const QString& confidential : {QString("1"), QString("0")}) {
        auto appointment = NewItemRecord<CEngineAppointmentRecord>();
        appointment->Subject.Set("Review");
        appointment->FromName.Set("Organizer");
        appointment->Location.Set("Room 4");
        appointment->Start = 0.0;
        appointment->End = 40001.5;
        appointment->ReturnReceipt.Set("1");
        appointment->OrgConfidential.Set(confidential);
        engine.Item(ENGINE_RECORD_APPOINTMENT, *appointment);
        const GWViewMessage m = Last();
        EXPECT_EQ(m.className, GW_CLASS_APPOINTMENT);
        EXPECT_EQ(m.Property("CreateValue1"), CGWVariant::FromI8(3));
        EXPECT_EQ(m.Property("CreateValue2"), CGWVariant::FromI8(1));
        EXPECT_EQ(m.Property(GW_PROPERTY_CONFIDENTIAL), CGWVariant::FromI4(confidential == "1" ? -1 : 0));
        EXPECT_EQ(m.Property(GW_PROPERTY_PLACE), CGWVariant::FromString("Room 4"));
        EXPECT_EQ(m.Property(GW_PROPERTY_START_DATE), CGWVariant::FromDate(0.0));
        EXPECT_EQ(m.Property(GW_PROPERTY_END_DATE), CGWVariant::FromDate(40001.5));
        EXPECT_EQ(m.Property(GW_PROPERTY_RETURN_RECEIPT), CGWVariant::FromI4(1));
        EXPECT_EQ(m.Property(GW_PROPERTY_CLASS_FLAG), CGWVariant::FromI4(-1));
        EXPECT_EQ(m.Property(GW_PROPERTY_FROM_TEXT), CGWVariant::FromString("Organizer"));
        EXPECT_EQ(m.subject, "Review");
        // No recipient fields are set on this record, so none are written.
        EXPECT_TRUE(m.recipients.empty());
    }

    auto task = NewItemRecord<CEngineTaskRecord>();
    task->Subject.Set("Report");
    task->Start = 40010.0;
    task->Due = 0.0;
    engine.Item(ENGINE_RECORD_TASK, *task);
    GWViewMessage m = Last();
    EXPECT_EQ(m.className, GW_CLASS_TASK);
    EXPECT_EQ(m.Property(GW_PROPERTY_START_DATE), CGWVariant::FromDate(40010.0));
    EXPECT_EQ(m.Property(GW_PROPERTY_DUE_DATE), CGWVariant::FromDate(0.0));
    EXPECT_EQ(m.Property(GW_PROPERTY_CLASS_FLAG), CGWVariant::FromI4(-1));

    auto note = NewItemRecord<CEngineNoteRecord>();
    note->Subject.Set("Diary");
    note->Created = 40020.25;
    engine.Item(ENGINE_RECORD_NOTE, *note);
    m = Last();
    EXPECT_EQ(m.className, GW_CLASS_NOTE);
    EXPECT_EQ(m.Property(GW_PROPERTY_NOTE_DATE), CGWVariant::FromDate(40020.25));
    EXPECT_EQ(m.Property(GW_PROPERTY_CLASS_FLAG), CGWVariant::FromI4(-1));
    EXPECT_EQ(m.subject, "Diary");
    // Two appointments, one task and one note.
    EXPECT_EQ(Messages().size(), 4u);
}

TEST_F(EngineWriters, TheBodyComesFromTheFirstUsableFile) {
    const QString rtf = WriteBodyFile(BODY_TEXT_FILE_RTF, "{\\rtf1 rich}");
    const QString txt = WriteBodyFile(BODY_TEXT_FILE_TXT, "plain");
    const QString empty = WriteBodyFile("empty.txt", "");
    const QString missing = ExchangeFolder() + "missing.rtf";
    // Bodies are UTF-16 files. A missing RTF path falls through to the text path, and an empty
    // file gives an empty but non-null plain body. With no usable file, a folder included, the
    // body stays null with no format.
    const struct {
        QString body, rtfPath, textPath;
        QString expected; // null: no body set
        GWTextFormat format;
    } cases[] = {
        {"", rtf, txt, "{\\rtf1 rich}", GW_TEXT_RTF},
        {"", missing, txt, "plain", GW_TEXT_PLAIN},
        {txt, missing, "", "plain", GW_TEXT_PLAIN},
        {"", "", empty, "", GW_TEXT_PLAIN},
        {"", "", "", QString(), GW_TEXT_NONE},
        {"", ExchangeFolder(), "", QString(), GW_TEXT_NONE}, // a folder is not a body file
    };
    // The same txt file serves several rows, so reading a body file does not delete it.
    for (const auto& c : cases) {
        auto note = NewItemRecord<CEngineNoteRecord>();
        note->BodyPath.Set(c.body);
        note->RtfBodyPath.Set(c.rtfPath);
        note->TextBodyPath.Set(c.textPath);
        engine.Item(ENGINE_RECORD_NOTE, *note);
        const GWViewMessage m = Last();
        EXPECT_EQ(m.body, c.expected) << c.rtfPath << c.textPath;
        // Null and empty are told apart: empty means a body was set from an empty file.
        EXPECT_EQ(m.body.isNull(), c.expected.isNull());
        EXPECT_EQ(m.bodyFormat, c.format);
    }
}

TEST_F(EngineWriters, ADroppedItemStillConsumesItsAttachmentList) {
    // No current folder after a logout and a new login without a folder record: items are dropped.
    InProcessEngine fresh;
    ASSERT_EQ(fresh.LoginRemote(dir.path() + "/Other"), 1);
    const QString folder = ExchangeFolder();
    for (uint32_t type :
         {ENGINE_RECORD_MAIL, ENGINE_RECORD_APPOINTMENT, ENGINE_RECORD_TASK, ENGINE_RECORD_NOTE}) {
        // Each item type gets its own list with one detached file.
        WriteAttachmentList(DetachFile("orphan.txt", "orphan"));
        switch (type) {
        case ENGINE_RECORD_MAIL:
            fresh.Item(type, *NewItemRecord<CEngineMailRecord>());
            break;
        case ENGINE_RECORD_APPOINTMENT:
            fresh.Item(type, *NewItemRecord<CEngineAppointmentRecord>());
            break;
        case ENGINE_RECORD_TASK:
            fresh.Item(type, *NewItemRecord<CEngineTaskRecord>());
            break;
        default:
            fresh.Item(type, *NewItemRecord<CEngineNoteRecord>());
            break;
        }
        // Dropping the item still deletes the list and the file it names.
        EXPECT_FALSE(QFile::exists(folder + ATTACHMENT_LIST_FILE)) << type;
        EXPECT_FALSE(QFile::exists(folder + "orphan.txt")) << type;
        EXPECT_EQ(fresh.dialog.GetItemShortfall().refusal, "there is no folder to write it into") << type;
        // A record of the wrong size is no item: answered 0, and its list goes all the same.
        WriteAttachmentList(DetachFile("orphan.txt", "orphan"));
        // Sent to the fixture's engine, which has a folder, so only the wrong size causes the 0.
        EXPECT_EQ(engine.dialog.DispatchRecord(type, QByteArray(100, '\0')), 0) << type;
        EXPECT_FALSE(QFile::exists(folder + "orphan.txt")) << type;
    }
    // The next item in a folder gets nothing of them.
    engine.Item(ENGINE_RECORD_NOTE, *NewItemRecord<CEngineNoteRecord>());
    EXPECT_TRUE(Last().attachments.empty());
}

TEST_F(EngineWriters, AttachmentsWithAMissingNameTakeTheFilesName) {
    QStringList list = DetachFile("first.txt", "1");
    // A path line with no name line; its file is written just after.
    list += QStringList{"<FP>" + ExchangeFolder() + "second.txt"};
    WriteBytes(ExchangeFolder() + "second.txt", "2");
    // Written before the list exists, so this task gets no attachments.
    engine.Item(ENGINE_RECORD_TASK, *NewItemRecord<CEngineTaskRecord>());
    WriteAttachmentList(list);
    engine.Item(ENGINE_RECORD_TASK, *NewItemRecord<CEngineTaskRecord>());
    const auto messages = Messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_TRUE(messages[0].attachments.empty());
    ASSERT_EQ(messages[1].attachments.size(), 2u);
    EXPECT_EQ(messages[1].attachments[0].displayName, "first.txt");
    // second.txt had no name line, so its display name is the file's name.
    EXPECT_EQ(messages[1].attachments[1].displayName, "second.txt");
    EXPECT_EQ(messages[1].attachments[1].content, QByteArray("2"));
    // After the write, both files and the list are gone from the exchange folder.
    for (const QString& name : {QString("first.txt"), QString("second.txt"), ATTACHMENT_LIST_FILE})
        EXPECT_FALSE(QFile::exists(ExchangeFolder() + name)) << name;
}

// The engine keeps one record of each item type for the run and copies every received record into
// it: nothing of an item may reach the next one, and a received text reads as it did in the received
// bytes (up to its first NUL, a text without one cut by a character).
TEST_F(EngineWriters, AnItemRecordLeavesNothingOfItselfInTheNext) {
    WriteMail([](CEngineMailRecord& mail) {
        // A long subject and every field the next mail leaves unset: recipients, sender, receipt
        // and reply date.
        mail.Subject.Set(QString(3000, 'l'));
        mail.SendTo.Set("ann@example.com;bob@example.com");
        mail.SendToNames.Set("Ann;Bob");
        mail.FromName.Set("First sender");
        mail.ReturnReceipt.Set("1");
        mail.ReplyBy = 40002.0;
    });
    WriteMail([](CEngineMailRecord& mail) {
        // Only the subject is set; everything else keeps NewItemRecord's defaults, so anything
        // else seen later came from the first mail.
        mail.Subject.Set("short");
        // Bytes after a text's NUL are not part of it, and a text filling its array ends inside it.
        const char16_t junk[] = u"junk";
        // Offset 12 is just past "short" (10 bytes) and its NUL (2 bytes), so "junk" sits after
        // the end of the text.
        std::memcpy(reinterpret_cast<unsigned char*>(&mail.Subject) + 12, junk, 8);
        // Every slot of FromName holds 'f' with no NUL, so it reads back one character short, as
        // 1023.
        for (size_t i = 0; i < decltype(mail.FromName)::Capacity; ++i)
            std::memcpy(reinterpret_cast<unsigned char*>(&mail.FromName) + i * 2, u"f", 2);
    });
    const auto messages = Messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].subject, QString(3000, 'l'));
    const GWViewMessage& second = messages[1];
    EXPECT_EQ(second.subject, "short");
    // None of the first mail's recipients, receipt or reply date carried over.
    EXPECT_TRUE(second.recipients.empty());
    EXPECT_EQ(second.Property(GW_PROPERTY_FROM_TEXT), CGWVariant::FromString(QString(1023, 'f')));
    EXPECT_EQ(second.Property(GW_PROPERTY_RETURN_RECEIPT), CGWVariant::FromI4(0));
    EXPECT_FALSE(second.HasProperty(GW_PROPERTY_REPLY_MODE));
}
