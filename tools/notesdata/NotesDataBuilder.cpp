/*
 * Turns a JSON description into databases through the LN library. Build prepares the installation
 * folder, registers servers, starts a session and hands each database to BuildDatabase.
 * BuildDatabase creates views and folders and passes each document to BuildDocument, which fills
 * items through SetItem and RichText, then adds attachments and view or folder membership.
 * Description errors raised by Fail as DescriptionError, and library errors thrown as LNSTATUS,
 * unwind to Build. Build keeps one message naming the faulty element's path and deletes every
 * database recorded in m_made.
 */
#include "NotesDataBuilder.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QMap>

namespace {

// A failure inside the description (carries its text to Build).
struct DescriptionError {
    // Already prefixed with the location of the fault.
    QString text;
};

QString StatusText(LNSTATUS status) {
    char buffer[512];
    LNGetErrorMessageText(status, buffer, sizeof buffer);
    return QString::fromUtf8(buffer);
}

// Every string reaches the library as UTF-8.
LNString L(const QString& text) {
    return LNString(text.toUtf8());
}

// A single string becomes a one-element list. An array keeps every element, so ["a", 3] gives
// ["a", ""] with *ok false. Any other value gives an empty list with *ok false, which callers must
// check.
QStringList Strings(const QJsonValue& value, bool* ok) {
    *ok = true;
    if (value.isString())
        return {value.toString()};
    QStringList result;
    if (!value.isArray()) {
        *ok = false;
        return result;
    }
    for (const QJsonValue& element : value.toArray()) {
        if (!element.isString())
            *ok = false;
        result.append(element.toString());
    }
    return result;
}

// "YYYY-MM-DD" (a date alone) or "YYYY-MM-DDTHH:MM[:SS]" (date and time, taken as written).
bool ParseDatetime(const QString& text, LNDatetime* result) {
    *result = LNDatetime();
    // Without 'T' the text must be a whole date; SetDate takes month, day, year in that order.
    if (!text.contains('T')) {
        const QDate date = QDate::fromString(text, Qt::ISODate);
        return date.isValid() && result->SetDate(date.month(), date.day(), date.year()) == LNNOERROR;
    }
    // The parsed date and time are rebuilt as UTC, so "…T14:00" is stored as 14:00 whatever the
    // local zone or any offset written.
    const QDateTime dateTime = QDateTime::fromString(text, Qt::ISODate);
    if (!dateTime.isValid())
        return false;
    *result = LNDatetime::FromQDateTime(QDateTime(dateTime.date(), dateTime.time(), Qt::UTC));
    // A null result counts as failure.
    return !result->IsNull();
}

// The list under `key` of `object`: none when it is absent; anything but a list fails at `where`.
QJsonArray List(const QJsonObject& object, const char* key, const QString& where) {
    // A missing key means an empty list, so a database with no "documents" has none. A key holding
    // null, a string or an object fails, with messages such as "databases[0] (x.nsf).documents:
    // expected a list".
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined())
        return QJsonArray();
    if (!value.isArray())
        throw DescriptionError{(where.isEmpty() ? QString() : where + ".") + key + ": expected a list"};
    return value.toArray();
}

} // namespace

// Never returns; the message is "where: what", or just "what" at the top level.
void CNotesDataBuilder::Fail(const QString& where, const QString& what) {
    throw DescriptionError{where.isEmpty() ? what : where + ": " + what};
}

