// Databases as files: what is written comes back, and files that are not sound databases give
// error statuses with messages instead of crashing the reader.
#include "NotesLibFixture.h"
#include "PlainFilePermissions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <functional>
#include <thread>

namespace {

// An hour below zero leaves the value date-only, the same convention as the date-time cases in the
// session tests.
LNDatetime Date(int year, int month, int day, int hour = -1, int minute = 0, int second = 0) {
    LNDatetime value;
    value.SetDate(month, day, year);
    if (hour >= 0)
        value.SetTime(hour, minute, second, 0);
    return value;
}

// The bytes are deterministic, so a detached attachment can be compared with a freshly built copy.
// For example, byte 1 is 7919 & 0xFF = 239, and i / 251 adds 1 to every byte from index 251 on.
QByteArray Binary(int size) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 7919 + i / 251) & 0xFF);
    return bytes;
}

} // namespace

class StorageTest : public NotesLibTest {
protected:
    // mail/test.nsf: folder "($Inbox)" with two documents, view "($All)" with both (reverse order),
    // folder "Projects\2024" empty.
    QString BuildSample() {
        LNDatabase db;
        // An empty server means the local data folder, which is where the returned path points.
        EXPECT_EQ(m_session.CreateDatabase("mail/test.nsf", &db, "", "Test mail"), LNNOERROR);
        LNViewFolder inbox, all, projects;
        db.CreateFolder("($Inbox)", &inbox);
        db.CreateView("($All)", &all);
        // The backslash stays part of one folder name, as the name read back shows. It is not a
        // nested path.
        db.CreateFolder(L("Projects\\2024"), &projects);

        LNDocument first;
        db.CreateDocument(&first);
        first.CreateItem("Form", LNText("Memo"));
        LNText sendTo;
        sendTo.Append(L("Jürgen Weiß <jw@example.org>"));
        sendTo.Append("CN=Ann Lee/O=Acme");
        // The names flag is stored with the item and comes back from GetFlags, while the item's
        // type stays text.
        first.CreateItem("SendTo", sendTo, LNITEMFLAGS_NAMES);
        LNNumbers numbers;
        numbers.Append(1.5);
        numbers.Append(-2);
        first.CreateItem("Numbers", numbers);
        LNDatetimes posted;
        posted.Append(Date(2024, 3, 5, 10, 30, 15));
        posted.Append(Date(2023, 12, 31));
        first.CreateItem("PostedDate", posted);
        LNRichText body;
        body.Append("Hello ");
        LNRTStyle bold;
        bold.bold = TRUE;
        body.Append("world", bold);
        body.Append("\nsecond line");
        first.CreateItem("Body", body);
        // The explicit length of 4 keeps the embedded null bytes that a plain C string would cut
        // off.
        first.CreateItem("Raw", LNItem(LNITEMTYPE_RAW, QByteArray("a\0b\0", 4)));
        // This 200000-byte attachment is what makes the document's size exceed 200000 later.
        first.CreateAttachment(L("report ö.pdf"), Binary(200000));
        first.CreateAttachment("empty.txt", QByteArray());
        // Both timestamps are set before Save and are read back unchanged, so they can be compared
        // exactly.
        first.SetCreated(Date(2024, 3, 1, 8, 0, 0));
        first.SetLastModified(Date(2024, 3, 2, 9, 15, 0));
        EXPECT_EQ(first.Save(), LNNOERROR);

        LNDocument second;
        db.CreateDocument(&second);
        second.CreateItem("Subject", LNText("second"));
        second.Save();

        // The folder and the view receive the same two documents in opposite orders, which shows
        // that each keeps its own entry order.
        inbox.AppendDocument(first);
        inbox.AppendDocument(second);
        all.AppendDocument(second);
        all.AppendDocument(first);
        // The note IDs are read after Save and kept for lookups on the reopened database.
        m_firstId = first.GetNoteID();
        m_secondId = second.GetNoteID();
        EXPECT_EQ(db.Close(), LNNOERROR);
        return QDir(m_installation.GetDataFolder()).filePath("mail/test.nsf");
    }

