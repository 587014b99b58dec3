#include "MailboxRun.h"

#include "MigrationSession.h"

#include <QHash>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>

#include <algorithm>

int RunRequest::DatabaseCount() const {
    int count = 0;
    for (const MailboxRequest& mailbox : mailboxes)
        count += int(mailbox.databases.size());
    return count;
}

QString RunStopReason(const CMigrationSession& session) {
    return session.IsEngineGone() ? REASON_ENGINE_GONE : REASON_RUN_STOPPED;
}

namespace {
const QString DEFAULT_START_ERROR = QStringLiteral("GroupWise is not installed.");

// One folder a database gives to the run, with how many items it would carry.
struct PlannedFolder {
    QString name;
    bool everyDocumentView = false;
    int items = 0; // its entries; for the view of every document, those no other planned folder lists
    std::vector<LNNOTEID> ids; // the view of every document only: its entries
    QString remark;            // for its account: how the run came to take it as it does
};

// What the run takes from one open database.
struct DatabasePlan {
    QList<PlannedFolder> folders;
    // A whole database's documents as the run found them at its start: the tally at its end counts
    // these, so a database that cannot be read again by then still has its figures.
    std::vector<LNNOTEID> documents;
};

QString MailboxPath(QString destination, const QString& mailboxName) {
    while (destination.size() > 1 && destination.endsWith(QLatin1Char('/')))
        destination.chop(1);
    return destination + QLatin1Char('/') + mailboxName;
}

DatabaseAccount& AddAccount(RunAccount* account, const DatabaseRequest& source, const QString& mailboxName) {
    DatabaseAccount& database = account->AddDatabase(source.path, source.server, mailboxName);
    database.group = source.group;
    database.wholeDatabase = source.wholeDatabase;
    return database;
}

// A view or folder with the note IDs it lists.
struct ReadFolder {
    QString name;
    std::vector<LNNOTEID> ids;
    QString remark;
};

// Whether a run takes a folder it read as the view of every document: "($All)" always, "All
// Documents" where it lists every one of the database's `documents`. When the documents could not
// be listed (`documentsError`), "All Documents" is taken by its name alone, with the reason in its
// remark: as that view it gives only what no other folder gave, so none of what it lists is written
// twice, and what only it lists still arrives.
bool TakenAsEveryDocumentView(ReadFolder& folder, const QSet<LNNOTEID>& documents,
                              const QString& documentsError) {
    if (IsEveryDocumentViewName(folder.name))
        return true;
    if (!IsAllDocumentsViewName(folder.name))
        return false;
    if (!documentsError.isEmpty()) {
        folder.remark = QStringLiteral("taken as the view of every document by its name alone: the "
                                       "database's list of documents could not be read (%1)")
                            .arg(documentsError);
        return true;
    }
    return !documents.isEmpty() && QSet<LNNOTEID>(folder.ids.begin(), folder.ids.end()).contains(documents);
}

// The one rule of every run, of a whole database or of chosen folders: the folders in their order,
// then the views of every document, each giving only the documents no folder before it wrote or left
// out. `listedAnywhere`, when given, gets every note ID the folders and views list.
DatabasePlan PlanFolders(const QList<ReadFolder>& folders, const QList<ReadFolder>& everyDocumentViews,
                         QSet<LNNOTEID>* listedAnywhere = nullptr) {
    DatabasePlan plan;
    QSet<LNNOTEID> inFolders;
    for (const ReadFolder& folder : folders) {
        plan.folders.append({folder.name, false, int(folder.ids.size()), {}, folder.remark});
        inFolders.unite(QSet<LNNOTEID>(folder.ids.begin(), folder.ids.end()));
    }
    QSet<LNNOTEID> listed = inFolders;
    for (const ReadFolder& view : everyDocumentViews) {
        const int own = int(std::count_if(view.ids.begin(), view.ids.end(),
                                          [&inFolders](LNNOTEID id) { return !inFolders.contains(id); }));
        plan.folders.append({view.name, true, own, view.ids, view.remark});
        listed.unite(QSet<LNNOTEID>(view.ids.begin(), view.ids.end()));
    }
    if (listedAnywhere)
        *listedAnywhere = listed;
    return plan;
}

QString QuotedName(const QString& folder) {
    return QLatin1Char('"') + (folder.endsWith(QLatin1Char('\\')) ? folder.chopped(1) : folder) +
           QLatin1Char('"');
}

// Why a document that no folder of a whole run lists is not migrated: the views the run passed over
// that list it (the setting to list every view being off), with what would take it; else, when
// views or folders could not be read (`unread`, each with what went wrong), that it may be listed
// there; else that nothing the run migrates lists it.
QString InNoFolderReason(const QStringList& views, const QStringList& unread) {
    if (views.isEmpty())
        return unread.isEmpty() ? REASON_IN_NO_FOLDER
                                : QStringLiteral("no folder or view that the run read lists it; it may be "
                                                 "listed where the run could not look: ") +
                                      unread.join(QStringLiteral("; "));
    QStringList quoted;
    for (const QString& view : views)
        quoted << QuotedName(view);
    const QString which =
        quoted.size() == 1
            ? QStringLiteral("only the view %1 lists it").arg(quoted[0])
            : QStringLiteral("only the views %1 and %2 list it")
                  .arg(quoted.mid(0, quoted.size() - 1).join(QStringLiteral(", ")), quoted.last());
    return which + QStringLiteral("; ") + REASON_VIEWS_NOT_LISTED_HINT;
}

// The open database's documents into `documents` and their count into the account; false with the
// reason in the account when they cannot be listed.
bool ReadDatabaseDocuments(CMigrationSession& session, std::vector<LNNOTEID>* documents,
                           DatabaseAccount* database) {
    QString error;
    if (!session.ReadDocumentNoteIds(documents, &error)) {
        database->documentsError = error.isEmpty() ? QStringLiteral("the library gave no reason") : error;
        return false;
    }
    database->documents = int(documents->size());
    return true;
}

// Every view and folder of a whole database: the views that list every document after the others,
// each giving only the documents no other folder lists. Documents no folder lists are named in the
// account, with the views not migrated that list them; views and folders that cannot be read are
// named as not read.
DatabasePlan PlanWholeDatabase(CMigrationSession& session, const QStringList& listed,
                               const QList<QPair<QString, QString>>& unlisted, DatabaseAccount* database) {
    std::vector<LNNOTEID> documents;
    ReadDatabaseDocuments(session, &documents, database);
    QString error;
    const QSet<LNNOTEID> live(documents.begin(), documents.end());

    QList<ReadFolder> folders;
    QList<ReadFolder> everyDocumentViews;
    // The views and folders that could not be read, for the reason of a document they may list.
    QStringList unread;
    for (const QString& folder : listed) {
        ReadFolder read{folder, {}, {}};
        if (!session.ReadFolderNoteIds(folder, &read.ids, &error)) {
            database->AddFolder(folder).notRead = QStringLiteral("it could not be read: ") + error;
            unread << QStringLiteral("%1 could not be read (%2)").arg(QuotedName(folder), error);
            continue;
        }
        (TakenAsEveryDocumentView(read, live, database->documentsError) ? everyDocumentViews : folders)
            .append(read);
    }
    for (const auto& [folder, reason] : unlisted) {
        database->AddFolder(folder).notRead = QStringLiteral("it could not be opened: ") + reason;
        unread << QStringLiteral("%1 could not be opened (%2)").arg(QuotedName(folder), reason);
    }

    QSet<LNNOTEID> listedAnywhere;
    DatabasePlan plan = PlanFolders(folders, everyDocumentViews, &listedAnywhere);
    QList<LNNOTEID> inNoFolder;
    for (LNNOTEID id : documents)
        if (!listedAnywhere.contains(id))
            inNoFolder.append(id);
    // The views the run passed over are read only when a document needs them for its reason. A view
    // or folder that could not be read may be the one that lists it: the reason says so.
    QHash<LNNOTEID, QStringList> onlyInViews;
    if (!inNoFolder.isEmpty()) {
        const QSet<LNNOTEID> wanted(inNoFolder.begin(), inNoFolder.end());
        for (const QString& view : session.ViewsNotListed()) {
            std::vector<LNNOTEID> ids;
            if (!session.ReadFolderNoteIds(view, &ids, &error)) {
                unread << QStringLiteral(
                              "the view %1, which the run does not migrate, could not be read (%2)")
                              .arg(QuotedName(view),
                                   error.isEmpty() ? QStringLiteral("the library gave no reason") : error);
                continue;
            }
            for (LNNOTEID id : ids)
                if (wanted.contains(id) && !onlyInViews.value(id).contains(view))
                    onlyInViews[id].append(view);
        }
    }
    for (LNNOTEID id : inNoFolder)
        database->inNoFolder.append(
            session.DescribeDocument(id, InNoFolderReason(onlyInViews.value(id), unread)));
    plan.documents = std::move(documents);
    return plan;
}

// The folders the user chose, in their order, with the view of every document among them last: it
// gives only the documents the other chosen folders did not write or leave out, as in a whole run.
DatabasePlan PlanChosenFolders(CMigrationSession& session, const QStringList& chosen) {
    QSet<LNNOTEID> documents;
    QString documentsError;
    for (const QString& folder : chosen) {
        if (!IsAllDocumentsViewName(folder))
            continue;
        std::vector<LNNOTEID> ids;
        if (session.ReadDocumentNoteIds(&ids, &documentsError))
            documents = QSet<LNNOTEID>(ids.begin(), ids.end());
        else if (documentsError.isEmpty())
            documentsError = QStringLiteral("the library gave no reason");
        break;
    }
    QList<ReadFolder> folders;
    QList<ReadFolder> everyDocumentViews;
    for (const QString& folder : chosen) {
        // The tree's root stands for the database itself and names no folder.
        if (folder.isEmpty())
            continue;
        ReadFolder read{folder, {}, {}};
        QString error;
        // One that cannot be read stays in its place: its migration says why.
        const bool listed = session.ReadFolderNoteIds(folder, &read.ids, &error);
        (listed && TakenAsEveryDocumentView(read, documents, documentsError) ? everyDocumentViews : folders)
            .append(read);
    }
    return PlanFolders(folders, everyDocumentViews);
}

DatabasePlan PlanDatabase(CMigrationSession& session, const DatabaseRequest& source,
                          const QStringList& listed, const QList<QPair<QString, QString>>& unlisted,
                          DatabaseAccount* database) {
    return source.wholeDatabase ? PlanWholeDatabase(session, listed, unlisted, database)
                                : PlanChosenFolders(session, source.chosenFolders);
}

// A planned folder the run did not read: it lists the items it would have carried, none reached.
void CountFolderNotRead(FolderAccount& folder, int items, const QString& reason) {
    folder.listed = items;
    folder.notReached = items;
    folder.notReachedReason = reason;
}

// The view of every document when every document it lists was written or left out from another
// folder, or is a deletion stub: it is counted so without a folder of its own in the mailbox, which
// would stay empty. False when it has something to give.
bool CountViewWithNothingToGive(CMigrationSession& session, const PlannedFolder& view,
                                FolderAccount* folder) {
    const QHash<LNNOTEID, DocumentOutcome> outcomes = session.DocumentOutcomes();
    int written = 0;
    int leftOut = 0;
    std::vector<int> stubs;
    for (int entry = 0; entry < int(view.ids.size()); ++entry) {
        const LNNOTEID id = view.ids[size_t(entry)];
        const DocumentOutcome outcome = outcomes.value(id, DOCUMENT_NOT_MIGRATED);
        if (outcome == DOCUMENT_NOT_MIGRATED) {
            if (!session.IsDeletionStub(id))
                return false;
            stubs.push_back(entry);
            continue;
        }
        (outcome == DOCUMENT_WRITTEN ? written : leftOut) += 1;
    }
    for (int entry : stubs)
        session.CountDeletionStub(entry, view.ids[size_t(entry)], folder);
    folder->read = true;
    // Where its items would have gone, though none is sent: the account names no other place.
    folder->target = session.TargetFolder(view.name);
    folder->listed = int(view.ids.size());
    folder->alreadyWritten = written;
    folder->leftOut = leftOut;
    return true;
}

// How each document of a whole database fared, whichever folders listed it: the documents found at
// the run's start, by what the run recorded for each. An entry that failed in its folder while its
// document arrived through another is marked so.
void TallyDocuments(CMigrationSession& session, const std::vector<LNNOTEID>& documents,
                    DatabaseAccount* database) {
    if (database->documents < 0)
        return;
    const QHash<LNNOTEID, DocumentOutcome> outcomes = session.DocumentOutcomes();
    database->documentsWritten = 0;
    database->documentsLeftOut = 0;
    for (LNNOTEID id : documents) {
        const DocumentOutcome outcome = outcomes.value(id, DOCUMENT_NOT_MIGRATED);
        database->documentsWritten += outcome == DOCUMENT_WRITTEN ? 1 : 0;
        database->documentsLeftOut += outcome == DOCUMENT_LEFT_OUT ? 1 : 0;
    }
    database->documents = int(documents.size());
    database->documentsNotMigrated =
        database->documents - database->documentsWritten - database->documentsLeftOut;
    for (FolderAccount& folder : database->folders)
        for (AccountItem& item : folder.notMigrated)
            item.writtenElsewhere =
                item.noteId != 0 && outcomes.value(item.noteId, DOCUMENT_NOT_MIGRATED) == DOCUMENT_WRITTEN;
}

void MigrateDatabase(CMigrationSession& session, const DatabaseRequest& source, const DatabasePlan& plan,
                     const StopToken& stop, IRunProgress* progress, DatabaseAccount* database) {
    const int count = int(plan.folders.size());
    database->foldersListed = count;
    progress->FoldersChosen(count);
    for (int i = 0; i < count; ++i) {
        const PlannedFolder& planned = plan.folders[i];
        progress->Checkpoint();
        if (stop->IsStopped()) {
            // The folders left are counted with their items, and the database as cut short.
            const QString why = RunStopReason(session);
            database->stopped = why;
            for (int left = i; left < count; ++left) {
                FolderAccount& folder = database->AddFolder(plan.folders[left].name);
                folder.everyDocumentView = plan.folders[left].everyDocumentView;
                if (!plan.folders[left].remark.isEmpty())
                    folder.remarks << plan.folders[left].remark;
                folder.notRead = REASON_NOT_REACHED_PREFIX + why;
                CountFolderNotRead(folder, plan.folders[left].items, folder.notRead);
            }
            break;
        }
        progress->FolderStarted(i, count, planned.name);
        // The folder's account lives in the database's list, which grows only between folders.
        const int index = int(database->folders.size());
        database->AddFolder(planned.name).everyDocumentView = planned.everyDocumentView;
        if (!planned.remark.isEmpty())
            database->folders[index].remarks << planned.remark;
        if (!planned.everyDocumentView ||
            !CountViewWithNothingToGive(session, planned, &database->folders[index]))
            session.MigrateFolder(planned.name, &database->folders[index], planned.everyDocumentView, stop);
        FolderAccount& folder = database->folders[index];
        // A folder the engine did not take, or the reader could not open, still counts its items.
        if (!folder.read && !folder.notRead.isEmpty())
            CountFolderNotRead(folder, planned.items, folder.notRead);
        if (stop->IsStopped())
            database->stopped = RunStopReason(session);
        progress->FolderEnded(folder);
    }
    if (source.wholeDatabase)
        TallyDocuments(session, plan.documents, database);
}

// The items an open database would have given the run: its documents, or its chosen folders' entries.
void CountOpenDatabaseNotReached(CMigrationSession& session, const DatabaseRequest& source,
                                 DatabaseAccount* database) {
    if (source.wholeDatabase) {
        std::vector<LNNOTEID> documents;
        if (!ReadDatabaseDocuments(session, &documents, database))
            return;
        database->documentsNotMigrated = database->documents;
        database->notReached = database->documents;
        return;
    }
    for (const PlannedFolder& folder : PlanChosenFolders(session, source.chosenFolders).folders)
        database->notReached += folder.items;
}

QString NotReachedText(const QString& reason) {
    return reason.startsWith(REASON_NOT_REACHED_PREFIX) ? reason : REASON_NOT_REACHED_PREFIX + reason;
}
} // namespace

