// The item list of a folder: one row per readable document, by kind.
#include "ContactText.h"
#include "ReaderFixture.h"

// The fixture builds one folder of six documents in the order of the comment above, deletes the
// third, closes the database and opens it again in the reader. m_ids[i] is the note ID of the i-th
// document added, so the deleted one is m_ids[2].
class ItemListTest : public ReaderTest {
protected:
    // Folder "Mixed": mail, calendar entry, a deleted document, contact, task, journal entry.
    void SetUp() override {
        ReaderTest::SetUp();
        LNDatabase db = NewDatabase("list.nsf");
        LNViewFolder folder;
        db.CreateFolder("Mixed", &folder);
        // Saves before appending so the folder gets a saved note, then keeps its ID. The folder
        // entry stays after the document is deleted below.
        auto add = [&](const std::function<void(LNDocument&)>& fill) {
            LNDocument doc = NewDocument(db);
            fill(doc);
            doc.Save();
            folder.AppendDocument(doc);
            m_ids.push_back(doc.GetNoteID());
        };
        add([](LNDocument& doc) {
            SetText(doc, "Form", {"Memo"});
            SetText(doc, "Subject", {"Quarterly numbers"});
            SetText(doc, "From", {"CN=Ann Lee/O=Acme"});
            SetDates(doc, "PostedDate", {Date(2024, 3, 5, 10, 30, 0)});
            // Two attachments of 100 and 7 bytes. The mail row's attachment cell lists each as
            // "name Size :n \r\n", in the order they were created.
            doc.CreateAttachment("a.xls", QByteArray(100, 'a'));
            doc.CreateAttachment("b.txt", QByteArray(7, 'b'));
        });
        add([](LNDocument& doc) {
            SetText(doc, "Form", {"Appointment"});
            SetText(doc, "Subject", {"Review"});
            SetText(doc, "Location", {"Room 1"});
            SetDates(doc, "STARTDATETIME", {Date(2024, 4, 1, 14, 0, 0)});
        });
        // Has no Form item. This is m_ids[2], deleted once every document is in the folder.
        add([](LNDocument& doc) { SetText(doc, "Subject", {"to be deleted"}); });
        add([](LNDocument& doc) {
            SetText(doc, "Form", {"Person"});
            // A "Person" form with MiddleInitial is read as a contact. RecordsTest's precedence
            // table shows the same case.
            SetText(doc, "MiddleInitial", {"Q"});
            SetText(doc, "FullName", {"Quinn Q. Public"});
        });
        add([](LNDocument& doc) {
            SetText(doc, "Form", {"Task"});
            SetText(doc, "Subject", {"Write report"});
            SetDates(doc, "STARTDATETIME", {Date(2024, 5, 2, 8, 0, 0)});
        });
        // Has no Form item. The DiaryDate alone makes it a journal entry, and with no TimeCreated
        // its date cell shows the diary date.
        add([](LNDocument& doc) {
            SetText(doc, "Subject", {"Thoughts"});
            SetDates(doc, "DiaryDate", {Date(2024, 6, 7)});
        });
        // Deleting after the append leaves an entry in "Mixed" whose document is gone. The reader
        // must skip that entry without adding a row or error text.
        db.DeleteDocument(m_ids[2]);
        db.Close();
        QStringList paths;
        ASSERT_TRUE(m_reader.OpenDatabase("list.nsf", "", &paths, true));
    }
    std::vector<LNNOTEID> m_ids;
};

