// Item previews: the RTF field lists of calendar entries, tasks and journal entries read back by a
// common RTF reader, the body rules by type, the large-body question, and items without preview.
#include "../noteslib/RtfText.h"
#include "../notesreader/ReaderFixture.h"

#include "ExchangeFileWriter.h"
#include "ItemPreview.h"
#include "OsPaths.h"
#include "RtfEscape.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>

#include <unistd.h>

namespace {

struct FakePrompt : IDlgLargeItemPrompt {
    bool ok = true;
    bool dontShow = false;
    int asked = 0;
    bool DoModal() override {
        ++asked;
        return ok;
    }
    bool GetDontShowAgain() const override { return dontShow; }
};

// The RTF document at the start of a preview and the text after its closing brace.
struct SplitPreview {
    QString rtf;
    QString after;
};
SplitPreview Split(const QString& preview) {
    const qsizetype end = preview.indexOf(PREVIEW_RTF_TAIL);
    if (end < 0)
        return {QString(), preview};
    return {preview.left(end + PREVIEW_RTF_TAIL.size()), preview.mid(end + PREVIEW_RTF_TAIL.size())};
}

// 16-bit little-endian characters.
QByteArray Utf16Le(const QString& text) {
    QByteArray bytes(text.size() * 2, '\0');
    for (qsizetype i = 0; i < text.size(); ++i)
        qToLittleEndian<quint16>(text.at(i).unicode(), bytes.data() + 2 * i);
    return bytes;
}

const QString HOSTILE = QStringLiteral("C:\\temp {x} \\par}{\\b Zo\u00EB \u2603 \U0001F600");

} // namespace

