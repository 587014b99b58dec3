// The exchange records as bytes: fresh records, text copies that never overrun, and reading a
// record from outside that has no NUL where it should.
#include "EngineRecords.h"

#include <gtest/gtest.h>

#include <memory>

namespace {
template <typename Record> bool AllZeroButFormat(const Record& record) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(&record);
    for (size_t i = 0; i < sizeof(Record); ++i) {
        const unsigned char expected = i == 8 ? 1 : 0;
        if (bytes[i] != expected)
            return false;
    }
    return true;
}
} // namespace

TEST(EngineRecords, FreshRecordsAreZeroButFormat) {
    EXPECT_TRUE(AllZeroButFormat(*std::make_unique<CEngineMailRecord>()));
    EXPECT_TRUE(AllZeroButFormat(*std::make_unique<CEngineAppointmentRecord>()));
    EXPECT_TRUE(AllZeroButFormat(*std::make_unique<CEngineTaskRecord>()));
    EXPECT_TRUE(AllZeroButFormat(CEngineContactRecord()));
    EXPECT_TRUE(AllZeroButFormat(CEngineNoteRecord()));
    EXPECT_TRUE(AllZeroButFormat(CEngineFolderRecord()));
}

TEST(EngineRecords, SizesByType) {
    EXPECT_EQ(EngineRecordSize(ENGINE_RECORD_MAIL), sizeof(CEngineMailRecord));
    EXPECT_EQ(EngineRecordSize(ENGINE_RECORD_SETTINGS), 13017u);
    EXPECT_EQ(EngineRecordSize(ENGINE_RECORD_FINISH), 10u);
    EXPECT_EQ(EngineRecordSize(101), 0u);
}

TEST(EngineRecords, TextCopiesStopOneShortOfTheArrayEnd) {
    auto mail = std::make_unique<CEngineMailRecord>();
    const QString longest(65535, QChar('s'));
    EXPECT_FALSE(mail->Subject.Set(longest + "overflow")) << "a cut is told";
    EXPECT_EQ(mail->Subject.Get(), longest);
    EXPECT_TRUE(mail->Subject.Set(longest));
    EXPECT_EQ(mail->Subject.At(65535), 0);
    // The next field is untouched.
    EXPECT_TRUE(mail->FromName.IsEmpty());

    CEngineNoteRecord note;
    note.Subject.Set(QString(5000, QChar('n')));
    EXPECT_EQ(note.Subject.Get().size(), 1023);
    EXPECT_TRUE(note.FromName.IsEmpty());

    // The last field of the mail record ends exactly at the record's end.
    mail->ReturnReceipt.Set("1");
    const auto* bytes = reinterpret_cast<const unsigned char*>(mail.get());
    EXPECT_EQ(bytes[ENGINE_RECORD_MAIL_SIZE - 4], '1');
    EXPECT_EQ(bytes[ENGINE_RECORD_MAIL_SIZE - 2], 0);

    // A cut never leaves half of a surrogate pair behind.
    RecordText<3> small{};
    EXPECT_FALSE(small.Set(QString("a") + QString::fromUcs4(U"\U0001F600")));
    EXPECT_EQ(small.Get(), "a");
    EXPECT_FALSE(small.Set(QString("a") + QChar(0) + "b")) << "what follows a NUL does not arrive";
    // The settings record keeps a text at an odd offset; it reads back all the same.
    CEngineSettingsRecord settings;
    settings.ProxyUserId.Set(QString::fromUtf8("prøxy"));
    EXPECT_EQ(settings.ProxyUserId.Get(), QString::fromUtf8("prøxy"));
}

