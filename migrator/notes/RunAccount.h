#pragma once
// The account of one migration run: for every database and folder, how many entries the folder
// listed, how many items the engine wrote (answered 1: the item is in the store), how many the user's
// own choices left out (kind, date range), how many were written already from another folder of the
// same database (a contact listed twice, a document that the view of every document lists again),
// how many were deletion stubs (deleted in Notes: nothing to migrate), and every item that was not
// migrated, with its reason in plain words. Items that were written without a part (a body, an
// attachment, a value cut to fit) are named too, and so are folders the engine could not make where
// their items asked to go.
//
// A plain value. The item loop fills the folder it is handed (CLotusNotesReader::m_pFolderAccount),
// the folder mapper and RunMailbox fill the rest, and the whole value is handed on, by copy, to the
// window, the run log and the driver's output.
//
// For every folder that was read:
//   listed = written + alreadyWritten + leftOut + deleted + NotMigratedCount();
// a folder the run did not reach lists what it would have carried, all of it not reached.
// For a database run whole, each of its documents counts once, whichever folders list it:
//   documents = documentsWritten + documentsLeftOut + documentsNotMigrated.
// The sentence a person reads first (RunShortfallText) counts those documents for a database run
// whole, and the entries of the folders for a run of chosen folders, where a document the user put
// in two chosen folders goes into both.
#include "LNGlobal.h"
#include "OsPrintableText.h" // PrintableText, the escape of every name the account prints

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// The counts of a folder, a database or a run.
struct AccountTotals {
    int listed = 0;
    int written = 0;
    int leftOut = 0;        // by the user's choice of kinds and dates
    int alreadyWritten = 0; // written already from another folder of the same database
    int deleted = 0;        // deletion stubs: deleted in Notes, nothing to migrate
    int notMigrated = 0;
    int incomplete = 0; // items written without a part
    // The items the run had to carry: each written, left out or not migrated.
    int ToCarry() const { return written + leftOut + notMigrated; }
    AccountTotals& operator+=(const AccountTotals& other);
};

// One item named in the account: one not migrated, one written without a part, one deletion stub.
// It is named so that a person can find it in Notes: its subject (a contact's name), its date, and
// its note ID where no folder entry places it.
struct AccountItem {
    int entry = 0;       // its position in the folder, from 1; 0 when no folder lists it
    LNNOTEID noteId = 0; // 0 when its folder entry could not give it
    QString subject;     // a contact's name; empty when the document could not be read
    QDateTime date;      // invalid when it has none or it could not be read
    QString reason;      // why, in plain words
    // Not migrated from this folder, and written all the same from another folder of its database
    // (the view of every document gives another try to what failed in its own folder).
    bool writtenElsewhere = false;
    // Not migrated as far as the run knows: the engine had it and never answered (it went away, or
    // did not answer a stop), so it may be in the mailbox all the same.
    bool mayBeInMailbox = false;
};

struct FolderAccount {
    QString notesFolder; // as the database lists it, with its trailing "\"
    QString target;      // the GroupWise folder path it was sent to
    // The engine could not make `target`: the items went to `placedIn` ("" is the mailbox root).
    bool placedElsewhere = false;
    QString placedIn;
    QString placementReason;
    // Not read at all (not reached, could not be opened): why. Such a folder lists nothing, but the
    // entries a run did not reach are counted in notReached.
    QString notRead;
    bool read = false; // its entries were gone through (maybe cut short)
    // The view that lists every document of the database: in a whole run, and in a run of chosen
    // folders where it is checked, it comes last and gives only what no other folder gave.
    bool everyDocumentView = false;

    int listed = 0;
    int written = 0;
    int leftOut = 0;                 // by the user's choice of kinds and dates
    int alreadyWritten = 0;          // written already from another folder of this database
    int deleted = 0;                 // deletion stubs the folder lists
    QList<AccountItem> deletedStubs; // named once per database, where first listed
    QList<AccountItem> notMigrated;
    // Entries the run did not reach (a stop, an engine that went away): counted, not named one by one.
    int notReached = 0;
    QString notReachedReason;
    QList<AccountItem> incomplete; // written, without the parts the reason names; one per item
    QStringList remarks;           // nothing lost, but the user may want to know