TEST(RtfEscapeTest, MarkupCharactersAndNonAsciiBecomeEscapes) {
    const struct {
        QString text;
        QString escaped;
    } cases[] = {
        {"plain text 123", "plain text 123"},
        {"C:\\temp", "C:\\\\temp"},
        {"{\\b bold}", "\\{\\\\b bold\\}"},
        {"Zo\u00EB", "Zo\\u235?"},
        {"\u2603 \uFFFD", "\\u9731? \\u-3?"},  // above 32767: negative
        {"\U0001F600", "\\u-10179?\\u-8704?"}, // a surrogate pair as its two units
        {"a\r\nb", "a\r\nb"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RtfEscapeText(c.text), c.escaped) << c.text.toStdString();
}

class PreviewTest : public ReaderTest {
protected:
    void SetUp() override {
        ReaderTest::SetUp();
        m_db = NewDatabase("preview.nsf");
        m_reader.m_pLargeItemPrompt = &m_prompt;
    }
    // Saves a new document filled by `fill` and gives its note ID; the database is opened for the
    // reader on the first preview.
    LNNOTEID Add(const std::function<void(LNDocument&)>& fill) {
        LNDocument doc = NewDocument(m_db);
        fill(doc);
        doc.Save();
        return doc.GetNoteID();
    }
    QString Preview(LNNOTEID id, PreviewKind* kind = nullptr, QStringList* names = nullptr,
                    QStringList* sizes = nullptr) {
        if (m_db.IsOpen()) {
            m_db.Close();
            QStringList folders;
            EXPECT_TRUE(m_reader.OpenDatabase("preview.nsf", "", &folders, true));
        }
        PreviewKind ownKind = PREVIEW_KIND_NONE;
        QStringList ownNames, ownSizes;
        return m_reader.GetItemPreview(id, kind ? kind : &ownKind, names ? names : &ownNames,
                                       sizes ? sizes : &ownSizes);
    }
    // The lines a common RTF reader shows for the RTF document.
    QStringList RtfLines(const QString& rtf) {
        const QString path = m_dir.filePath("preview.rtf");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(rtf.toLatin1());
        file.close();
        QString error;
        const QString text = RtfFileText(path, &error);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        return SimplifiedLines(text);
    }
    static void SetRawBody(LNDocument& doc, const QByteArray& bytes) {
        doc.CreateItem("Body", LNItem(LNITEMTYPE_RAW, bytes));
    }

    LNDatabase m_db;
    FakePrompt m_prompt;
};

TEST_F(PreviewTest, CalendarEntryShowsItsFieldsAndHostileValuesAsWritten) {
    const LNNOTEID id = Add([](LNDocument& doc) {
        SetText(doc, "Form", {"Appointment"});
        SetText(doc, "Subject", {HOSTILE});
        SetText(doc, "From", {"CN=Ann Lee/O=Acme"}, LNITEMFLAGS_NAMES);
        SetText(doc, "SendTo", {"CN=Bob Ray/O=Acme"}, LNITEMFLAGS_NAMES);
        SetText(doc, "Location", {""});
        SetDates(doc, "STARTDATETIME", {Date(2024, 4, 1, 14, 0, 0)});
        SetDates(doc, "EndDateTime", {Date(2024, 4, 1, 15, 30, 0)});
        SetRichText(doc, "Body", "Agenda follows");
        doc.CreateAttachment("plan.pdf", QByteArray(321, 'p'));
        doc.CreateAttachment("notes.txt", QByteArray(5, 'n'));
    });
    PreviewKind kind = PREVIEW_KIND_NONE;
    QStringList names, sizes;
    const SplitPreview preview = Split(Preview(id, &kind, &names, &sizes));
    EXPECT_EQ(kind, PREVIEW_KIND_CALENDAR);
    EXPECT_EQ(names, (QStringList{"plan.pdf", "notes.txt"}));
    EXPECT_EQ(sizes, (QStringList{" Size :321 ", " Size :5 "}));
    EXPECT_TRUE(preview.rtf.contains("{\\colortbl ;\\red145\\green225\\blue84;\\red0\\green0\\blue0;}"));
    EXPECT_EQ(preview.after, "Agenda follows"); // the body's text after the closing brace
    EXPECT_EQ(
        RtfLines(preview.rtf),
        (QStringList{"Calender Details", "", "\u00B7 Subject : " + HOSTILE, "\u00B7 From : Ann Lee",
                     "\u00B7 Send To : Bob Ray/Acme", "\u00B7 Location : ..",
                     "\u00B7 Start Date : 04/01/2024 02:00:00 PM", "\u00B7 End Date : 04/01/2024 03:30:00 PM",
                     "\u00B7 Attachment : plan.pdf Size :321 notes.txt Size :5"}));
}

TEST_F(PreviewTest, TaskAndJournalEntryHeadingsColoursAndRows) {
    const LNNOTEID task = Add([](LNDocument& doc) {
        SetText(doc, "Form", {"Task"});
        SetText(doc, "Subject", {"Write {report}"});
        SetDates(doc, "STARTDATETIME", {Date(2024, 5, 2, 8, 0, 0)});
        SetDates(doc, "DueDate", {Date(2024, 5, 9)});
    });
    const LNNOTEID journal = Add([](LNDocument& doc) {
        SetText(doc, "Subject", {"Thoughts"});
        SetDates(doc, "DiaryDate", {Date(2024, 6, 7)});
        SetText(doc, "Categories", {"Home", "Ideas"});
        SetText(doc, "Body", {"a", "b"});
    });

    PreviewKind kind = PREVIEW_KIND_NONE;
    const SplitPreview taskPreview = Split(Preview(task, &kind));
    EXPECT_EQ(kind, PREVIEW_KIND_TASK);
    EXPECT_TRUE(taskPreview.rtf.contains("{\\colortbl ;\\red174\\green110\\blue44;"));
    EXPECT_TRUE(taskPreview.after.isEmpty());
    EXPECT_EQ(RtfLines(taskPreview.rtf),
              (QStringList{"To Do Item Details", "", "\u00B7 Subject : Write {report}", "\u00B7 From : ..",
                           "\u00B7 Send To : ..", "\u00B7 Start Date : 05/02/2024 08:00:00 AM",
                           "\u00B7 Due Date : 05/09/2024 12:00:00 AM", "\u00B7 Attachment : .."}));

    const QString journalText = Preview(journal, &kind);
    EXPECT_EQ(kind, PREVIEW_KIND_JOURNAL);
    EXPECT_TRUE(journalText.endsWith(PREVIEW_RTF_TAIL + "a;b")); // a text-list body, right after the brace
    const SplitPreview journalPreview = Split(journalText);
    EXPECT_TRUE(journalPreview.rtf.contains("{\\colortbl ;\\red247\\green179\\blue71;"));
    EXPECT_EQ(RtfLines(journalPreview.rtf),
              (QStringList{"Journal Details", "", "\u00B7 Subject : Thoughts", "\u00B7 From : ..",
                           "\u00B7 Date Created : ..", "\u00B7 Diary Date : 06/07/2024 12:00:00 AM",
                           "\u00B7 Attachment : ..", "\u00B7 Categories : Home;Ideas"}));
}

TEST_F(PreviewTest, MailAndContactPreviewsArePlainText) {
    const LNNOTEID mail = Add([](LNDocument& doc) {
        SetText(doc, "Subject", {"Hello"});
        SetRichText(doc, "Body", "First line\nC:\\temp {x}");
        doc.CreateAttachment("a.txt", QByteArray(3, 'a'));
        doc.CreateAttachment("b.bin", QByteArray(4, 'b'));
    });
    const LNNOTEID contact = Add([](LNDocument& doc) {
        SetText(doc, "MiddleInitial", {"Q"});
        SetText(doc, "FullName", {"Quinn Q. Public"});
        doc.CreateAttachment("card.vcf", QByteArray(9, 'v'));
    });
    PreviewKind kind = PREVIEW_KIND_NONE;
    QStringList names, sizes;
    EXPECT_EQ(Preview(mail, &kind, &names, &sizes), "First line\r\nC:\\temp {x}");
    EXPECT_EQ(kind, PREVIEW_KIND_MAIL);
    EXPECT_EQ(names, (QStringList{"a.txt", "b.bin"}));
    EXPECT_EQ(sizes, (QStringList{" Size :3 ", " Size :4 "}));

    EXPECT_EQ(Preview(contact, &kind, &names, &sizes), ""); // no field list for a contact
    EXPECT_EQ(kind, PREVIEW_KIND_CONTACT);
    EXPECT_EQ(names, (QStringList{"a.txt", "b.bin", "card.vcf"})); // appended
    EXPECT_EQ(sizes.last(), " Size :9 ");
}

TEST_F(PreviewTest, RawBodyIsReadAsSixteenBitCharactersWithinItsValue) {
    struct Case {
        const char* name;
        QByteArray value;
        QString expected;
    };
    const std::vector<Case> cases = {
        {"up to the first zero", Utf16Le("Hi\u00E9") + QByteArray(2, '\0') + Utf16Le("tail"), "Hi\u00E9"},
        {"no zero at the end", Utf16Le("whole"), "whole"},
        {"odd size: the last byte is left out", Utf16Le("odd") + "X", "odd"},
        {"a single byte", "X", ""},
        {"larger than the limit", QByteArray(RAW_PREVIEW_BODY_LIMIT_BYTES + 2, 'A'), ""},
    };
    std::vector<LNNOTEID> ids;
    for (const Case& c : cases)
        ids.push_back(Add([&](LNDocument& doc) {
            SetText(doc, "Subject", {"raw"});
            SetRawBody(doc, c.value);
        }));
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        PreviewKind kind = PREVIEW_KIND_NONE;
        EXPECT_EQ(Preview(ids[i], &kind), cases[i].expected);
        EXPECT_EQ(kind, PREVIEW_KIND_MAIL);
    }
}