    // The database is reopened for reading only, which the tests check with IsWritable and with a
    // refused write.
    LNDatabase OpenSample() {
        LNDatabase db;
        m_session.GetDatabase("mail/test.nsf", &db);
        db.Open();
        return db;
    }

    LNNOTEID m_firstId = 0, m_secondId = 0;
};

TEST_F(StorageTest, WrittenDatabaseReadsBackItsViewsDocumentsItemsAndAttachments) {
    BuildSample();
    LNDatabase db = OpenSample();
    EXPECT_FALSE(db.IsWritable());
    EXPECT_EQ(Q(db.GetTitle()), "Test mail");
    EXPECT_EQ(Q(db.GetFilename()), "test.nsf");

    LNViewFolderArray views;
    db.GetViewFolders(&views, TRUE);
    // The views come back in the order they were created. Sorted by name, ($All) would come before
    // ($Inbox).
    ASSERT_EQ(views.GetCount(), 3);
    EXPECT_EQ(Q(views[0].GetName()), "($Inbox)");
    EXPECT_TRUE(views[0].IsFolder());
    EXPECT_FALSE(views[1].IsFolder());
    EXPECT_EQ(Q(views[2].GetName()), "Projects\\2024");
    EXPECT_EQ(views[2].GetEntryCount(), 0);

    // Lookup ignores case; the entries keep their order per view.
    EXPECT_TRUE(db.ViewFolderExists("($all)"));
    EXPECT_FALSE(db.ViewFolderExists("($Sent)"));
    LNViewFolder all;
    db.GetViewFolder("($ALL)", &all);
    EXPECT_EQ(Q(all.GetName()), "($All)");
    all.Open();
    ASSERT_EQ(all.GetEntryCount(), 2);
    EXPECT_EQ(all[0].GetNoteID(), m_secondId);
    EXPECT_EQ(all[1].GetNoteID(), m_firstId);
    // Indexing past the last entry throws a status instead of reading out of range.
    EXPECT_EQ(Thrown([&] { all[2]; }), LNERR_INDEX_OUT_OF_RANGE);

    LNDocument doc;
    all[1].GetDocument(&doc);
    // A document reached through an entry is not open yet, so reading items throws until Open is
    // called.
    EXPECT_EQ(Thrown([&] { doc.HasItem("Form"); }), LNERR_NOTE_NOT_OPEN);
    doc.Open();
    // Item names, like view names, are looked up without regard to case.
    EXPECT_TRUE(doc.HasItem("form"));
    EXPECT_EQ(doc.GetItemType("Body"), LNITEMTYPE_RICHTEXT);
    EXPECT_EQ(doc.GetItemType("SendTo"), LNITEMTYPE_TEXT);
    EXPECT_EQ(doc.GetItemType("Raw"), LNITEMTYPE_RAW);
    EXPECT_EQ(doc.GetItemType("Missing"), LNITEMTYPE_NONE);

    LNText sendTo;
    doc.GetItem("SendTo", &sendTo);
    EXPECT_EQ(sendTo.GetFlags(), LNITEMFLAGS_NAMES);
    LNString joined;
    sendTo.GetText(&joined, ";");
    EXPECT_EQ(Q(joined), QString::fromUtf8("Jürgen Weiß <jw@example.org>;CN=Ann Lee/O=Acme"));

    LNNumbers numbers;
    doc.GetItem("Numbers", &numbers);
    ASSERT_EQ(numbers.GetCount(), 2);
    // The integer -2 comes back as a double.
    EXPECT_DOUBLE_EQ(numbers[1], -2);

    LNDatetimes posted;
    doc.GetItem("PostedDate", &posted);
    LNString postedText;
    posted.GetText(&postedText, ";");
    // The date-only value prints without a time part.
    EXPECT_EQ(Q(postedText), "03/05/2024 10:30:15 AM;12/31/2023");
    LNDatetime sent;
    // The date sent here equals the first of the PostedDate values.
    LNMailMessage(doc).GetDateSent(&sent);
    EXPECT_EQ(sent, Date(2024, 3, 5, 10, 30, 15));

    LNRichText body;
    doc.GetItem("Body", &body);
    LNString text;
    EXPECT_EQ(body.GetText(&text), LNNOERROR);
    // Paragraphs are joined with "\r\n". The text is 11 + 2 + 11 = 24 bytes, which is also the
    // value size compared next.
    EXPECT_EQ(Q(text), "Hello world\r\nsecond line");
    EXPECT_EQ(body.GetValueSize(), text.GetBufLength());
    ASSERT_EQ(body.GetParagraphs().size(), 2u);
    // Run 0 is "Hello " and run 1 is "world", the only run appended with the bold style.
    EXPECT_TRUE(body.GetParagraphs()[0].runs[1].style.bold);

    LNItem raw;
    doc.GetItem("Raw", &raw);
    ASSERT_EQ(raw.GetValueSize(), 4);
    char bytes[8] = {};
    EXPECT_EQ(raw.Read(0, 4, bytes), LNNOERROR);
    EXPECT_EQ(QByteArray(bytes, 4), QByteArray("a\0b\0", 4));
    // Reading 3 bytes from offset 2 would end at byte 5, past the 4-byte value.
    EXPECT_EQ(Thrown([&] { raw.Read(2, 3, bytes); }), LNERR_READ_BEYOND_VALUE);

    // Wrong typed access and missing items are statuses, not crashes.
    EXPECT_EQ(Thrown([&] { doc.GetItem("Body", &sendTo); }), LNERR_WRONG_ITEM_TYPE);
    EXPECT_EQ(Thrown([&] { doc.GetItem("Missing", &sendTo); }), LNERR_ITEM_NOT_FOUND);

    EXPECT_EQ(doc.GetCreated(), Date(2024, 3, 1, 8, 0, 0));
    EXPECT_EQ(doc.GetLastModified(), Date(2024, 3, 2, 9, 15, 0));
    // The size includes the 200000-byte attachment, so it must be larger than that.
    EXPECT_GT(doc.GetSize(), 200000);

    // Attachments in their order; a detached file equals the bytes that were attached.
    LNAttachmentArray attachments;
    doc.GetAttachments(&attachments);
    ASSERT_EQ(attachments.GetCount(), 2);
    EXPECT_EQ(Q(attachments[0].GetAttachmentName()), QString::fromUtf8("report ö.pdf"));
    EXPECT_EQ(attachments[0].GetFileSize(), 200000);
    const QString detached = m_dir.filePath("out.pdf");
    EXPECT_EQ(attachments[0].Detach(L(detached)), LNNOERROR);
    QFile file(detached);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), Binary(200000));
    const QString empty = m_dir.filePath("empty.txt");
    // The empty attachment detaches to a file of zero bytes.
    EXPECT_EQ(attachments[1].Detach(L(empty)), LNNOERROR);
    EXPECT_EQ(QFileInfo(empty).size(), 0);
    EXPECT_EQ(Thrown([&] { attachments[0].Detach(L(m_dir.filePath("no/such/folder/x"))); }),
              LNERR_FILE_WRITE);

    // A document by note ID; one that is not there.
    LNDocument byId;
    EXPECT_EQ(db.GetDocument(m_secondId, &byId), LNNOERROR);
    // The sample database has no note with ID 3.
    EXPECT_EQ(Thrown([&] { db.GetDocument(3, &byId); }), LNERR_NOTE_NOT_FOUND);
    // Writing to a database opened for reading is refused.
    EXPECT_EQ(Thrown([&] { doc.CreateItem("X", LNText("y")); }), LNERR_DATABASE_READ_ONLY);
}

