#pragma once
// The Notes data the benchmarks read, made with our Notes library: the mail database the migration
// benchmarks migrate. Each benchmark program includes this header; the benchmarks that read the
// same kind of data read the same data.
#include "LNNotes.h"
#include "NotesInstallation.h"

#include <QByteArray>
#include <QString>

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
