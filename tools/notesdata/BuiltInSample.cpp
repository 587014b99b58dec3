/*
 * Builds a JSON description of several mail databases and one directory, in the shape that
 * CNotesDataBuilder::Build reads, from fixed tables of people, subjects and paragraphs plus one
 * fixed-seed random generator. BuiltInSampleDescription creates a single SampleWriter and passes
 * it through MailDatabase for each mail file, then uses it directly for the directory's contacts,
 * so every document draws from one continuous random sequence. MailDatabase turns a MailFileShape
 * of counts into documents in a fixed order. It tags each document with names from the database's
 * own views and folders, which Build requires. All dates are computed backwards or forwards from
 * `now`.
 */
#include "BuiltInSample.h"

#include <QJsonArray>
#include <QRandomGenerator>
#include <QStringList>

#include <vector>

namespace {

// Listed under "servers" and given as "server" to the databases placed on it; databases without a
// server stay local.
const char* const SERVER = "Mail01/Pavrel";
// Becomes the O= part of every canonical name built by Canonical.
const char* const ORGANISATION = "Pavrel";

// All fields are UTF-8 literals and are converted with QString::fromUtf8 wherever they are used.
struct Person {
    const char* first;
    const char* last;
    const char* unit;
    const char* mail;
    const char* company;
    const char* job;
    const char* city;
    const char* country;
};

// Entries 0, 1 and 2 own the mail files and entry 4 owns the directory. Contacts cycle through
// every entry by index.
const Person PEOPLE[] = {
    {"Jürgen", "Weiß", "Vertrieb", "juergen.weiss@pavrel.example", "Pavrel GmbH", "Vertriebsleiter",
     "München", "Deutschland"},
    {"Ann", "Lee", "Sales", "ann.lee@pavrel.example", "Pavrel Inc.", "Account Manager", "Boston", "USA"},
    {"太郎", "山田", "開発", "taro.yamada@pavrel.example", "Pavrel KK", "エンジニア", "東京", "日本"},
    {"Chloé", "Dubois", "Marketing", "chloe.dubois@pavrel.example", "Pavrel SARL", "Chef de produit", "Lyon",
     "France"},
    {"Søren", "Nielsen", "Finance", "soren.nielsen@pavrel.example", "Pavrel ApS", "Controller", "Aarhus",
     "Danmark"},
    {"María José", "García", "Legal", "mariajose.garcia@pavrel.example", "Pavrel S.L.", "Abogada", "Sevilla",
     "España"},
    {"Łukasz", "Wiśniewski", "IT", "lukasz.wisniewski@pavrel.example", "Pavrel Sp. z o.o.", "Administrator",
     "Kraków", "Polska"},
    {"Ольга", "Петрова", "Support", "olga.petrova@pavrel.example", "Pavrel OOO", "Инженер поддержки",
     "Санкт-Петербург", "Россия"},
    {"Mehmet", "Yılmaz", "Logistics", "mehmet.yilmaz@pavrel.example", "Pavrel A.Ş.", "Lojistik Uzmanı",
     "İzmir", "Türkiye"},
    {"Björn", "Andersson", "Sales", "bjorn.andersson@pavrel.example", "Pavrel AB", "Key Account", "Göteborg",
     "Sverige"},
    {"Priya", "Raman", "Research", "priya.raman@pavrel.example", "Pavrel Pvt Ltd", "Data Scientist",
     "Bengaluru", "India"},
    {"Zoë", "Ashford", "HR", "zoe.ashford@pavrel.example", "Pavrel Ltd", "HR Partner", "Leeds",
     "United Kingdom"},
};
// Derived from the array, so added entries are picked up by every Pick(PEOPLE_COUNT) and every
// modulo.
constexpr int PEOPLE_COUNT = int(sizeof PEOPLE / sizeof PEOPLE[0]);

QString FullName(const Person& p) {
    return QString::fromUtf8(p.first) + " " + QString::fromUtf8(p.last);
}

// Gives "CN=<first> <last>/OU=<unit>/O=" followed by ORGANISATION.
QString Canonical(const Person& p) {
    return "CN=" + FullName(p) + "/OU=" + QString::fromUtf8(p.unit) + "/O=" + ORGANISATION;
}

// Mail picks these by serial, not at random; entries containing %1 get a number filled in there.
const char* const MAIL_SUBJECTS[] = {
    "Quarterly figures Q%1",
    "Re: Angebot für Kunde Müller (%1)",
    "Meeting notes — week %1",
    "Travel plans: Zürich and Genève",
    "Invoice 2024-%1",
    "Déjeuner vendredi ?",
    "Fwd: Server maintenance window %1",
    "週次報告 (weekly report %1)",
    "Welcome to the team!",
    "Budget draft v%1",
    "Re: Re: Lieferverzug Bestellung %1",
    "Отчёт о поддержке №%1",
    "Customer feedback summary",
    "Sprint review %1 — results",
    "Reminder: expense reports due",
    "Pedido %1 confirmado",
    "Präsentation für die Messe",
    "Newsletter: Pavrel news %1",
    "Contract renewal — next steps",
    "Photos from the team event",
};
constexpr int MAIL_SUBJECT_COUNT = int(sizeof MAIL_SUBJECTS / sizeof MAIL_SUBJECTS[0]);

// Body texts therefore carry tabs, backslashes, braces, ampersands and several scripts.
const char* const PARAGRAPHS[] = {
    "Thanks for your note. I have gone through the numbers and they look consistent with last quarter.",
    "Anbei die überarbeitete Fassung. Bitte prüfen Sie insbesondere Abschnitt 3 (Preise & Konditionen).",
    "Could we move the call to Thursday 14:00? Monday is fully booked on my side.",
    "Voici le compte rendu de la réunion : les décisions sont notées en gras, les questions ouvertes en "
    "italique.",
    "来週の会議の資料を添付します。ご確認ください。",
    "The shipment left the warehouse on time; tracking shows it in Rotterdam right now.",
    "Por favor, revisad el contrato antes del viernes. Gracias de antemano.",
    "Path for the shared files: \\\\fileserver\\projects\\2024\\{draft} — please do not rename them.",
    "Мы получили ваш запрос и передали его во второй уровень поддержки.",
    "Key points:\tbudget, timeline, staffing. Details follow in the attached sheet.",
    "Lykke til med præsentationen i morgen!",
    "If you have any questions, let me know. Best regards",
};
constexpr int PARAGRAPH_COUNT = int(sizeof PARAGRAPHS / sizeof PARAGRAPHS[0]);

// Both arrays are indexed with Pick(4), so each must keep at least four entries.
const char* const FONTS[] = {"Arial", "Times New Roman", "Courier New", "Verdana"};
const char* const COLOURS[] = {"#C00000", "#1F4E79", "#00803C", "#7030A0"};

// Each method returns one document's JSON, built from m_now and m_random. Because the seed is
// fixed, the output depends only on `now` and on the exact sequence of Pick calls. Adding,
// removing or reordering a Pick call therefore changes every value drawn after it.
class SampleWriter {
public:
    explicit SampleWriter(const QDateTime& now) : m_now(now), m_random(20240611) {}

