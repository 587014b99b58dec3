// The item value readers and the Notes name forms.
#include "ItemRecords.h"
#include "ItemValueReaders.h"
#include "LotusNotesReader.h"
#include "OsClock.h"
#include "ReaderFixture.h"

#include <functional>

// Each test gets a fresh "values.nsf" and one new document in it.
class ValueReadersTest : public ReaderTest {
protected:
    void SetUp() override {
        ReaderTest::SetUp();
        m_db = NewDatabase("values.nsf");
        m_doc = NewDocument(m_db);
    }
    LNDatabase m_db;
    LNDocument m_doc;
};

TEST_F(ValueReadersTest, TextItems) {
    SetText(m_doc, "Three", {"a", "b", "c"});
    // The second value carries a tab and the control character U+0081 as well as a CR LF pair.
    SetText(m_doc, "Lines", {"first\r\nsecond", QString("tab\there") + QChar(0x81) + "x"});
    SetRichText(m_doc, "Rich", "not a text list");
    struct Case {
        const char* item;
        const char* expected;
    };
    // Values are joined with ';'. In "Lines" the CR and the LF each become a space, so
    // "first\r\nsecond" turns into "first  second" with two spaces.
    const Case cases[] = {
        {"Three", "a;b;c"},
        {"three", "a;b;c"}, // item names ignore case
        {"Lines", "first  second;tab here x"},
        {"Missing", ""},
        {"Rich", ""}, // another type reads as empty
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetTextItemText(c.item, m_doc), QString::fromUtf8(c.expected)) << c.item;
    // Each of tab, U+0081, CR and LF becomes one space, and runs of them are not merged.
    EXPECT_EQ(FlattenWhitespace(QString("a\tb") + QChar(0x81) + "c\rd\ne"), "a b c d e");

    // A document that is not open: every reader falls back instead of failing.
    LNDocument closed = m_doc;
    closed.Close();
    EXPECT_EQ(GetTextItemText("Three", closed), "");
    EXPECT_EQ(GetRichTextItemText("Rich", closed), "");
}

TEST_F(ValueReadersTest, DateItems) {
    SetDates(m_doc, "Two", {Date(2024, 3, 5, 10, 30, 0), Date(2024, 12, 24, 18, 0, 0)});
    // Dates are written as MM/DD/YYYY with a 12-hour clock, so 18:00 reads "06:00:00 PM", and
    // values are joined with ';'.
    EXPECT_EQ(GetDatetimesItemText("Two", m_doc), "03/05/2024 10:30:00 AM;12/24/2024 06:00:00 PM");
    EXPECT_EQ(GetDatetimesItemText("Missing", m_doc), "");
    // GetDatetimeItem gives the first value of a list.
    EXPECT_EQ(GetDatetimeItem("Two", m_doc), Date(2024, 3, 5, 10, 30, 0));

    // A missing or unreadable date is the current UTC time of the clock, not the local time.
    const QDateTime now(QDate(2031, 7, 9), QTime(23, 45, 12), Qt::UTC);
    // The clock gives 23:45:12 UTC at offset +5 h, which is 04:45 on 10 July in local time. The
    // expected fields are the UTC ones, so the fallback converts to UTC.
    SetClockOverride([now] { return now.toOffsetFromUtc(5 * 3600); });
    SetText(m_doc, "NotADate", {"yesterday"});
    for (const char* item : {"Missing", "NotADate"}) {
        const LNDatetime value = GetDatetimeItem(item, m_doc);
        EXPECT_EQ(value.GetYear(), 2031);
        EXPECT_EQ(value.GetMonth(), 7);
        EXPECT_EQ(value.GetDay(), 9);
        EXPECT_EQ(value.GetHour(), 23);
        EXPECT_EQ(value.GetMinute(), 45);
        EXPECT_EQ(value.GetSecond(), 12);
    }
    SetClockOverride(nullptr);
}

// A caller that passes a list learns each value that could not be read and what the reader gave in
// its place; a missing item is no failure. The value itself is the same with or without the list.
TEST_F(ValueReadersTest, ValuesThatCannotBeReadAreToldToACallerThatAsks) {
    SetText(m_doc, "NotADate", {"yesterday"});
    SetRichText(m_doc, "Rich", "not a text list");
    LNNumbers number;
    number.Append(2);
    // A number list under "Form" makes ClassifyDocument meet the wrong item type.
    m_doc.CreateItem("Form", number);
    LNDocument closed = NewDocument(m_db);
    closed.Close();
    const QString wrongType = NotesErrorMessage(LNERR_WRONG_ITEM_TYPE);
    const QString notOpen = NotesErrorMessage(LNERR_NOTE_NOT_OPEN);
    const struct {
        const char* name;
        std::function<void(UnreadValues*)> read;
        QStringList told; // each UnreadValue::Text()
    } cases[] = {
        {"missing text", [&](UnreadValues* u) { GetTextItemText("Missing", m_doc, u); }, {}},
        {"missing date", [&](UnreadValues* u) { GetDatetimeItem("Missing", m_doc, u); }, {}},
        {"text of another type",
         [&](UnreadValues* u) { GetTextItemText("Rich", m_doc, u); },
         {"its item \"Rich\" could not be read: " + wrongType + "; sent empty"}},
        {"date texts of a text",
         [&](UnreadValues* u) { GetDatetimesItemText("NotADate", m_doc, u); },
         {"its item \"NotADate\" could not be read: " + wrongType + "; sent empty"}},
        {"date of a text",
         [&](UnreadValues* u) { GetDatetimeItem("NotADate", m_doc, u); },
         {"its item \"NotADate\" could not be read: " + wrongType + "; sent as the time of the migration"}},
        {"rich text of a closed document",
         [&](UnreadValues* u) { GetRichTextItemText("Rich", closed, u); },
         {"its item \"Rich\" could not be read: " + notOpen + "; sent empty"}},
        {"attachments of a closed document",
         [&](UnreadValues* u) { GetAttachmentList(closed, nullptr, nullptr, u); },
         {"its attachment list could not be read: " + notOpen + "; sent empty"}},
        {"a form that is a number",
         [&](UnreadValues* u) { ClassifyDocument(m_doc, u); },
         {"its item \"Form\" could not be read: " + wrongType + "; sent empty"}},
    };
    for (const auto& c : cases) {
        // Each case gets its own empty list, so no report carries over from the case before.
        UnreadValues unread;
        c.read(&unread);
        QStringList told;
        for (const UnreadValue& value : unread)
            told << value.Text();
        EXPECT_EQ(told, c.told) << c.name;
    }
}