TEST_F(StorageTest, DeletedDocumentKeepsItsEntriesButCannotBeOpened) {
    BuildSample();
    {
        LNDatabase db;
        m_session.CreateDatabase("mail/second.nsf", &db);
        LNViewFolder folder;
        db.CreateFolder("F", &folder);
        for (int i = 0; i < 3; ++i) {
            LNDocument doc;
            db.CreateDocument(&doc);
            doc.CreateItem("Subject", LNText(LNString(QByteArray::number(i))));
            doc.Save();
            folder.AppendDocument(doc);
        }
        folder.Open();
        // The entries can only be indexed after the folder is opened. The middle document is
        // deleted by the ID its entry gives.
        db.DeleteDocument(folder[1].GetNoteID());
        db.Close();
    }
    LNDatabase db;
    m_session.GetDatabase("mail/second.nsf", &db);
    db.Open();
    LNViewFolder folder;
    db.GetViewFolder("F", &folder);
    folder.Open();
    ASSERT_EQ(folder.GetEntryCount(), 3);
    LNDocument doc;
    // Getting the document from its entry still succeeds. The deletion is reported only when it is
    // opened, or when it is looked up by ID.
    EXPECT_EQ(folder[1].GetDocument(&doc), LNNOERROR);
    EXPECT_EQ(Thrown([&] { doc.Open(); }), LNERR_NOTE_DELETED);
    EXPECT_EQ(Thrown([&] { db.GetDocument(folder[1].GetNoteID(), &doc); }), LNERR_NOTE_DELETED);
    folder[2].GetDocument(&doc);
    // The documents around the deleted one still open.
    EXPECT_EQ(doc.Open(), LNNOERROR);
}