    // Uniform in [0, count).
    int Pick(int count) { return int(m_random.bounded(count)); }

    // A moment `days` days (and a few hours) before now, as the description writes it.
    QString Moment(int days) {
        // Pick(9 * 3600) yields 0 to 32399 seconds, so the moment falls up to just under nine
        // hours earlier than `days` whole days back. A negative `days` gives a moment after `now`.
        const QDateTime at = m_now.addDays(-days).addSecs(-qint64(Pick(9 * 3600)));
        // Written without a zone offset; ParseDatetime keeps such times as written.
        return at.toString("yyyy-MM-ddTHH:mm:ss");
    }
    // A date alone, with no 'T', which ParseDatetime stores as a date without time.
    QString Day(int days) { return m_now.addDays(-days).date().toString(Qt::ISODate); }
    // Parses the moment back and adds the minutes; for example "…T10:00:00" with 90 gives
    // "…T11:30:00".
    QString Later(const QString& moment, int minutes) {
        return QDateTime::fromString(moment, Qt::ISODate)
            .addSecs(60 * minutes)
            .toString("yyyy-MM-ddTHH:mm:ss");
    }

    QJsonArray Body(int paragraphs) {
        QJsonArray body;
        // One body in three starts with a heading paragraph.
        if (Pick(3) == 0) { // a styled heading
            QJsonObject heading{{"text", QString::fromUtf8("Zusammenfassung / Summary")},
                                {"bold", true},
                                {"size", 14},
                                {"font", FONTS[Pick(4)]},
                                {"color", COLOURS[Pick(4)]}};
            // Wrapped in an array so the paragraph is a list holding one styled run rather than a
            // plain text paragraph.
            body.append(QJsonArray{heading});
        }
        for (int i = 0; i < paragraphs; ++i) {
            const QString text = QString::fromUtf8(PARAGRAPHS[Pick(PARAGRAPH_COUNT)]);
            // One paragraph in four is split at the first space at or after its middle. The result
            // is a plain run plus an italic, coloured run that starts with that space; a
            // 100-character text is searched for a space from index 50.
            if (Pick(4) == 0) {
                const qsizetype cut = text.indexOf(' ', text.size() / 2);
                QJsonArray runs;
                runs.append(text.left(cut));
                runs.append(
                    QJsonObject{{"text", text.mid(cut)}, {"italic", true}, {"color", COLOURS[Pick(4)]}});
                body.append(runs);
            } else {
                body.append(text);
            }
        }
        return body;
    }