    int NotMigratedCount() const { return int(notMigrated.size()) + notReached; }
    AccountTotals Totals() const;
    bool IsWhole() const;
};

struct DatabaseAccount {
    QString path;
    QString server;      // empty for a local database
    QString group;       // the group the database is listed under
    QString mailboxName; // the mailbox name asked for (the group's, or the file's)
    // The mailbox folder the engine made for it (it may have added a number to the name); empty when
    // no engine wrote it.
    QString mailboxFolder;
    QString error;   // the database could not be opened, its engine did not start, or it was not reached
    QString stopped; // why the run ended inside this database (a stop, the engine gone); else empty
    int foldersListed = 0; // the folders the run was to migrate
    QList<FolderAccount> folders;

    // A run of the whole database: every document counts once (below). A run of chosen folders
    // counts what those folders list.
    bool wholeDatabase = false;
    int documents = -1; // its documents (deletion stubs not counted); -1 when they could not be counted
    // Why they could not be counted (nor the documents no folder lists looked for); else empty.
    QString documentsError;
    int documentsWritten = 0;
    int documentsLeftOut = 0;
    int documentsNotMigrated = 0;
    // Documents that no folder the run migrates lists: not migrated, named.
    QList<AccountItem> inNoFolder;
    // A database the run never reached: how many items that left out, and why (in `error`).
    int notReached = 0;

    AccountTotals Totals() const;
    int FoldersRead() const;
    // Its documents are counted one by one (a whole database whose documents could be listed).
    bool CountsDocuments() const { return wholeDatabase && documents >= 0; }
    // Opened, not cut short, every folder read and made, its documents counted, nothing not migrated
    // and nothing incomplete.
    bool IsWhole() const;
    FolderAccount& AddFolder(const QString& notesFolder);
};

struct RunAccount {
    QList<DatabaseAccount> databases;
    QDateTime started;
    QDateTime ended;
    QString destination; // the folder the mailboxes (and the run log) went into
    QStringList options; // the run's options as the log states them ("Item kinds: ...")
    QString logPath;     // the run log, once written
    QString logError;    // why it could not be written where it belongs (it may be written elsewhere)

    AccountTotals Totals() const;
    int DatabasesNotWhole() const;
    bool IsWhole() const;
    DatabaseAccount& AddDatabase(const QString& path, const QString& server, const QString& mailboxName);
};

// What a run did not carry, in one sentence for a window or a terminal ("1 of 10 documents could not
// be migrated; 2 items were migrated without a part; 1 of 3 databases could not be migrated."); empty
// for a whole run. Databases run whole count their documents, each once; runs of chosen folders
// count the entries of those folders. A run that was stopped says how many databases it stopped in
// and how many it did not reach.
QString RunShortfallText(const RunAccount& account);
// The same for one database.
QString DatabaseShortfallText(const DatabaseAccount& database);
// How far a database cut short got ("9358 of 20000 documents written, folder 3 of 5").
QString DatabaseProgressText(const DatabaseAccount& database);
// Where the items of a folder the engine could not make went, in one sentence without its end.
QString PlacementText(const FolderAccount& folder);
// A subject or a name as account lines give it: cut after its first ACCOUNT_NAME_LENGTH characters
// with ACCOUNT_NAME_CUT_MARK (the mailbox keeps it whole); AccountNameText makes that printable
// (PrintableText, OsPrintableText.h).
QString CutAccountName(const QString& name);
QString AccountNameText(const QString& name);
inline constexpr int ACCOUNT_NAME_LENGTH = 200;
inline const QString ACCOUNT_NAME_CUT_MARK = QStringLiteral("\u2026");

// Reasons that the account gives in more than one place.
inline const QString REASON_RUN_STOPPED = QStringLiteral("the run was stopped");
inline const QString REASON_ENGINE_GONE = QStringLiteral("the engine went away");
inline const QString REASON_ENGINE_REFUSED = QStringLiteral("the engine refused it");
inline const QString REASON_NO_ENGINE = QStringLiteral("an engine did not start");
inline const QString REASON_NOT_REACHED_PREFIX = QStringLiteral("not reached: ");
inline const QString REASON_DELETED_IN_NOTES = QStringLiteral("deleted in Notes (note ID %1)");
inline const QString REASON_IN_NO_FOLDER =
    QStringLiteral("no folder or view of the database that the run migrates lists it");