TEST_F(PreviewTest, LargeBodyQuestionAndItsAnswer) {
    const QString large(int(LARGE_PREVIEW_BODY_BYTES) + 1, 'L');
    const LNNOTEID atLimit =
        Add([](LNDocument& doc) { SetRichText(doc, "Body", QString(int(LARGE_PREVIEW_BODY_BYTES), 'x')); });
    const LNNOTEID largeMail = Add([&](LNDocument& doc) { SetRichText(doc, "Body", large); });
    const LNNOTEID largeJournal = Add([&](LNDocument& doc) {
        SetDates(doc, "DiaryDate", {Date(2024, 6, 7)});
        SetRichText(doc, "Body", large);
    });

    // At the threshold: no question; one read delivers what the library gives in one piece.
    EXPECT_TRUE(Preview(atLimit).startsWith(QString(1000, 'x')));
    EXPECT_EQ(m_prompt.asked, 0);

    // Above it: asked; OK shows the whole body of a mail through the body export.
    EXPECT_EQ(Preview(largeMail), large);
    EXPECT_EQ(m_prompt.asked, 1);
    EXPECT_TRUE(m_reader.m_bAskBeforeLargePreview);

    // Cancel with the box ticked: left out, and never asked again.
    m_prompt.ok = false;
    m_prompt.dontShow = true;
    PreviewKind kind = PREVIEW_KIND_NONE;
    EXPECT_EQ(Preview(largeMail, &kind), "");
    EXPECT_EQ(kind, PREVIEW_KIND_MAIL);
    EXPECT_EQ(m_prompt.asked, 2);
    EXPECT_FALSE(m_reader.m_bAskBeforeLargePreview);
    EXPECT_FALSE(m_reader.m_bPreviewLargeBodies);
    const SplitPreview journal = Split(Preview(largeJournal, &kind));
    EXPECT_EQ(kind, PREVIEW_KIND_JOURNAL);
    EXPECT_FALSE(journal.rtf.isEmpty()); // the field list still comes
    EXPECT_EQ(journal.after, "");
    EXPECT_EQ(m_prompt.asked, 2);

    // The last answer holds without a question: OK with the box ticked shows them again.
    m_reader.m_bAskBeforeLargePreview = true;
    m_prompt.ok = true;
    EXPECT_EQ(Preview(largeMail), large);
    EXPECT_EQ(m_prompt.asked, 3);
    EXPECT_TRUE(Split(Preview(largeJournal)).after.startsWith(QString(1000, 'L')));
    EXPECT_EQ(m_prompt.asked, 3);
}