bool CNotesDataBuilder::Build(const QJsonObject& description, const QString& installFolder,
                              const QString& baseFolder) {
    // m_made must start empty so the cleanup below deletes only databases created by this call.
    m_error.clear();
    m_made.clear();
    m_baseFolder = baseFolder;
    // Library failures are made to throw, which is what the LNSTATUS catch clauses here and in the
    // Build* methods rely on.
    LNSetThrowAllErrorsGlobal(TRUE);
    LNNotesSession session;
    try {
        NotesInstallation installation;
        // An existing installation is reused; otherwise one is created in the folder.
        if (NotesInstallation::Exists(installFolder))
            NotesInstallation::Load(installFolder, &installation);
        else
            NotesInstallation::Create(installFolder, &installation);
        bool ok = true;
        // A missing "servers" key means none; a single string counts as one server.
        const QStringList servers =
            Strings(description.value("servers").isUndefined() ? QJsonValue(QJsonArray())
                                                               : description.value("servers"),
                    &ok);
        if (!ok)
            Fail("servers", "expected a list of server names");
        // Servers that already have a folder are left alone, so building twice into one
        // installation adds each server once.
        for (const QString& server : servers)
            if (installation.GetServerFolder(server).isEmpty())
                installation.AddServer(server);
        // Filters change only when the key is present.
        if (description.contains("exportFilters")) {
            const QStringList filters = Strings(description.value("exportFilters"), &ok);
            if (!ok)
                Fail("exportFilters", "expected a list of file names");
            installation.SetExportFilters(filters);
        }
        // Set before Initialize so the session works on this installation, and cleared at the end
        // whatever the outcome.
        NotesInstallation::SetLocationOverride(installFolder);
        session.Initialize();
        // Databases are built in order; the first failure stops the rest.
        const QJsonArray databases = List(description, "databases", QString());
        for (qsizetype i = 0; i < databases.size(); ++i)
            BuildDatabase(session, databases.at(i).toObject(), QString("databases[%1]").arg(i));
    } catch (const DescriptionError& error) {
        m_error = error.text;
    } catch (LNSTATUS status) {
        // A library error keeps any message already recorded.
        if (m_error.isEmpty())
            m_error = StatusText(status);
    }
    // Every handle on the databases went with the failure: what was made of them is removed, or the
    // description built again would find them and be refused.
    if (!m_error.isEmpty() && session.IsInitialized()) {
        // m_made holds the path and server of every database created in this call, including the
        // one that failed.
        for (const QPair<QString, QString>& made : m_made) {
            try {
                session.DeleteDatabase(L(made.first), L(made.second));
            } catch (LNSTATUS status) {
                m_error += QString("; the database %1 made so far could not be removed: %2")
                               .arg(made.first, StatusText(status));
            }
        }
        // Nothing built survives, so both counts drop to zero.
        m_databases = 0;
        m_documents = 0;
    }
    // Cleared so that no later call deletes these databases.
    m_made.clear();
    // A failure before Initialize leaves the session uninitialised, and then neither cleanup nor
    // Term runs.
    if (session.IsInitialized())
        session.Term();
    NotesInstallation::SetLocationOverride(QString());
    return m_error.isEmpty();
}

void CNotesDataBuilder::BuildDatabase(LNNotesSession& session, const QJsonObject& database,
                                      const QString& where) {
    const QString path = database.value("path").toString();
    if (path.isEmpty())
        Fail(where, "a database needs a \"path\"");
    // Prefix for every message about this database, for example "databases[2] (mail/x.nsf)".
    const QString place = where + " (" + path + ")";
    LNDatabase db;
    try {
        // A missing "server" gives an empty name, which stands for a local database.
        session.CreateDatabase(L(path), &db, L(database.value("server").toString()),
                               L(database.value("title").toString()));
    } catch (LNSTATUS status) {
        Fail(place, StatusText(status));
    }
    // Recorded straight after creation, so a half-built database is also deleted when a later step
    // fails.
    m_made.append({path, database.value("server").toString()});
    QMap<QString, LNViewFolder> views;
    // Views come first, then folders. Both go into one map keyed by name, so a document's "in" may
    // name either; if a name repeats, the map keeps the later handle.
    for (const char* kind : {"views", "folders"}) {
        const bool folder = QByteArray(kind) == "folders";
        for (const QJsonValue& value : List(database, kind, place)) {
            const QString name = value.toString();
            // Non-string entries become empty names and fail here as well.
            if (name.isEmpty())
                Fail(place, QString("a name in \"%1\" is empty").arg(kind));
            LNViewFolder view;
            try {
                folder ? db.CreateFolder(L(name), &view) : db.CreateView(L(name), &view);
            } catch (LNSTATUS status) {
                Fail(place + " " + name, StatusText(status));
            }
            views.insert(name, view);
        }
    }
    const QJsonArray documents = List(database, "documents", place);
    for (qsizetype i = 0; i < documents.size(); ++i) {
        const QString at = QString("%1.documents[%2]").arg(place).arg(i);
        if (!documents.at(i).isObject())
            Fail(at, "a document is an object");
        // A failure of the library inside a document names the document; the places inside it
        // (items, attachments, views) name themselves.
        try {
            // Items, attachments and view appends catch their own library errors and name their
            // own place; this catch names the document for the rest, such as creation or saving.
            BuildDocument(db, documents.at(i).toObject(), at, views);
        } catch (LNSTATUS status) {
            Fail(at, StatusText(status));
        }
    }
    try {
        // A failing close also fails the whole build.
        db.Close();
    } catch (LNSTATUS status) {
        Fail(place, StatusText(status));
    }
    // Counted only once the database has been closed without error.
    ++m_databases;
}