    QJsonArray Attachments(const QString& stem) {
        QJsonArray attachments;
        // One document in six gets one or two attachments; all others get none.
        const int count = Pick(6) == 0 ? 1 + Pick(2) : 0;
        for (int i = 0; i < count; ++i) {
            if (Pick(2) == 0) {
                // A text attachment is a heading line followed by 20 to 219 repetitions of a
                // CRLF-terminated line.
                attachments.append(
                    QJsonObject{{"name", stem + QString::fromUtf8(" – notes.txt")},
                                {"text", QString::fromUtf8("Notizen / notes / メモ\r\n") +
                                             QString("line of text\r\n").repeated(20 + Pick(200))}});
            } else {
                // A fixed header followed by 2000 to 41999 random bytes, carried as base64 because
                // the bytes are not text.
                QByteArray bytes("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n");
                const int size = 2000 + Pick(40000);
                for (int b = 0; b < size; ++b)
                    bytes.append(char(Pick(256)));
                // Both kinds use the stem alone, so two attachments of the same kind on one
                // document get the same name.
                attachments.append(QJsonObject{{"name", stem + QString(".pdf")},
                                               {"base64", QString::fromLatin1(bytes.toBase64())}});
            }
        }
        return attachments;
    }

    // `sent` makes the owner the sender and `other` the recipient, and otherwise the reverse.
    // `other` is drawn first, before Moment draws its hours.
    QJsonObject Mail(const Person& owner, bool sent, int days, const QStringList& in, int serial) {
        const Person& other = PEOPLE[Pick(PEOPLE_COUNT)];
        const Person& from = sent ? owner : other;
        const QString posted = Moment(days);
        // The subject cycles with the serial. For serial 21 that is index 1, which contains %1 and
        // becomes 1 + 21 % 17 = 5.
        QString subject = QString::fromUtf8(MAIL_SUBJECTS[serial % MAIL_SUBJECT_COUNT]);
        if (subject.contains("%1"))
            subject = subject.arg(1 + serial % 17);
        // One mail in three adds an internet-style address. Its name and its address come from two
        // independent picks, so they may belong to different people.
        QJsonArray sendTo{Canonical(sent ? other : owner)};
        if (Pick(3) == 0)
            sendTo.append(FullName(PEOPLE[Pick(PEOPLE_COUNT)]) + " <" +
                          QString::fromUtf8(PEOPLE[Pick(PEOPLE_COUNT)].mail) + ">");
        // Form is "Reply" one time in four; Importance is "1" one time in eight and otherwise "2";
        // the body has 1 to 4 paragraphs.
        QJsonObject items{{"Form", Pick(4) == 0 ? "Reply" : "Memo"},
                          {"Subject", subject},
                          {"From", QJsonObject{{"names", Canonical(from)}}},
                          {"SendTo", QJsonObject{{"names", sendTo}}},
                          {"PostedDate", QJsonObject{{"datetime", posted}}},
                          {"OriginalModTime", QJsonObject{{"datetime", posted}}},
                          {"Importance", Pick(8) == 0 ? "1" : "2"},
                          {"DeliveryPriority", "N"},
                          {"Body", QJsonObject{{"richtext", Body(1 + Pick(4))}}}};
        if (Pick(4) == 0)
            items.insert("CopyTo", QJsonObject{{"names", QJsonArray{Canonical(PEOPLE[Pick(PEOPLE_COUNT)])}}});
        // One mail in ten gets a reply date 4320 minutes (three days) after posting.
        if (Pick(10) == 0)
            items.insert("ReplyDate", QJsonObject{{"datetime", Later(posted, 60 * 24 * 3)}});
        // Modified five minutes after creation; attachment names start with "document-<serial>".
        return QJsonObject{{"created", posted},
                           {"modified", Later(posted, 5)},
                           {"in", QJsonArray::fromStringList(in)},
                           {"items", items},
                           {"attachments", Attachments(QString("document-%1").arg(serial))}};
    }