// A preview exports into a folder of its reader's own, made private from its first moment: a folder
// that another user made at the place every preview once used does not stop it, the folder is made
// anew when it has gone, and it goes with the reader.
TEST_F(PreviewTest, LargeMailBodyIsExportedIntoTheReadersOwnPreviewFolder) {
    const QString shared = QDir::tempPath() + QStringLiteral("/pavrel-%1").arg(::getuid());
    QDir(shared).removeRecursively();
    QTemporaryDir foreign; // stands for another user's folder: it is not a private folder of ours
    ASSERT_TRUE(QFile::link(foreign.path(), shared));
    const QString large(int(LARGE_PREVIEW_BODY_BYTES) + 1, 'L');
    const LNNOTEID id = Add([&](LNDocument& doc) { SetRichText(doc, "Body", large); });

    EXPECT_EQ(Preview(id), large);
    const QString folder = m_reader.GetPreviewFolder();
    QString error;
    EXPECT_TRUE(IsPrivateExchangeFolder(folder, &error)) << error.toStdString();
    EXPECT_TRUE(QFileInfo(QDir(folder).path()).fileName().startsWith(QStringLiteral("pavrel-preview-")))
        << folder.toStdString();
    EXPECT_TRUE(QFile::exists(folder + RTF_WORK_FILE));
    EXPECT_TRUE(QDir(foreign.path()).isEmpty());

    QDir(folder).removeRecursively();
    EXPECT_EQ(Preview(id), large);
    const QString again = m_reader.GetPreviewFolder();
    EXPECT_NE(again, folder);
    EXPECT_TRUE(QFile::exists(again + RTF_WORK_FILE));

    QString another;
    {
        CLotusNotesReader reader;
        another = reader.GetPreviewFolder();
        ASSERT_FALSE(another.isEmpty());
        EXPECT_NE(another, again);
        QFile left(another + RTF_WORK_FILE);
        ASSERT_TRUE(left.open(QIODevice::WriteOnly));
    }
    EXPECT_FALSE(QFileInfo::exists(another));
    EXPECT_TRUE(QFileInfo::exists(again));
    QFile::remove(shared);
}

TEST_F(PreviewTest, ItemWithoutPreviewLeavesTheCallersKindAndLists) {
    const LNNOTEID kept = Add([](LNDocument& doc) { SetRichText(doc, "Body", "kept"); });
    const LNNOTEID deleted = Add([](LNDocument& doc) { SetText(doc, "Subject", {"gone"}); });
    // A text-list body whose value the library cannot decode: its error ends the preview.
    const LNNOTEID damaged = Add([](LNDocument& doc) {
        SetDates(doc, "DiaryDate", {Date(2024, 6, 7)});
        doc.CreateItem("Body", LNItem(LNITEMTYPE_TEXT, QByteArray("\xff\xff\xff\x7f", 4)));
        doc.CreateAttachment("a.txt", QByteArray(3, 'a'));
    });
    m_db.DeleteDocument(deleted);
    ASSERT_EQ(Preview(kept), "kept"); // opens the database

    // The error text says why, for the preview pane to tell the user.
    const struct {
        LNNOTEID id;
        LNSTATUS why;
    } cases[] = {
        {deleted, LNERR_NOTE_DELETED}, {0x7FFFFFF0, LNERR_NOTE_NOT_FOUND}, {damaged, LNERR_DATABASE_DAMAGED}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        PreviewKind kind = PREVIEW_KIND_NONE;
        QStringList names{"n"}, sizes{"s"};
        m_reader.SetErrorText("old");
        EXPECT_EQ(m_reader.GetItemPreview(c.id, &kind, &names, &sizes), "");
        EXPECT_EQ(kind, PREVIEW_KIND_NONE);
        EXPECT_EQ(names, QStringList{"n"});
        EXPECT_EQ(sizes, QStringList{"s"});
        EXPECT_EQ(m_reader.GetErrorText(), NotesErrorMessage(c.why));
    }

    // The cancel flag: nothing is read, and no reason of an earlier call is left to be shown.
    m_reader.m_bCancel = true;
    m_reader.SetErrorText("old");
    PreviewKind kind = PREVIEW_KIND_NONE;
    QStringList names, sizes;
    EXPECT_EQ(m_reader.GetItemPreview(kept, &kind, &names, &sizes), "");
    EXPECT_EQ(kind, PREVIEW_KIND_NONE);
    EXPECT_EQ(m_reader.GetErrorText(), "");
    m_reader.m_bCancel = false;
}