void CNotesDataBuilder::BuildDocument(LNDatabase& db, const QJsonObject& document, const QString& where,
                                      const QMap<QString, LNViewFolder>& views) {
    LNDocument doc;
    db.CreateDocument(&doc);
    const QJsonValue itemsValue = document.value("items");
    // A document without "items" is allowed and gets no items.
    if (!itemsValue.isUndefined() && !itemsValue.isObject())
        Fail(where + ".items", "expected an object of items");
    const QJsonObject items = itemsValue.toObject();
    // Items are created in QJsonObject's key order, which is sorted by name, not the order
    // written.
    for (auto it = items.begin(); it != items.end(); ++it) {
        const QString place = where + ".items." + it.key();
        try {
            SetItem(doc, it.key(), it.value(), place);
        } catch (LNSTATUS status) {
            Fail(place, StatusText(status));
        }
    }
    // Both keys are optional. A value that is not a string reads as "" and fails as "not a
    // date-time".
    for (const char* key : {"created", "modified"}) {
        if (!document.contains(key))
            continue;
        LNDatetime value;
        if (!ParseDatetime(document.value(key).toString(), &value))
            Fail(where + "." + key, "not a date-time");
        // Set after the items have been created.
        QByteArray(key) == "created" ? doc.SetCreated(value) : doc.SetLastModified(value);
    }
    const QJsonArray attachments = List(document, "attachments", where);
    for (qsizetype i = 0; i < attachments.size(); ++i) {
        // A non-object entry reads as an empty object and fails for lacking a name.
        const QJsonObject attachment = attachments.at(i).toObject();
        const QString place = QString("%1.attachments[%2]").arg(where).arg(i);
        const QString name = attachment.value("name").toString();
        if (name.isEmpty())
            Fail(place, "an attachment needs a \"name\"");
        QByteArray data;
        // The first source present wins: "text" (stored as UTF-8), then "base64", then "file".
        if (attachment.contains("text")) {
            data = attachment.value("text").toString().toUtf8();
        } else if (attachment.contains("base64")) {
            data = QByteArray::fromBase64(attachment.value("base64").toString().toLatin1());
        } else if (attachment.contains("file")) {
            // Relative file names are resolved against the base folder given to Build.
            QFile file(QDir(m_baseFolder).absoluteFilePath(attachment.value("file").toString()));
            if (!file.open(QIODevice::ReadOnly))
                Fail(place, "cannot read " + file.fileName());
            data = file.readAll();
        } else {
            Fail(place, "an attachment needs \"text\", \"base64\" or \"file\"");
        }
        try {
            doc.CreateAttachment(L(name), data);
        } catch (LNSTATUS status) {
            Fail(place, StatusText(status));
        }
    }
    // Saved before it is appended to views and folders and before any deletion.
    doc.Save();
    for (const QJsonValue& value : List(document, "in", where)) {
        // Each name must be a view or folder created for this same database.
        const auto view = views.find(value.toString());
        if (view == views.end())
            Fail(where + ".in", "no view or folder \"" + value.toString() + "\"");
        LNViewFolder target = view.value();
        try {
            target.AppendDocument(doc);
        } catch (LNSTATUS status) {
            Fail(where + ".in " + value.toString(), StatusText(status));
        }
    }
    // A document marked "deleted" is removed after it has been saved and filed, and is still
    // counted.
    if (document.value("deleted").toBool())
        db.DeleteDocument(doc.GetNoteID());
    ++m_documents;
}