    QJsonObject Appointment(const Person& owner, int days, const QStringList& in, int serial) {
        static const char* const TOPICS[] = {"Team meeting", "Kundentermin Müller", "Revue de projet",
                                             "1:1 with %1",  "Kick-off Q%1",        "定例会議"};
        static const char* const PLACES[] = {"Room Zugspitze", "Salle Rhône", "会議室 3", "Video call",
                                             "Café Central, Wien"};
        // Callers pass 2 to 201 days, so starts range from 28 days after `now` to 171 days before
        // it.
        const QString start = Moment(days - 30); // some lie ahead
        // The modulo 6 matches the six topics and must change with them.
        QString subject = QString::fromUtf8(TOPICS[serial % 6]);
        // An odd serial gets a person's name, an even one a number from 1 to 4. Serial 3 is "1:1
        // with" plus a name; serial 4 is "Kick-off Q1".
        if (subject.contains("%1"))
            subject = subject.arg(serial % 2 ? FullName(PEOPLE[Pick(PEOPLE_COUNT)])
                                             : QString::number(1 + serial % 4));
        // The end lies 30, 60, 90 or 120 minutes after the start.
        QJsonObject items{
            {"Form", "Appointment"},
            {"Subject", subject},
            {"From", QJsonObject{{"names", Canonical(owner)}}},
            {"SendTo", QJsonObject{{"names", QJsonArray{Canonical(PEOPLE[Pick(PEOPLE_COUNT)]),
                                                        Canonical(PEOPLE[Pick(PEOPLE_COUNT)])}}}},
            {"Location", QString::fromUtf8(PLACES[Pick(5)])},
            {"STARTDATETIME", QJsonObject{{"datetime", start}}},
            {"EndDateTime", QJsonObject{{"datetime", Later(start, 30 + 30 * Pick(4))}}},
            {"Body", QJsonObject{{"richtext", Body(1 + Pick(2))}}}};
        // Creation is drawn separately as about a week before the start, with its own random
        // hours. These documents carry no "modified" and no attachments.
        return QJsonObject{
            {"created", Moment(days + 7)}, {"in", QJsonArray::fromStringList(in)}, {"items", items}};
    }

    QJsonObject Task(const Person& owner, int days, const QStringList& in, int serial) {
        static const char* const TODO[] = {"Angebot schreiben",       "Prepare board slides",
                                           "Relancer le fournisseur", "Review pull requests",
                                           "Reisekosten abrechnen",   "見積書を送る"};
        // Task dates are whole days. The due date lies 7 to 20 days after the start, so it may be
        // after `now` when `days` is small.
        const QString start = Day(days);
        QJsonObject items{{"Form", "Task"},
                          {"Subject", QString::fromUtf8(TODO[serial % 6])},
                          {"From", QJsonObject{{"names", Canonical(owner)}}},
                          {"SendTo", QJsonObject{{"names", Canonical(owner)}}},
                          {"STARTDATETIME", QJsonObject{{"datetime", start}}},
                          {"DueDate", QJsonObject{{"datetime", Day(days - 7 - Pick(14))}}},
                          {"Body", QJsonObject{{"richtext", Body(1)}}}};
        return QJsonObject{
            {"created", Moment(days)}, {"in", QJsonArray::fromStringList(in)}, {"items", items}};
    }

    QJsonObject Journal(const Person& owner, int days, const QStringList& in, int serial) {
        static const char* const TITLES[] = {"Gedanken zur Messe", "Ideas for next year", "Notes de lecture",
                                             "振り返り", "Lessons learned"};
        const QString created = Moment(days);
        // The modulo 5 matches the five titles; categories alternate between "Personal" and "Work"
        // by serial parity; the body has 2 to 4 paragraphs.
        QJsonObject items{{"Form", "JournalEntry"},
                          {"Subject", QString::fromUtf8(TITLES[serial % 5])},
                          {"From", QJsonObject{{"names", Canonical(owner)}}},
                          {"TimeCreated", QJsonObject{{"datetime", created}}},
                          {"DiaryDate", QJsonObject{{"datetime", Day(days)}}},
                          {"Categories", QJsonArray{serial % 2 ? "Personal" : "Work", "Journal"}},
                          {"Body", QJsonObject{{"richtext", Body(2 + Pick(3))}}}};
        return QJsonObject{{"created", created},
                           {"in", QJsonArray::fromStringList(in)},
                           {"items", items},
                           {"attachments", Attachments(QString("journal-%1").arg(serial))}};
    }

