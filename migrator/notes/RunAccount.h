#pragma once
// The account of one migration run: for every database and folder, how many entries the folder
// listed, how many items the engine wrote (answered 1), how many the user's own choices left out
// (kind, date range), how many contacts were already written from an earlier folder of the same
// database, and every item that was not migrated, with its reason in plain words. Items that were
// written without a part (a body, an attachment) are named too, and so are folders the engine could
// not make where their items asked to go.
//
// A plain value. The item loop fills the folder it is handed (CLotusNotesReader::m_pFolderAccount),
// the folder mapper and the run's driver (the wizard's migration worker, pavrel-migrate) fill the
// rest, and the whole value is handed on, by copy, to the window, the run log and the driver's output.
// For every folder that was read: listed = written + alreadyWritten + leftOut + NotMigratedCount().
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// The counts of a folder, a database or a run.
struct AccountTotals {
    int listed = 0;
    int written = 0;
    int leftOut = 0;        // by the user's choice of kinds and dates
    int alreadyWritten = 0; // contacts that an earlier folder of the same database wrote already
    int notMigrated = 0;
    int incomplete = 0; // written without a part
    AccountTotals& operator+=(const AccountTotals& other);
};

// One item named in the account: one not migrated, or one written without a part.
struct AccountItem {
    int entry = 0;   // its position in the folder, from 1
    QString subject; // empty when the document could not be read
    QDateTime date;  // invalid when it has none or it could not be read
    QString reason;  // why, in plain words
};

struct FolderAccount {
    QString notesFolder; // as the database lists it, with its trailing "\"
    QString target;      // the GroupWise folder path it was sent to
    // The engine could not make `target`: the items went to `placedIn` ("" is the mailbox root).
    bool placedElsewhere = false;
    QString placedIn;
    QString placementReason;
    // Not read at all (not chosen, not reached, could not be opened): why. Such a folder lists nothing.
    QString notRead;
    bool read = false; // its entries were gone through (maybe cut short)

    int listed = 0;
    int written = 0;
    int leftOut = 0;        // by the user's choice of kinds and dates
    int alreadyWritten = 0; // contacts that an earlier folder of this database wrote already
    QList<AccountItem> notMigrated;
    // Entries the loop did not reach (a stop, an engine that went away): counted, not named one by one.
    int notReached = 0;
    QString notReachedReason;
    QList<AccountItem> incomplete; // written, without the parts its reason names (one entry per item)
    QStringList remarks;           // nothing lost, but the user may want to know

    int NotMigratedCount() const { return int(notMigrated.size()) + notReached; }
    AccountTotals Totals() const;
    bool IsWhole() const;
};

struct DatabaseAccount {
    QString path;
    QString server;      // empty for a local database
    QString mailboxName; // the mailbox name asked for (the group's, or the file's)
    QString error;       // the database could not be opened, or its engine did not start
    QString stopped;     // why the run ended inside this database (a stop, the engine gone); else empty
    int foldersListed = 0;
    QList<FolderAccount> folders;

    AccountTotals Totals() const;
    int FoldersRead() const;
    // Opened, not cut short, every folder read and made, nothing not migrated and nothing incomplete.
    bool IsWhole() const;
    FolderAccount& AddFolder(const QString& notesFolder);
};

struct RunAccount {
    QList<DatabaseAccount> databases;
    QDateTime started;
    QDateTime ended;
    QString destination; // the folder the mailboxes (and the run log) went into
    QString logPath;     // the run log, once written
    QString logError;    // why it could not be written

    AccountTotals Totals() const;
    int DatabasesNotWhole() const;
    bool IsWhole() const;
    DatabaseAccount& AddDatabase(const QString& path, const QString& server, const QString& mailboxName);
};

// What a run did not carry, in one sentence for a window or a terminal ("3 of 571 items could not
// be migrated; 2 items were migrated without a part; 1 of 3 databases could not be opened."); empty
// for a whole run.
QString RunShortfallText(const RunAccount& account);
// The same for one database.
QString DatabaseShortfallText(const DatabaseAccount& database);
// How far a database cut short got ("9358 of 20000 items written, folder 3 of 5").
QString DatabaseProgressText(const DatabaseAccount& database);

// Reasons that the account gives in more than one place.
inline const QString REASON_RUN_STOPPED = QStringLiteral("the run was stopped");
inline const QString REASON_ENGINE_GONE = QStringLiteral("the engine went away");
inline const QString REASON_ENGINE_REFUSED = QStringLiteral("the engine refused it");
inline const QString REASON_NOT_CHOSEN_ALL =
    QStringLiteral("not chosen: it lists every document of the database again (check it in the folder "
                   "selection step to migrate it)");
