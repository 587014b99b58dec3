#pragma once
// A migration run as one value, and the one way a mailbox of it is migrated. The run's request says
// which mailboxes it makes, and for each the databases that go into it (their path, server and group,
// the whole database or the folders the user chose), with the run's options and destination; it is
// the only place the run's values come from. RunMailbox takes one mailbox of it from the start of its
// engine to the finish record and counts everything into the run's account, with the mailbox folder
// the engine really made. The wizard's migration worker and pavrel-migrate both run every mailbox
// through it, over a CMigrationSession of their own.
//
// The order within a mailbox: each database is opened first (one that cannot be opened leaves no
// mailbox behind), the engine is started for the first database that opens, and the folders follow:
// for a whole database every view and folder the reader lists (every folder and the views it always
// lists; every view when its setting to list them all is on), for chosen folders exactly those. In
// both, the views that list every document ("($All)", and "All Documents" when it lists them all, or
// by its name alone, with a remark, when the documents cannot be listed) come last and give only what
// no other folder wrote or left out. After the last database the finish record ends the engine. A
// stop (the user's, or the engine found gone) ends the run at the next folder or item; what it did
// not reach is counted with its items and the reason.
#include "MigrationOptions.h"
#include "RunAccount.h"
#include "StopToken.h"

#include <QList>
#include <QString>
#include <QStringList>

class CMigrationSession;

// One database of a run.
struct DatabaseRequest {
    QString path;
    QString server; // empty: a local database
    QString group;  // the group the database is listed under
    bool wholeDatabase = true;
    QStringList chosenFolders; // when not the whole database: these, as the database lists them ("\"-ended)
};

// One mailbox of a run: one engine, the databases that go into it in order.
struct MailboxRequest {
    QString mailboxName; // the name asked for; the engine adds a number when the name is taken
    QList<DatabaseRequest> databases;
};

struct RunRequest {
    QList<MailboxRequest> mailboxes;
    MigrationOptions options;
    // Views besides the ones always taken are migrated (the advanced setting Show "View Folders",
    // or the driver's --view-folders); whole runs list and take what this says.
    bool viewFolders = false;
    QString destination; // the folder the mailboxes and the run log go into
    int DatabaseCount() const;
};

// What the driver of a run shows while RunMailbox works; every call comes on the run's thread.
class IRunProgress {
public:
    virtual ~IRunProgress() = default;
    // Before each database and each folder: a run held by its driver waits here.
    virtual void Checkpoint() {}
    // `index` is the database's place in the run's account.
    virtual void DatabaseStarted(int index, const DatabaseRequest& database) {
        Q_UNUSED(index);
        Q_UNUSED(database);
    }
    // The database is open and its engine started; `count` folders follow.
    virtual void FoldersChosen(int count) { Q_UNUSED(count); }
    virtual void FolderStarted(int folder, int count, const QString& notesFolder) {
        Q_UNUSED(folder);
        Q_UNUSED(count);
        Q_UNUSED(notesFolder);
    }
    virtual void FolderEnded(const FolderAccount& folder) { Q_UNUSED(folder); }
    virtual void DatabaseEnded(int index, const DatabaseAccount& database) {
        Q_UNUSED(index);
        Q_UNUSED(database);
    }
};

struct MailboxRunOutcome {
    bool engineStarted = false;
    // The engine did not start or log in: the run ends here. `startRefused` when the reason names
    // its cause (a path, a folder, the engine's refusal), not a missing GroupWise.
    bool startFailed = false;
    bool startRefused = false;
    QString startError;
};

// Migrates the mailbox `mailboxIndex` of `request` under the request's destination with the request's
// options (the reader has them for this call alone), appending one DatabaseAccount per database to
// `account`.
MailboxRunOutcome RunMailbox(CMigrationSession& session, const RunRequest& request, int mailboxIndex,
                             const StopToken& stop, IRunProgress* progress, RunAccount* account);
// A mailbox the run did not reach: each database goes into `account` as not reached for `reason`,
// counted with its items (the database is opened for that alone).
void CountMailboxNotReached(CMigrationSession& session, const MailboxRequest& mailbox, const QString& reason,
                            IRunProgress* progress, RunAccount* account);
// Why a run ended early: the engine gone, else the user's stop.
QString RunStopReason(const CMigrationSession& session);

// What takes a document that only views a run passed over list (the setting to list every view being
// off); it follows the name of those views in the reason the account gives.
inline const QString REASON_VIEWS_NOT_LISTED_HINT = QStringLiteral(
    "switch on Show \"View Folders\" in the advanced settings (pavrel-migrate: --view-folders) to migrate it");

// The run's options in the words of the run log: item kinds, date filter, body format, and which
// folders each database gave.
QStringList RunOptionsText(const RunRequest& request);