// The six folder entries give five rows: the deleted one is skipped and the others keep their
// folder order.
TEST_F(ItemListTest, RowsByKindSkippingUnreadableDocuments) {
    FakeList list;
    FakeWait wait;
    m_reader.m_pWaitDialog = &wait;
    // The trailing backslash matches the folder paths the reader reports.
    // CancelStopsBeforeTheNextEntry opens the same folder as "Mixed" without it.
    m_reader.OpenFolder(&list, "Mixed\\");
    ASSERT_EQ(list.rows.size(), 5u);
    const FakeList::Row& mail = list.rows[0];
    EXPECT_EQ(mail.image, ITEM_KIND_MAIL_ROW);
    // The sender cell holds only the common name taken from "CN=Ann Lee/O=Acme".
    EXPECT_EQ(mail.cells[0], "Ann Lee");
    EXPECT_EQ(mail.cells[1], "Quarterly numbers");
    // Dates show as MM/DD/YYYY hh:mm:ss with AM or PM: 10:30 becomes "10:30:00 AM".
    EXPECT_EQ(mail.cells[2], "03/05/2024 10:30:00 AM");
    EXPECT_EQ(mail.cells[4], "a.xls Size :100 \r\nb.txt Size :7 \r\n");
    EXPECT_EQ(mail.noteId, m_ids[0]);

    EXPECT_EQ(list.rows[1].image, ITEM_KIND_CALENDAR);
    EXPECT_EQ(list.rows[1].cells[2], "04/01/2024 02:00:00 PM");
    EXPECT_EQ(list.rows[1].cells[4], ""); // no attachments: column left unset

    const FakeList::Row& contact = list.rows[2]; // the deleted document left no row
    EXPECT_EQ(contact.image, ITEM_KIND_CONTACT);
    EXPECT_EQ(contact.noteId, m_ids[3]);
    // A contact row spreads its formatted text over cells 0 to 2. Part 1 begins with the "From"
    // label, part 2 with "Cell Phone Number", and part 3 holds the full name.
    EXPECT_TRUE(contact.cells[0].startsWith("From : \r\n"));
    EXPECT_TRUE(contact.cells[1].startsWith("Cell Phone Number : "));
    EXPECT_TRUE(contact.cells[2].contains("Full Name : Quinn Q. Public\r\n"));

    EXPECT_EQ(list.rows[3].image, ITEM_KIND_TASK);
    EXPECT_EQ(list.rows[3].cells[2], "05/02/2024 08:00:00 AM");
    EXPECT_EQ(list.rows[4].image, ITEM_KIND_JOURNAL);
    EXPECT_EQ(list.rows[4].cells[2], "06/07/2024 12:00:00 AM"); // no "TimeCreated": the diary date
    // Cell 3 holds the note size, which is above zero for every kind of row.
    for (const FakeList::Row& row : list.rows)
        EXPECT_GT(row.cells[3].toInt(), 0);

    // (i + 1) * 100 / (n + 4) for six entries.
    EXPECT_EQ(wait.positions, (std::vector<int>{10, 20, 30, 40, 50, 60}));
    // The deleted document's entry is no item the list misses: nothing is said of it.
    EXPECT_EQ(m_reader.GetErrorText(), "");
}

// onRow runs right after each AddItemRow, so the flag rises while the second row is being filled.
// The reader finishes that row and checks the flag before the third entry.
TEST_F(ItemListTest, CancelStopsBeforeTheNextEntry) {
    FakeList list;
    list.onRow = [&] {
        if (list.rows.size() == 2)
            m_reader.m_bCancel = true;
    };
    m_reader.OpenFolder(&list, "Mixed");
    EXPECT_EQ(list.rows.size(), 2u);
    EXPECT_EQ(m_reader.GetErrorText(), "") << "a stop is no read failure";
    EXPECT_EQ(list.rows[1].cells[1], "Review"); // the row being read when the flag rose is complete
    // Clears the flag it set, leaving the reader as it found it.
    m_reader.m_bCancel = false;
}