    QJsonObject Contact(const Person& owner, const Person& p, const QStringList& in, int serial) {
        const QString name = FullName(p);
        // The owner appears only in From; every other field describes `p`.
        QJsonObject items{
            {"Form", "Person"},
            {"From", QJsonObject{{"names", Canonical(owner)}}},
            {"FirstName", QString::fromUtf8(p.first)},
            {"LastName", QString::fromUtf8(p.last)},
            {"MiddleInitial", serial % 3 == 0 ? "J." : ""},
            {"FullName", name},
            {"FullNameInput", name},
            {"MailAddress", QString::fromUtf8(p.mail)},
            {"InternetAddress", QString::fromUtf8(p.mail)},
            {"CompanyName", QString::fromUtf8(p.company)},
            {"JobTitle", QString::fromUtf8(p.job)},
            {"Department", QString::fromUtf8(p.unit)},
            {"OfficePhoneNumber", QString("+%1 %2 %3")
                                      .arg(10 + serial * 7 % 80)
                                      .arg(100 + serial * 37 % 900)
                                      .arg(100000 + serial * 7919 % 900000)},
            {"CellPhoneNumber", QString("+49 170 %1").arg(1000000 + serial * 104729 % 9000000)},
            {"BusinessAddress", QString::fromUtf8(p.city) + ", " + QString::fromUtf8(p.country)},
            {"OfficeCity", QString::fromUtf8(p.city)},
            {"OfficeCountry", QString::fromUtf8(p.country)},
            {"WebSite", "https://www.pavrel.example/team"},
            {"Categories", QJsonArray{"Business"}},
            {"Comment",
             QJsonObject{{"richtext", QJsonArray{QString::fromUtf8("Met at the trade fair in Köln."),
                                                 "Prefers e-mail to phone calls."}}}},
        };
        // Created 400 + serial days back, so contacts are older than mail. The directory's serials
        // from 4000 place its contacts more than ten years back.
        return QJsonObject{
            {"created", Moment(400 + serial)}, {"in", QJsonArray::fromStringList(in)}, {"items", items}};
    }

private:
    QDateTime m_now;
    QRandomGenerator m_random;
};

// Every mail database gets these views. ($Sent), ($Follow-Up) and the calendar entries are views
// here, not folders, yet documents are still appended to them by name.
const QStringList MAIL_VIEWS = {"($All)",  "($Sent)",    "($Meetings)", "($Calendar)",
                                "($ToDo)", "($Journal)", "My Contacts", "($Follow-Up)"};

// Counts of documents per kind. userFolders pairs a folder name with the number of received mails
// placed in it.
struct MailFileShape {
    int inbox, sent, drafts, trash, junk, followUp, calendar, tasks, journal, contacts;
    QList<QPair<QString, int>> userFolders;
};

// serialBase keeps serials apart between databases. The first database uses 298 serials (0 to
// 297), so a base of 1000 for the next one cannot overlap.
QJsonObject MailDatabase(SampleWriter& writer, const Person& owner, const QString& path,
                         const QString& server, const MailFileShape& shape, int serialBase) {
    QJsonArray documents;
    int serial = serialBase;
    // Every mail is also listed in ($All), after its own folder.
    auto mails = [&](int count, const QString& folder, bool sent) {
        for (int i = 0; i < count; ++i) {
            QStringList in{"($All)"};
            if (!folder.isEmpty())
                in.prepend(folder);
            // Spreads mails over 1 to 420 days back; i = 1 with serial 1 gives 1 + 410 % 420 =
            // 411.
            documents.append(writer.Mail(owner, sent, 1 + (i * 397 + serial * 13) % 420, in, serial));
            ++serial;
        }
    };
    // The fixed order of kinds fixes each document's serial and random draws; reordering these
    // calls changes the whole sample.
    mails(shape.inbox, "($Inbox)", false);
    mails(shape.sent, "($Sent)", true);
    // Drafts are generated as written by the owner, like sent mail.
    mails(shape.drafts, "($Drafts)", true);
    mails(shape.trash, "($Trash)", false);
    mails(shape.junk, "($JunkMail)", false);
    mails(shape.followUp, "($Follow-Up)", false);
    for (const auto& folder : shape.userFolders)
        mails(folder.second, folder.first, false);
    // Evaluated as 2 + (i * 11) % 200, which gives 2 to 201 days.
    for (int i = 0; i < shape.calendar; ++i)
        documents.append(
            writer.Appointment(owner, 2 + i * 11 % 200, {"($Calendar)", "($Meetings)", "($All)"}, serial++));
    for (int i = 0; i < shape.tasks; ++i)
        documents.append(writer.Task(owner, 3 + i * 9 % 120, {"($ToDo)", "($All)"}, serial++));
    for (int i = 0; i < shape.journal; ++i)
        documents.append(writer.Journal(owner, 5 + i * 17 % 300, {"($Journal)", "($All)"}, serial++));
    // Contacts cycle through all people, the owner included.
    for (int i = 0; i < shape.contacts; ++i)
        documents.append(writer.Contact(owner, PEOPLE[i % PEOPLE_COUNT], {"My Contacts"}, serial++));

    // Only these names and the user folders become folders. Any name that a document lists under
    // "in" must appear here or in MAIL_VIEWS.
    QStringList folders{"($Inbox)", "($Drafts)", "($Trash)", "($JunkMail)"};
    for (const auto& folder : shape.userFolders)
        folders.append(folder.first);
    QJsonObject database{{"path", path},
                         {"title", FullName(owner)},
                         {"views", QJsonArray::fromStringList(MAIL_VIEWS)},
                         {"folders", QJsonArray::fromStringList(folders)},
                         {"documents", documents}};
    // Local databases carry no "server" key at all.
    if (!server.isEmpty())
        database.insert("server", server);
    return database;
}

} // namespace

