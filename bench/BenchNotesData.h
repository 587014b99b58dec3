#pragma once
// The Notes data the benchmarks read, made with our Notes library: an installation of the run's own,
// the documents of a mail file, and the mail database the migration benchmarks migrate. Each
// benchmark program includes this header; the benchmarks that read the same kind of data read the
// same data.
#include "LNNotes.h"
#include "NotesInstallation.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// A Notes installation in a temporary folder, the library's installation while this lives.
struct BenchNotesInstallation {
    QTemporaryDir dir;
    BenchNotesInstallation() {
        NotesInstallation::Create(dir.filePath("notes"), nullptr);
        NotesInstallation::SetLocationOverride(dir.filePath("notes"));
    }
    ~BenchNotesInstallation() { NotesInstallation::SetLocationOverride(QString()); }
    BenchNotesInstallation(const BenchNotesInstallation&) = delete;
    BenchNotesInstallation& operator=(const BenchNotesInstallation&) = delete;
};

// A date item that differs from document to document: month, day, year and time from `i`.
inline void SetBenchDate(LNDocument& doc, const char* item, int i) {
    LNDatetime value;
    value.SetDate(1 + i % 12, 1 + i % 28, 2020 + i % 5);
    value.SetTime(i % 24, i % 60, 0, 0);
    LNDatetimes dates;
    dates.Append(value);
    doc.CreateItem(item, dates);
}

// The kind of document `i` of a folder that holds every kind the way a mail file does: of every 20
// documents one appointment, one task, one journal entry, one contact and 16 mails. With
// `addressed`, a mail also names its recipient and a contact its office phone. Subject and sender
// are set for every kind; the body is AddBodyAndSave's.
inline void FillMixedKindDocument(LNDocument& doc, int i, bool addressed) {
    doc.CreateItem("Subject", LNText(LNString("Item number " + QByteArray::number(i))));
    doc.CreateItem("From", LNText("CN=Ann Lee/OU=Sales/O=Pavrel"), LNITEMFLAGS_NAMES);
    switch (i % 20) {
    case 0:
        doc.CreateItem("Form", LNText("Appointment"));
        doc.CreateItem("Location", LNText("Room 4"));
        SetBenchDate(doc, "STARTDATETIME", i);
        break;
    case 1:
        doc.CreateItem("Form", LNText("Task"));
        SetBenchDate(doc, "STARTDATETIME", i);
        SetBenchDate(doc, "DueDate", i + 1);
        break;
    case 2:
        SetBenchDate(doc, "DiaryDate", i);
        break;
    case 3:
        doc.CreateItem("Form", LNText("Person"));
        doc.CreateItem("FullName", LNText("Quinn Public"));
        doc.CreateItem("MiddleInitial", LNText("Q"));
        if (addressed)
            doc.CreateItem("OfficePhoneNumber", LNText("+1 555 0100"));
        break;
    default:
        doc.CreateItem("Form", LNText("Memo"));
        if (addressed)
            doc.CreateItem("SendTo", LNText("CN=Bob Martin/O=Pavrel"), LNITEMFLAGS_NAMES);
        SetBenchDate(doc, "PostedDate", i);
        break;
    }
}

// A mail file's body for document `i`: five paragraphs of 400 characters of rich text, and for one
// document in fifty an attachment of 20 KB. Then saves the document.
inline void AddBodyAndSave(LNDocument& doc, int i) {
    static const QByteArray paragraph =
        QByteArray("Lorem ipsum dolor sit amet, consectetur adipiscing elit. ").repeated(7);
    static const QByteArray attachment(20 * 1024, 'x');
    LNRichText body;
    for (int p = 0; p < 5; ++p)
        body.Append(LNString(paragraph + "\n"));
    doc.CreateItem("Body", body);
    if (i % 50 == 0)
        doc.CreateAttachment("report.dat", attachment);
    doc.Save();
}

// The database the migration benchmarks migrate: `items` mails in ($Inbox) with bodies of about
// 2 KB, one in ten with an attachment of 50 KB. Made in the installation the library uses now.
inline void BuildMigrationDatabase(const QString& path, int items) {
    LNSetThrowAllErrorsGlobal(TRUE);
    LNNotesSession session;
    session.Initialize();
    LNDatabase db;
    session.CreateDatabase(LNString(path.toUtf8()), &db);
    LNViewFolder inbox;
    db.CreateFolder("($Inbox)", &inbox);
    const QByteArray line =
        QByteArray("The quarterly figures are attached; please check the totals. ").repeated(4);
    const QByteArray attachment(50 * 1024, 'a');
    for (int i = 0; i < items; ++i) {
        LNDocument doc;
        db.CreateDocument(&doc);
        doc.CreateItem("Form", LNText("Memo"));
        doc.CreateItem("Subject", LNText(LNString("Message " + QByteArray::number(i))));
        doc.CreateItem("From", LNText("CN=Ann Lee/O=Pavrel"), LNITEMFLAGS_NAMES);
        doc.CreateItem("SendTo", LNText("bob@example.com"));
        LNRichText body;
        for (int p = 0; p < 8; ++p) // about 2 KB
            body.Append(LNString(line.left(250) + "\n"));
        doc.CreateItem("Body", body);
        if (i % 10 == 0)
            doc.CreateAttachment("figures.xls", attachment);
        doc.Save();
        inbox.AppendDocument(doc);
    }
    db.Close();
}