// An open document answers from the note as it was read when it was opened: refreshing it reads
// nothing and loses nothing, and its attachments are the saved ones, read again after each save.
TEST_F(StorageTest, AnOpenDocumentIsItsNoteAsOpenedAndSaved) {
    LNDatabase db;
    m_session.CreateDatabase("mail/open.nsf", &db);
    LNDocument doc;
    db.CreateDocument(&doc);
    doc.CreateItem("Subject", LNText("saved"));
    doc.CreateAttachment("first.txt", QByteArray("1"));
    doc.Save();
    auto attachmentNames = [](const LNDocument& document) {
        LNAttachmentArray attachments;
        document.GetAttachments(&attachments);
        QStringList names;
        for (int i = 0; i < attachments.GetCount(); ++i)
            names << Q(attachments[i].GetAttachmentName());
        return names;
    };
    EXPECT_EQ(attachmentNames(doc), QStringList({"first.txt"}));

    doc.CreateItem("Unsaved", LNText("kept"));
    doc.CreateAttachment("second.txt", QByteArray("22"));
    // Refreshing keeps the unsaved item. The attachment list, however, comes from the saved note,
    // so second.txt is not counted yet.
    EXPECT_EQ(doc.RefreshObjectFromNoteHandle(), LNNOERROR);
    EXPECT_TRUE(doc.HasItem("Unsaved"));
    EXPECT_EQ(attachmentNames(doc), QStringList({"first.txt"})) << "an attachment counts once it is saved";
    doc.Save();
    EXPECT_EQ(attachmentNames(doc), QStringList({"first.txt", "second.txt"}));
    const LNNOTEID id = doc.GetNoteID();
    db.Close();

    LNDatabase reading;
    m_session.GetDatabase("mail/open.nsf", &reading);
    reading.Open();
    LNDocument again;
    reading.GetDocument(id, &again);
    // Refreshing needs an open note.
    EXPECT_EQ(Thrown([&] { again.RefreshObjectFromNoteHandle(); }), LNERR_NOTE_NOT_OPEN);
    again.Open();
    EXPECT_EQ(attachmentNames(again), QStringList({"first.txt", "second.txt"}));
    EXPECT_EQ(again.RefreshObjectFromNoteHandle(), LNNOERROR);
    // The item shows up because the Save above stored it.
    EXPECT_TRUE(again.HasItem("Unsaved"));
    again.Close();
    LNAttachmentArray none;
    // After Close, reading the attachments needs the note to be opened again.
    EXPECT_EQ(Thrown([&] { again.GetAttachments(&none); }), LNERR_NOTE_NOT_OPEN);
}