void CNotesDataBuilder::SetItem(LNDocument& document, const QString& name, const QJsonValue& value,
                                const QString& where) {
    bool ok = true;
    // A string becomes a one-entry text list; an empty array becomes an empty text item.
    if (value.isString() || value.isArray()) {
        const QStringList values = Strings(value, &ok);
        if (!ok)
            Fail(where, "a text list holds only texts");
        LNText text;
        for (const QString& one : values)
            text.Append(L(one));
        document.CreateItem(L(name), text);
        return;
    }
    // A JSON number becomes a single number. Booleans and null fall through to the object check
    // and fail.
    if (value.isDouble()) {
        LNNumbers numbers;
        numbers.Append(value.toDouble());
        document.CreateItem(L(name), numbers);
        return;
    }
    if (!value.isObject())
        Fail(where, "not an item value");
    const QJsonObject object = value.toObject();
    // Object kinds are tried in this order, and the first key present wins: {"names": …,
    // "numbers": …} makes a names item.
    if (object.contains("names")) {
        const QStringList values = Strings(object.value("names"), &ok);
        if (!ok)
            Fail(where, "names are texts");
        LNText text;
        for (const QString& one : values)
            text.Append(L(one));
        document.CreateItem(L(name), text, LNITEMFLAGS_NAMES);
    } else if (object.contains("numbers")) {
        LNNumbers numbers;
        // A "numbers" value that is not an array reads as empty and gives an empty number item.
        for (const QJsonValue& number : object.value("numbers").toArray()) {
            if (!number.isDouble())
                Fail(where, "numbers are numbers");
            numbers.Append(number.toDouble());
        }
        document.CreateItem(L(name), numbers);
    } else if (object.contains("datetime") || object.contains("datetimes")) {
        // "datetime" takes precedence over "datetimes"; either may hold one string or a list.
        const QStringList texts =
            Strings(object.contains("datetime") ? object.value("datetime") : object.value("datetimes"), &ok);
        LNDatetimes dates;
        for (const QString& text : texts) {
            LNDatetime date;
            if (!ok || !ParseDatetime(text, &date))
                Fail(where, "not a date-time: " + text);
            dates.Append(date);
        }
        document.CreateItem(L(name), dates);
    } else if (object.contains("richtext")) {
        document.CreateItem(L(name), RichText(object.value("richtext"), where));
    } else if (object.contains("raw16") || object.contains("base64")) {
        QByteArray bytes;
        // Each character becomes two bytes, low byte first: U+0102 gives 0x02 then 0x01.
        if (object.contains("raw16")) {
            const QString text = object.value("raw16").toString();
            for (QChar c : text) {
                bytes.append(char(c.unicode() & 0xFF));
                bytes.append(char(c.unicode() >> 8));
            }
        } else {
            bytes = QByteArray::fromBase64(object.value("base64").toString().toLatin1());
        }
        // A missing or non-numeric "type" means LNITEMTYPE_RAW; zero or a negative number fails.
        const int type = object.value("type").toInt(LNITEMTYPE_RAW);
        if (type <= 0)
            Fail(where, "an item type is a positive number");
        document.CreateItem(L(name), LNItem(LNITEMTYPE(type), bytes));
    } else {
        Fail(where, "unknown kind of item value");
    }
}

LNRichText CNotesDataBuilder::RichText(const QJsonValue& value, const QString& where) {
    LNRichText richText;
    // A string is one paragraph. Otherwise each array element is a paragraph, either a single run
    // or an array of runs.
    const QJsonArray paragraphs = value.isString() ? QJsonArray{value} : value.toArray();
    for (const QJsonValue& paragraph : paragraphs) {
        // Every paragraph, the first included, starts with StartParagraph.
        richText.StartParagraph();
        const QJsonArray runs = paragraph.isArray() ? paragraph.toArray() : QJsonArray{paragraph};
        for (const QJsonValue& run : runs) {
            if (run.isString()) {
                richText.Append(L(run.toString()));
                continue;
            }
            if (!run.isObject())
                Fail(where, "a rich-text run is a text or an object");
            const QJsonObject object = run.toObject();
            // Style keys left out read as false, an empty face and size 0.
            LNRTStyle style;
            style.bold = object.value("bold").toBool();
            style.italic = object.value("italic").toBool();
            style.underline = object.value("underline").toBool();
            style.strikethrough = object.value("strikethrough").toBool();
            style.face = L(object.value("font").toString());
            style.pointSize = object.value("size").toInt(0);
            const QString color = object.value("color").toString();
            if (!color.isEmpty()) {
                bool ok = false;
                // The six hex digits give the colour value: "#1F4E79" becomes 0x1F4E79 (2051705).
                // A missing '#' leaves ok false, and "#FFF" fails on its length.
                style.color = color.startsWith('#') ? color.mid(1).toInt(&ok, 16) : -1;
                if (!ok || color.size() != 7)
                    Fail(where, "a colour is written #RRGGBB");
            }
            // A styled run without "text" appends empty text.
            richText.Append(L(object.value("text").toString()), style);
        }
    }
    return richText;
}