TEST_F(ValueReadersTest, RichTextIsReadWholeInOneCallOrInPieces) {
    const QString paragraph = QString::fromUtf8("Ein Absatz mit Umlauten: äöü ß — ");
    QString text;
    // Fifty paragraphs are joined with single LF characters.
    for (int i = 0; i < 50; ++i)
        text += (i ? "\n" : "") + paragraph + QString::number(i);
    SetRichText(m_doc, "Body", text);
    m_doc.Save();
    const LNNOTEID id = m_doc.GetNoteID();
    m_db.Close();
    const LNDocument stored = Reopen("values.nsf", id);
    // After the document is stored and reopened, each paragraph break reads back as CR LF.
    const QString expected = QString(text).replace("\n", "\r\n");

    EXPECT_EQ(GetRichTextItemText("Body", stored), expected);
    for (LNINT limit : {1, 5, 64, 1000}) {
        // Whatever piece size is set, from 1 to 1000, the text must come back whole and unchanged.
        LNSetRichTextTextLimit(limit);
        EXPECT_EQ(GetRichTextItemText("Body", stored), expected) << limit;
    }
    EXPECT_EQ(GetRichTextItemText("Missing", stored), "");
    // Rich text item names also ignore case.
    EXPECT_EQ(GetRichTextItemText("body", stored), expected);
}

TEST_F(ValueReadersTest, AttachmentLists) {
    // The lists start with entries so the test can show that the reader appends to them rather
    // than clearing them.
    QStringList names{"earlier"}, sizes{"before"};
    // With no attachments the text is empty and both lists keep only their old entries.
    EXPECT_EQ(GetAttachmentList(m_doc, &names, &sizes), "");
    EXPECT_EQ(names, QStringList{"earlier"});

    m_doc.CreateAttachment("a.doc", QByteArray(1200, 'a'));
    m_doc.CreateAttachment("b.txt", QByteArray(5, 'b'));
    // CR and LF in the name each become a space, and the tab becomes one space.
    m_doc.CreateAttachment(L("evil\r\nname\t.txt"), QByteArray(1, 'c'));
    m_doc.Save();
    EXPECT_EQ(GetAttachmentList(m_doc, &names, &sizes),
              "a.doc Size :1200 \r\nb.txt Size :5 \r\nevil  name .txt Size :1 \r\n");
    EXPECT_EQ(names, (QStringList{"earlier", "a.doc", "b.txt", "evil  name .txt"}));
    // Each size entry is " Size :N " with spaces on both sides, and the text joins name, size
    // entry and CR LF for each attachment.
    EXPECT_EQ(sizes, (QStringList{"before", " Size :1200 ", " Size :5 ", " Size :1 "}));
    // Null lists are allowed, and the text still has one CR LF per attachment.
    EXPECT_EQ(GetAttachmentList(m_doc, nullptr, nullptr).count("\r\n"), 3);

    // Sizes beyond 32 bits are clamped, never negative.
    EXPECT_EQ(AttachmentSizeText(5000000000LL), " Size :2147483647 ");
    EXPECT_EQ(AttachmentSizeText(2147483648LL), " Size :2147483647 ");
    EXPECT_EQ(ShownSize(-1), 0);
}

TEST(NameFormsTest, CommonNamesAndAddresses) {
    struct Case {
        const char* name;
        const char* commonName;
        const char* address;
    };
    // "CN=" is dropped only at the very start and only when "/O=" is present. The address then
    // drops "O=" too, so "CN=x/OU=y/O=z" gives "x/OU=y/z". Otherwise the address takes the "<...>"
    // part only when '<' comes before '>'.
    const Case cases[] = {
        {"CN=x/O=z", "x", "x/z"},
        {"CN=x/OU=y/O=z", "x/OU=y", "x/OU=y/z"},
        {"CN=Jürgen Weiß/OU=Sales/O=Acme", "Jürgen Weiß/OU=Sales", "Jürgen Weiß/OU=Sales/Acme"},
        {"x/O=z", "x/O=z", "x/O=z"}, // no "CN=" at the start
        {" CN=x/O=z", " CN=x/O=z", " CN=x/O=z"},
        {"cn=x/o=z", "cn=x/o=z", "cn=x/o=z"}, // case matters
        {"CN=x", "CN=x", "CN=x"},             // no "/O="
        {"Ann Lee <ann@example.org>", "Ann Lee <ann@example.org>", "<ann@example.org>"},
        {"<ann@example.org>", "<ann@example.org>", "<ann@example.org>"},
        {"a > b < c", "a > b < c", "a > b < c"}, // ">" before "<"
        {"ann@example.org", "ann@example.org", "ann@example.org"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        const QString name = QString::fromUtf8(c.name);
        EXPECT_EQ(NameToCommonName(name), QString::fromUtf8(c.commonName)) << c.name;
        EXPECT_EQ(NameToAddress(name), QString::fromUtf8(c.address)) << c.name;
    }
}