TEST_F(StorageTest, CreatingRefusesDuplicatesAndExistingFiles) {
    LNDatabase db;
    m_session.CreateDatabase("dup.nsf", &db);
    LNViewFolder folder;
    db.CreateFolder("Inbox", &folder);
    // A view and a folder share one namespace, and names in it are compared without regard to
    // case.
    EXPECT_EQ(Thrown([&] { db.CreateView("INBOX", &folder); }), LNERR_VIEW_EXISTS);
    db.Close();
    // The file remains after Close, so creating the database again is refused.
    EXPECT_EQ(Thrown([&] { m_session.CreateDatabase("dup.nsf", &db); }), LNERR_DATABASE_EXISTS);
}

// A database this user may not read, or one in a folder the user may not enter, says so; only a
// database that is not there says it does not exist.
TEST_F(StorageTest, ADatabaseTheUserMayNotReadSaysPermissionDenied) {
    const QString sample = BuildSample();
    const QString data = m_installation.GetDataFolder();
    ASSERT_TRUE(QDir(data).mkpath("locked"));
    ASSERT_TRUE(QFile::copy(sample, data + "/unreadable.nsf"));
    ASSERT_TRUE(QFile::copy(sample, data + "/locked/inside.nsf"));
    // With write permission only, the owner cannot read the file.
    ASSERT_TRUE(QFile::setPermissions(data + "/unreadable.nsf", QFileDevice::WriteOwner));
    // Without execute permission, nothing inside the folder can be reached, not even to learn
    // whether a file exists there.
    ASSERT_TRUE(QFile::setPermissions(data + "/locked", QFileDevice::WriteOwner));
    struct Case {
        const char* path;
        LNSTATUS expected;
    };
    const Case cases[] = {
        {"unreadable.nsf", LNERR_ACCESS_DENIED},
        {"locked/inside.nsf", LNERR_ACCESS_DENIED},
        {"locked/missing.nsf", LNERR_ACCESS_DENIED}, // whether it is there cannot be told
        {"missing.nsf", LNERR_FILE_NOT_FOUND},
    };
    {
        const PlainFilePermissions plain;
        for (const Case& c : cases) {
            LNDatabase db;
            m_session.GetDatabase(c.path, &db);
            EXPECT_EQ(Thrown([&] { db.Open(); }), c.expected) << c.path;
            // A failed Open leaves the database closed.
            EXPECT_FALSE(db.IsOpen());
        }
    }
    EXPECT_TRUE(Message(LNERR_ACCESS_DENIED).contains("permission denied"));
    // This gives the owner access to the folder again, so the temporary directory's cleanup can
    // remove what is inside.
    QFile::setPermissions(data + "/locked",
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// Files that are no sound database of ours: each gives its status with a message, at Open or at the
// latest when its contents are read, and nothing crashes.
TEST_F(StorageTest, UnsoundFilesGiveErrorStatusesWithMessages) {
    const QString sample = BuildSample();
    QFile source(sample);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray good = source.readAll();
    // The file spans more than four 4096-byte pages, so cutting it in half and adding noise after
    // the first page both reach real content.
    ASSERT_GT(good.size(), 4096 * 4);

    // The bytes are overwritten in place, so the copy keeps the sound file's length.
    auto patched = [&](int offset, QByteArray bytes) {
        QByteArray copy = good;
        copy.replace(offset, bytes.size(), bytes);
        return copy;
    };
    struct Case {
        const char* name;
        QByteArray content;
        LNSTATUS expected;
    };
    // An empty or foreign file is not a database at all, while a cut-off copy of a real one counts
    // as damaged.
    const Case cases[] = {
        {"text.nsf", QByteArray("This is a letter, not a database.\n").repeated(200), LNERR_NOT_A_DATABASE},
        {"empty.nsf", QByteArray(), LNERR_NOT_A_DATABASE},
        {"truncated.nsf", good.left(good.size() / 2), LNERR_DATABASE_DAMAGED},
        {"header-only.nsf", good.left(100), LNERR_DATABASE_DAMAGED},
        // user_version (offset 60) of a newer layout
        {"newer.nsf", patched(60, QByteArray("\0\0\0\x02", 4)), LNERR_NEWER_FORMAT},
        // application_id (offset 68) of somebody else's SQLite file
        {"foreign.nsf", patched(68, QByteArray("ABCD")), LNERR_NOT_A_DATABASE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile out(QDir(m_installation.GetDataFolder()).filePath(c.name));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(c.content);
        out.close();
        LNDatabase db;
        m_session.GetDatabase(c.name, &db);
        const LNSTATUS status = Thrown([&] { db.Open(); });
        EXPECT_EQ(status, c.expected);
        // Each status must have its own message rather than the generic text for an unknown
        // status.
        EXPECT_FALSE(Message(status).startsWith("Unknown")) << Message(status).toStdString();
        EXPECT_FALSE(db.IsOpen());
    }

    LNDatabase missing;
    m_session.GetDatabase("nothing-here.nsf", &missing);
    EXPECT_EQ(Thrown([&] { missing.Open(); }), LNERR_FILE_NOT_FOUND);
    LNDatabase folder;
    m_session.GetDatabase(L(m_dir.path()), &folder);
    // A folder given as the database path is reported as not a database.
    EXPECT_EQ(Thrown([&] { folder.Open(); }), LNERR_NOT_A_DATABASE);

    // Pages overwritten with noise after the first: whatever fails, fails with a status.
    QByteArray noisy = good;
    // The fixed seed makes the noise, and therefore the test's result, the same on every run.
    QRandomGenerator random(42);
    for (qsizetype i = 4096; i < noisy.size(); ++i)
        noisy[i] = char(random.generate() & 0xFF);
    QFile out(QDir(m_installation.GetDataFolder()).filePath("noisy.nsf"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(noisy);
    out.close();
    LNDatabase db;
    m_session.GetDatabase("noisy.nsf", &db);
    // Every view is opened and every document in it is read, because damage may only show when
    // those pages are reached, not already at Open.
    const LNSTATUS status = Thrown([&] {
        db.Open();
        LNViewFolderArray views;
        db.GetViewFolders(&views);
        for (LNINT i = 0; i < views.GetCount(); ++i) {
            LNViewFolder view = views[i];
            view.Open();
            for (LNINT e = 0; e < view.GetEntryCount(); ++e) {
                LNDocument doc;
                view[e].GetDocument(&doc);
                doc.Open();
            }
        }
    });
    EXPECT_TRUE(status == LNERR_DATABASE_DAMAGED || status == LNERR_NOT_A_DATABASE) << std::hex << status;
}

TEST_F(StorageTest, StatusesAreReturnedWhenThrowingIsOff) {
    LNSetThrowAllErrorsGlobal(FALSE);
    LNDatabase db;
    m_session.GetDatabase("nothing-here.nsf", &db);
    EXPECT_EQ(db.Open(), LNERR_FILE_NOT_FOUND);
    LNDocument doc;
    // A document that was never obtained from a database reports that its note is not found.
    EXPECT_EQ(doc.Open(), LNERR_NOTE_NOT_FOUND);
    // Throwing is turned back on before TearDown runs.
    LNSetThrowAllErrorsGlobal(TRUE);
}

TEST_F(StorageTest, DatabaseOpenedOnOneThreadIsReadOnAnother) {
    BuildSample();
    LNDatabase db = OpenSample();
    QString subject;
    std::thread worker([&] {
        LNNotesSession session;
        // Each thread that uses the library initializes its own thread count first, and ends it
        // after the last call.
        session.InitThread();
        // The catch keeps a thrown status inside the thread. An exception leaving a std::thread
        // would call std::terminate. A failure instead shows up as an empty subject.
        try {
            LNDocument doc;
            db.GetDocument(m_secondId, &doc);
            doc.Open();
            LNText text;
            doc.GetItem("Subject", &text);
            subject = Q(text[0]);
        } catch (LNSTATUS) {
        }
        session.TermThread();
    });
    worker.join();
    // The subject is read only after join, so the worker's write is complete and visible here.
    EXPECT_EQ(subject, "second");
}