TEST(EngineRecords, ListsAreCutBetweenEntries) {
    struct Case {
        const char* value;
        const char* kept;
        bool whole;
    };
    // An array of 10 holds 9 characters.
    const Case cases[] = {
        {"ab;cd;efg", "ab;cd;efg", true},    // fits whole
        {"ab;cd;efgh", "ab;cd", false},      // the third entry would be cut
        {"abcd;efgh;i", "abcd;efgh", false}, // the separator at the last place ends the prefix
        {"abcdefghijk;x", "", false},        // not even the first entry fits
        {"", "", true},
    };
    for (const Case& c : cases) {
        RecordText<10> list{};
        EXPECT_EQ(list.SetList(QString::fromLatin1(c.value), ';'), c.whole) << c.value;
        EXPECT_EQ(list.Get(), QString::fromLatin1(c.kept)) << c.value;
    }
    EXPECT_TRUE(RecordText<10>::Fits(QString(9, 'x')));
    EXPECT_FALSE(RecordText<10>::Fits(QString(10, 'x')));
}

TEST(EngineRecords, ARecordFromOutsideIsReadSafely) {
    CEngineContactRecord contact;
    // Fill a text field with no NUL at all, and leave junk after a NUL in another.
    for (size_t i = 0; i < 512; ++i)
        std::memcpy(reinterpret_cast<unsigned char*>(&contact.FullName) + i * 2, u"x", 2);
    contact.MailAddress.Set("a@b");
    reinterpret_cast<unsigned char*>(&contact.MailAddress)[10] = 'j';
    EXPECT_EQ(contact.FullName.Get().size(), 512) << "read to the array's end and no further";

    // The receiver's lighter form ends every array inside itself and leaves the rest as it was.
    CEngineContactRecord received = contact;
    EndRecordTexts(ENGINE_RECORD_CONTACT, &received);
    EXPECT_EQ(received.FullName.Get(), QString(511, QChar('x')));
    EXPECT_EQ(received.MailAddress.Get(), "a@b");

    TerminateRecordTexts(ENGINE_RECORD_CONTACT, &contact);
    EXPECT_EQ(contact.FullName.Get(), QString(511, QChar('x')));
    EXPECT_EQ(contact.MailAddress.Get(), "a@b");
    EXPECT_EQ(reinterpret_cast<unsigned char*>(&contact.MailAddress)[10], 0);
}

TEST(EngineRecords, AReusedRecordIsClearedAsFreshAtTheCostOfItsTexts) {
    // A sender fills one record per item: after the clear it must be byte for byte a fresh record,
    // whatever the item before left in it (long texts written over by shorter ones, a value with a
    // NUL inside, an array filled to its end, dates and the header).
    auto mail = std::make_unique<CEngineMailRecord>();
    mail->Header.Size = int32_t(ENGINE_RECORD_MAIL_SIZE);
    mail->Subject.Set(QString(65535, 's') + "cut");
    mail->Subject.Set("short");
    mail->SendTo.Set(QString("a@example.com") + QChar(0) + "hidden after the NUL");
    mail->FromName.Set(QString(5000, 'f'));
    mail->ReturnReceipt.Set("1");
    mail->Created = 40000.5;
    mail->OriginalModified = 1.0;
    mail->Reserved = 7;
    EXPECT_EQ(mail->SendTo.Get(), "a@example.com");
    EXPECT_EQ(mail->Subject.Get(), "short");
    ClearItemRecord(mail.get());
    EXPECT_TRUE(AllZeroButFormat(*mail));

    auto appointment = std::make_unique<CEngineAppointmentRecord>();
    appointment->Location.Set("Room 1");
    appointment->OrgConfidential.Set("1");
    appointment->End = 3.0;
    ClearItemRecord(appointment.get());
    EXPECT_TRUE(AllZeroButFormat(*appointment));

    auto task = std::make_unique<CEngineTaskRecord>();
    task->SendTo.Set("x;y");
    task->Due = 2.0;
    ClearItemRecord(task.get());
    EXPECT_TRUE(AllZeroButFormat(*task));

    CEngineContactRecord contact;
    contact.TextBodyPath.Set("/tmp/body.txt");
    contact.MailAddress.Set(QString(600, 'm'));
    ClearItemRecord(&contact);
    EXPECT_TRUE(AllZeroButFormat(contact));

    CEngineNoteRecord note;
    note.Categories.Set("Work");
    note.DiaryDate = 5.0;
    ClearItemRecord(&note);
    EXPECT_TRUE(AllZeroButFormat(note));
}