// One writer serves every database, so the random sequence continues from one database into the
// next.
QJsonObject BuiltInSampleDescription(const QDateTime& now) {
    SampleWriter writer(now);
    QJsonArray databases;
    // The shape's values are, in order: inbox, sent, drafts, trash, junk, follow-up, calendar,
    // tasks, journal, contacts, then the user folders.
    databases.append(MailDatabase(writer, PEOPLE[0], "mail/jweiss.nsf", QString(),
                                  {90,
                                   40,
                                   5,
                                   8,
                                   6,
                                   4,
                                   30,
                                   20,
                                   15,
                                   25,
                                   {{QString::fromUtf8("Projekte"), 15},
                                    {QString::fromUtf8("Projekte\\Kunde Müller"), 12},
                                    {QString::fromUtf8("Reisen"), 8},
                                    {QString::fromUtf8("Newsletters"), 20}}},
                                  0));
    // A second local database for the same owner, with no drafts, trash, journal or contacts.
    databases.append(
        MailDatabase(writer, PEOPLE[0], "archive/jweiss-2022.nsf", QString(),
                     {40, 20, 0, 0, 0, 0, 6, 4, 0, 0, {{QString::fromUtf8("Projekte 2022"), 15}}}, 1000));
    // Mail files on the server start at serial 2000 and 3000.
    databases.append(MailDatabase(writer, PEOPLE[1], "mail/alee.nsf", SERVER,
                                  {35, 15, 2, 3, 2, 0, 10, 6, 4, 8, {{"Clients", 10}}}, 2000));
    databases.append(MailDatabase(writer, PEOPLE[2], "mail/tyamada.nsf", SERVER,
                                  {25, 10, 0, 2, 0, 0, 8, 5, 3, 6, {{QString::fromUtf8("プロジェクト"), 8}}},
                                  3000));
    // The organisation's address book: contacts only.
    QJsonArray people;
    // Three contacts per person (36 in all), owned by entry 4 and filed in both directory views,
    // with serials 4000 to 4035.
    for (int i = 0; i < PEOPLE_COUNT * 3; ++i)
        people.append(
            writer.Contact(PEOPLE[4], PEOPLE[i % PEOPLE_COUNT], {"My Contacts", "($All)"}, 4000 + i));
    // The directory has two views, no folders, and documents without attachments.
    databases.append(QJsonObject{{"path", "names.nsf"},
                                 {"server", SERVER},
                                 {"title", "Pavrel Directory"},
                                 {"views", QJsonArray{"My Contacts", "($All)"}},
                                 {"documents", people}});
    // Listing the server lets Build register it before any database refers to it.
    return QJsonObject{{"servers", QJsonArray{SERVER}}, {"databases", databases}};
}