// Folders of other shapes: progress of the wait dialog's bar by entry count, and the dates and sizes
// that the cells show.
class ItemListShapesTest : public ReaderTest {
protected:
    // "Empty" gets no documents, "One" one memo, "Many" 96 memos and "Dates" three documents. The
    // progress cases need entry counts of 0, 1 and 96.
    void SetUp() override {
        ReaderTest::SetUp();
        LNDatabase db = NewDatabase("shapes.nsf");
        LNViewFolder empty, one, many, dates;
        db.CreateFolder("Empty", &empty);
        db.CreateFolder("One", &one);
        db.CreateFolder("Many", &many);
        db.CreateFolder("Dates", &dates);
        auto add = [&](LNViewFolder& folder, const std::function<void(LNDocument&)>& fill) {
            LNDocument doc = NewDocument(db);
            fill(doc);
            doc.Save();
            folder.AppendDocument(doc);
            m_sizes.push_back(doc.GetSize());
        };
        auto memo = [](LNDocument& doc) { SetText(doc, "Subject", {"memo"}); };
        add(one, memo);
        for (int i = 0; i < 96; ++i)
            add(many, memo);
        // Drops the sizes of the "One" and "Many" memos, so m_sizes[i] is the size of the i-th
        // document in "Dates".
        m_sizes.clear();
        // No Form and no PostedDate: a mail row whose date cell stays empty.
        add(dates, [](LNDocument& doc) { SetText(doc, "Subject", {"never sent"}); });
        add(dates, [](LNDocument& doc) {
            SetDates(doc, "TimeCreated", {Date(2023, 1, 2, 9, 15, 0)});
            // Both dates are present, and the row must show TimeCreated rather than the DiaryDate.
            SetDates(doc, "DiaryDate", {Date(2023, 1, 5)});
        });
        add(dates, [](LNDocument& doc) {
            // Expected as a contact row. The rich-text Comment makes its note larger, and the size
            // cell must still be the note size.
            SetText(doc, "BusinessAddress", {"1 Main St"});
            SetRichText(doc, "Comment", "a long comment to make the contact larger");
        });
        db.Close();
        QStringList paths;
        ASSERT_TRUE(m_reader.OpenDatabase("shapes.nsf", "", &paths, true));
    }
    std::vector<LNSIZE> m_sizes; // of the documents in "Dates"
};

// The bar moves once per entry to (i + 1) * 100 / (n + 4). For "One" that is 1 * 100 / 5 = 20. For
// "Many" the first is 1 * 100 / 100 = 1 and the last 96 * 100 / 100 = 96, so the bar never reaches
// 100.
TEST_F(ItemListShapesTest, ProgressStaysBelowTheEndByEntryCount) {
    const struct {
        const char* folder;
        size_t rows;
        std::vector<int> firstAndLast; // empty: the bar is never moved
    } cases[] = {{"Empty", 0, {}}, {"One", 1, {20, 20}}, {"Many", 96, {1, 96}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        FakeList list;
        FakeWait wait;
        m_reader.m_pWaitDialog = &wait;
        m_reader.OpenFolder(&list, c.folder);
        EXPECT_EQ(list.rows.size(), c.rows);
        EXPECT_EQ(wait.positions.size(), c.rows);
        // Skips front() and back() when no positions were recorded, since the count check above
        // has already failed in that case.
        if (!c.firstAndLast.empty() && !wait.positions.empty()) {
            EXPECT_EQ(wait.positions.front(), c.firstAndLast[0]);
            EXPECT_EQ(wait.positions.back(), c.firstAndLast[1]);
        }
    }
    // Each FakeWait lives only for one loop pass, so the reader's pointer is cleared rather than
    // left pointing at a destroyed object.
    m_reader.m_pWaitDialog = nullptr;
}

// Cell 3 must equal the size GetSize returned when each document was saved, in folder order.
TEST_F(ItemListShapesTest, DateAndSizeCells) {
    FakeList list;
    m_reader.OpenFolder(&list, "Dates");
    ASSERT_EQ(list.rows.size(), 3u);
    EXPECT_EQ(list.rows[0].cells[2], ""); // a mail without a sent date
    EXPECT_EQ(list.rows[1].image, ITEM_KIND_JOURNAL);
    EXPECT_EQ(list.rows[1].cells[2], "01/02/2023 09:15:00 AM"); // the creation time before the diary date
    EXPECT_EQ(list.rows[2].image, ITEM_KIND_CONTACT);
    for (size_t i = 0; i < 3; ++i) // the note size, for a contact too
        EXPECT_EQ(list.rows[i].cells[3], QString::number(m_sizes[i]));
}