MailboxRunOutcome RunMailbox(CMigrationSession& session, const RunRequest& request, int mailboxIndex,
                             const StopToken& stop, IRunProgress* progress, RunAccount* account) {
    const MailboxRequest& mailbox = request.mailboxes[mailboxIndex];
    const QString& destination = request.destination;
    IRunProgress silent;
    if (!progress)
        progress = &silent;
    // The reader works with the run's options and view setting for this mailbox; after it, with no
    // options and the view setting it had.
    const bool viewFoldersBefore = session.SetRunOptions(&request.options, request.viewFolders);
    const auto withoutOptions = qScopeGuard(
        [&session, viewFoldersBefore] { session.SetRunOptions(nullptr, viewFoldersBefore); });
    MailboxRunOutcome outcome;
    int next = 0;
    for (; next < mailbox.databases.size(); ++next) {
        const DatabaseRequest& source = mailbox.databases[next];
        progress->Checkpoint();
        if (stop->IsStopped())
            break;
        const int index = int(account->databases.size());
        AddAccount(account, source, mailbox.mailboxName);
        progress->DatabaseStarted(index, source);
        DatabaseAccount* database = &account->databases[index];

        // The database first: one that cannot be opened leaves no mailbox behind.
        QStringList listed;
        QList<QPair<QString, QString>> unlisted;
        QString error;
        const bool opened =
            session.OpenDatabase(source.path, source.server, &listed, &unlisted, &error, stop);
        if (opened && stop->IsStopped()) {
            database->error = NotReachedText(RunStopReason(session));
            CountOpenDatabaseNotReached(session, source, database);
        } else if (!opened) {
            database->error = QStringLiteral("The database could not be opened") +
                              (error.isEmpty() ? QString() : QStringLiteral(": ") + error);
        } else if (!outcome.engineStarted &&
                   !session.StartEngine(MailboxPath(destination, mailbox.mailboxName), stop)) {
            // A stop raised while the engine started (one that did not answer it was ended) stops
            // the run; it says nothing of the engine or its destination.
            if (stop->IsStopped() && !session.IsEngineGone()) {
                database->error = NotReachedText(RunStopReason(session));
                CountOpenDatabaseNotReached(session, source, database);
                progress->DatabaseEnded(index, *database);
                ++next;
                break;
            }
            outcome.startFailed = true;
            outcome.startRefused = session.WasStartRefused();
            outcome.startError = session.StartError().isEmpty() ? DEFAULT_START_ERROR : session.StartError();
            database->error = outcome.startError;
            CountOpenDatabaseNotReached(session, source, database);
            progress->DatabaseEnded(index, *database);
            ++next;
            break;
        } else {
            if (!outcome.engineStarted) {
                outcome.engineStarted = true;
                session.LoadUserFolderMap();
            }
            database->mailboxFolder = session.MailboxFolder();
            const DatabasePlan plan = PlanDatabase(session, source, listed, unlisted, database);
            MigrateDatabase(session, source, plan, stop, progress, database);
        }
        progress->DatabaseEnded(index, account->databases[index]);
    }
    // The finish record ends the engine (a stopped run's too, so none is left running).
    if (outcome.engineStarted)
        session.NotifyMigrationFinished();
    if (next < mailbox.databases.size()) {
        MailboxRequest rest;
        rest.mailboxName = mailbox.mailboxName;
        rest.databases = mailbox.databases.mid(next);
        CountMailboxNotReached(session, rest, outcome.startFailed ? REASON_NO_ENGINE : RunStopReason(session),
                               progress, account);
    }
    return outcome;
}

