#pragma once
// The engine's report to the program that started it. A record's reply is one number, so what the
// engine has to say beyond it (why it refused the settings record, where the items of a folder go
// that it could not make) it writes into ENGINE_REPORT_FILE in the run's exchange folder before the
// reply goes back; the starter reads and deletes the file after the send. Only the line format is
// defined here: the engine appends the lines, the engine link reads them.
//
// The file is UTF-8 text, one entry per line ended by LF; a line without it is not whole. A line is a kind
// and its fields, separated by TAB. Inside a field a backslash, a TAB, a CR and an LF are written as "\\",
// "\t", "\r" and
// "\n", so folder paths (which hold "\") and reasons pass unchanged. Lines of an unknown kind, or
// with fewer fields than their kind has, are passed over by the reader.
//
//   refused <TAB> reason
//       the settings record was answered 0 for this reason (a mailbox path the engine will not use,
//       a mailbox folder it cannot make, a control window it cannot open)
//   folder <TAB> asked path <TAB> placed in <TAB> reason
//       the folder record was answered 0: the folder it asked for could not be made, or the walk to
//       it could not begin (the mailbox's root folder could not be opened); its items go into
//       "placed in", the folder the walk stopped at or the folder that stays current
//       ("\"-separated as in folder records, empty for the mailbox root), and reason says why
//   nofolder <TAB> asked path <TAB> reason
//       the folder record was answered 0 and no folder is current (not logged in, or the root could
//       not be opened before any folder was): the items that follow are written nowhere
//   mailbox <TAB> path
//       the settings record was answered with a login: the mailbox folder the engine made, which
//       may carry a number after the name asked for (a folder of that name was there already)
//   item <TAB> reason
//       the item record was answered 0 (ENGINE_REPLY_NOT_WRITTEN): why the item is not in the store
//   part <TAB> what <TAB> reason
//       the item record was answered 2 (ENGINE_REPLY_WRITTEN_WITHOUT_PART): one part of the item that
//       the engine could not carry ("its body file ...", "its attachment ..."), and why
#include <QByteArray>
#include <QString>

#include <vector>

inline const QString ENGINE_REPORT_FILE = QStringLiteral("EngineReport.txt");
// A report's lines are short and few (one per refused start or folder not made): a starter does not
// read more than this at once.
inline constexpr qint64 ENGINE_REPORT_MAX_BYTES = 1024 * 1024;
inline const QByteArray ENGINE_REPORT_KIND_REFUSED = QByteArrayLiteral("refused");
inline const QByteArray ENGINE_REPORT_KIND_FOLDER = QByteArrayLiteral("folder");
inline const QByteArray ENGINE_REPORT_KIND_MAILBOX = QByteArrayLiteral("mailbox");
inline const QByteArray ENGINE_REPORT_KIND_ITEM = QByteArrayLiteral("item");
inline const QByteArray ENGINE_REPORT_KIND_PART = QByteArrayLiteral("part");
inline const QByteArray ENGINE_REPORT_KIND_NO_FOLDER = QByteArrayLiteral("nofolder");

struct EngineReportEntry {
    enum Kind { Refused, FolderNotMade, MailboxMade, ItemNotWritten, PartMissing, NoFolder };
    Kind kind = Refused;
    QString reason;
    QString askedPath; // FolderNotMade and NoFolder only
    QString placedIn;  // FolderNotMade only
    QString part;      // PartMissing only: what of the item did not arrive
    QString madePath;  // MailboxMade only

    EngineReportEntry() = default;
    EngineReportEntry(Kind kind, const QString& reason, const QString& askedPath = QString(),
                      const QString& placedIn = QString(), const QString& part = QString())
        : kind(kind), reason(reason), askedPath(askedPath), placedIn(placedIn), part(part) {}
};

// One line of the report, with its LF.
QByteArray FormatEngineReportLine(const EngineReportEntry& entry);
// The entries of a report, in the order written; a last line without its LF (cut short) is not taken.
std::vector<EngineReportEntry> ParseEngineReport(const QByteArray& bytes);