void CountMailboxNotReached(CMigrationSession& session, const MailboxRequest& mailbox, const QString& reason,
                            IRunProgress* progress, RunAccount* account) {
    for (const DatabaseRequest& source : mailbox.databases) {
        const int index = int(account->databases.size());
        DatabaseAccount& database = AddAccount(account, source, mailbox.mailboxName);
        database.error = NotReachedText(reason);
        // Counting its items needs the database open, whatever stopped the run.
        QStringList listed;
        QList<QPair<QString, QString>> unlisted;
        QString error;
        if (session.OpenDatabase(source.path, source.server, &listed, &unlisted, &error, nullptr))
            CountOpenDatabaseNotReached(session, source, &database);
        else
            database.error += QStringLiteral(" (its items could not be counted: %1)").arg(error);
        if (progress)
            progress->DatabaseEnded(index, account->databases[index]);
    }
}

namespace {
QString KindsText(ItemTypeMask mask) {
    static const struct {
        ItemTypeMask bit;
        const char* name;
    } kinds[] = {{ITEM_MASK_MAIL, "mail"},
                 {ITEM_MASK_CALENDAR, "calendar entries"},
                 {ITEM_MASK_TASK, "tasks"},
                 {ITEM_MASK_JOURNAL, "journal entries"},
                 {ITEM_MASK_CONTACT, "contacts"}};
    QStringList names;
    for (const auto& kind : kinds)
        if (mask & kind.bit)
            names << QString::fromLatin1(kind.name);
    return names.isEmpty() ? QStringLiteral("none") : names.join(QStringLiteral(", "));
}

QString DateFilterText(const DateFilterSettings& filter) {
    switch (filter.mode) {
    case DATE_FILTER_PERIOD:
        if (filter.periodIndex > 0 && filter.periodIndex < DATE_PERIOD_COUNT)
            return QString::fromLatin1(DATE_PERIODS[filter.periodIndex].text);
        return QStringLiteral("all items");
    case DATE_FILTER_RANGES: {
        QStringList ranges;
        for (const DateRange& range : filter.ranges)
            ranges << QStringLiteral("%1 to %2")
                          .arg(range.from.date().toString(Qt::ISODate),
                               range.to.date().toString(Qt::ISODate));
        return QStringLiteral("items dated ") + ranges.join(QStringLiteral(", "));
    }
    case DATE_FILTER_NONE:
        break;
    }
    return QStringLiteral("all items");
}

QString BodyFormatText(BodyFormat format) {
    switch (format) {
    case BODY_FORMAT_RTF:
        return QStringLiteral("RTF");
    case BODY_FORMAT_RTF_BEST:
        return QStringLiteral("RTF through the export filter");
    case BODY_FORMAT_TEXT:
        break;
    }
    return QStringLiteral("plain text");
}
} // namespace

QStringList RunOptionsText(const RunRequest& request) {
    QStringList lines;
    lines << QStringLiteral("Item kinds: ") + KindsText(request.options.itemMask);
    lines << QStringLiteral("Date filter: ") + DateFilterText(request.options.dateFilter);
    lines << QStringLiteral("Body format: ") + BodyFormatText(request.options.bodyFormat);
    for (const MailboxRequest& mailbox : request.mailboxes)
        for (const DatabaseRequest& database : mailbox.databases)
            lines << QStringLiteral("Folders of %1: %2")
                         .arg(PrintableText(database.path),
                              database.wholeDatabase
                                  ? (request.viewFolders
                                         ? QStringLiteral("every view and folder (the view of every document "
                                                          "last, for what no other folder lists)")
                                         : QStringLiteral("every folder and the standard views (the view of "
                                                          "every document last, for what no other folder "
                                                          "lists); the other views are not migrated, Show "
                                                          "\"View Folders\" being off"))
                                  : QStringLiteral("those chosen: ") +
                                        PrintableText(QStringList(database.chosenFolders)
                                                          .filter(QRegularExpression(QStringLiteral(".")))
                                                          .join(QStringLiteral(", "))));
    return lines;
}
