// CLotusNotesReader: the item loop that migrates one folder, and the date filter it applies. Every
// entry the folder lists is counted into the folder's account: written (whole, or without the parts
// it names), left out by the user's choices, already written (a contact of an earlier folder), or not
// migrated with its reason. An item the engine refuses is one of these; only a stop or an engine
// that is gone ends the folder.
#include "LotusNotesReader.h"

#include "DateFilter.h"
#include "EngineLink.h"
#include "ExchangeFileWriter.h"
#include "ItemValueReaders.h"
#include "NotesDates.h"
#include "OsClock.h"
#include "OsPaths.h"
#include "OsPrintableText.h"

#include <exception>

namespace {
const QString ERROR_PARSING_FOLDERS = QStringLiteral("Error while parsing folders.");
const QString ERROR_NO_EXCHANGE_FOLDER =
    QStringLiteral("There is no exchange folder for the bodies and attachments of the items.");
const QString MIGRATING_ITEM_FORMAT = QStringLiteral("Migrating Item %1 of %2 ...");

bool HasWindow(IPercentProgressCtrl* bar) {
    return bar && bar->HasWindow();
}

void SetBarPos(IPercentProgressCtrl* bar, int position) {
    if (HasWindow(bar))
        bar->SetPos(position);
}

void ShowItemCount(IPercentProgressCtrl* bar, int item, int count, int position) {
    if (!HasWindow(bar))
        return;
    bar->SetProgress(position, MIGRATING_ITEM_FORMAT.arg(item).arg(count));
}

// The date a person knows an item by: when it was sent or delivered, when it starts, else when it
// was made. Invalid when none can be read.
QDateTime ItemAccountDate(const LNDocument& document) {
    for (const char* item : {"PostedDate", "DeliveredDate", "STARTDATETIME", "TimeCreated"}) {
        try {
            const QString name = QString::fromLatin1(item);
            if (GetDatetimesItemText(name, document).isEmpty())
                continue;
            return ComposeDateTime(GetDatetimeItem(name, document));
        } catch (...) {
        }
    }
    try {
        return ComposeDateTime(document.GetCreated());
    } catch (...) {
        return QDateTime();
    }
}

// The name a person knows a contact by: its full name (the common name of a hierarchical one), else
// its first and last names, else its company.
QString ContactAccountName(const LNDocument& document) {
    const QString fullName =
        GetTextItemText(QStringLiteral("FullName"), document).section(QLatin1Char(';'), 0, 0);
    if (!fullName.trimmed().isEmpty())
        return NameToCommonName(fullName.trimmed());
    const QString name = (GetTextItemText(QStringLiteral("FirstName"), document) + QLatin1Char(' ') +
                          GetTextItemText(QStringLiteral("LastName"), document))
                             .trimmed();
    if (!name.isEmpty())
        return name;
    return GetTextItemText(QStringLiteral("CompanyName"), document).trimmed();
}

AccountItem DescribeItem(int entry, LNNOTEID noteId, const LNDocument& document, const QString& reason) {
    AccountItem item;
    item.entry = entry;
    item.noteId = noteId;
    item.reason = reason;
    try {
        item.subject = GetTextItemText(QStringLiteral("Subject"), document);
        if (item.subject.isEmpty() && ClassifyDocument(document, nullptr) == ITEM_KIND_CONTACT)
            item.subject = ContactAccountName(document);
    } catch (...) {
    }
    item.date = ItemAccountDate(document);
    return item;
}

// An entry whose document could not be opened, named with its note ID and the library's words.
void NameUnopenedEntry(int index, LNNOTEID noteId, FolderAccount& account, const QString& why) {
    AccountItem item;
    item.entry = index + 1;
    item.noteId = noteId;
    item.reason = QStringLiteral("the document (note ID %1) could not be opened: %2").arg(noteId).arg(why);
    account.notMigrated.append(item);
    qCDebug(lcNotes) << "entry" << index + 1 << ":" << item.reason;
}

void CountNotReached(FolderAccount& account, int count, const QString& reason) {
    if (count <= 0)
        return;
    account.notReached += count;
    if (account.notReachedReason.isEmpty())
        account.notReachedReason = reason;
}
} // namespace

void CLotusNotesReader::SetEngineLink(CEngineLink* link) {
    m_pEngineLink = link;
    if (link && !link->GetExchangeFolder().isEmpty())
        m_strTempFolder = link->GetExchangeFolder();
}

QString CLotusNotesReader::ExchangeFolder() {
    if (m_strTempFolder.isEmpty())
        m_strTempFolder = GetPrivateTempFolder();
    return m_strTempFolder;
}

bool CLotusNotesReader::OpenAndMigrateFolder(const QString& folderPath) {
    SetErrorText(QString());
    if (folderPath.isEmpty())
        return false;
    FolderAccount scratch;
    FolderAccount& account = m_pFolderAccount ? *m_pFolderAccount : scratch;
    QString name = folderPath;
    if (name.endsWith('\\'))
        name.chop(1);
    bool opened = false;
    try {
        if (!m_database.ViewFolderExists(ToLNString(name))) {
            account.notRead = QStringLiteral("the database has no such folder");
            return false;
        }
        m_database.GetViewFolder(ToLNString(name), &m_currentFolder);
        m_currentFolder.Open(0);
        opened = true;
        // Both sides of the check go through the same conversion, so non-ASCII names match.
        bool result = false;
        if (FromLNString(m_currentFolder.GetName()) == name)
            result = MigrateItems();
        else
            account.notRead = QStringLiteral("its name does not read back as the database lists it");
        opened = false;
        m_currentFolder.Close();
        return result;
    } catch (...) {
        const QString reason = CurrentFailureText();
        if (opened) {
            try {
                m_currentFolder.Close();
            } catch (...) {
            }
        }
        if (!account.read)
            account.notRead = QStringLiteral("it could not be opened: ") + reason;
        qCWarning(lcNotes).noquote() << "folder" << PrintableText(name) << "failed:" << PrintableText(reason);
        SetErrorText(ERROR_PARSING_FOLDERS);
        return false;
    }
}

bool CLotusNotesReader::MigrateItems() {
    FolderAccount scratch;
    FolderAccount& account = m_pFolderAccount ? *m_pFolderAccount : scratch;
    int count = 0;
    if (!ReadFolderEntryCount(account, &count) || !CanMigrateFolder(account, count))
        return false;
    SetBarPos(m_pItemProgress, 0);
    bool result = true;

    const ItemTypeMask mask = ApplyMigrationOptions().itemMask;
    m_folderStartTime = CurrentWallClockReading();

    for (int i = 0; i < count; ++i) {
        // A refused item is named and the next one follows; only a stop (the user's, or the engine
        // gone) ends the folder, with the entries after it counted as not reached.
        if (m_bCancel || IsEngineEnded()) {
            CountNotReached(account, count - i, IsEngineGone() ? REASON_ENGINE_GONE : REASON_RUN_STOPPED);
            break;
        }
        ShowItemCount(m_pOverallProgress, i + 1, count, (i + 1) * 100 / count);
        SetBarPos(m_pItemProgress, 0);
        if (!MigrateEntry(i, account, mask))
            result = false;
    }

    // A folder cut short leaves the bar on the item it reached: "n of n" would claim the rest.
    if (IsEngineEnded())
        result = false;
    return result;
}

bool CLotusNotesReader::ReadFolderEntryCount(FolderAccount& account, int* count) {
    try {
        *count = m_currentFolder.GetEntryCount();
    } catch (...) {
        account.notRead = QStringLiteral("its entries could not be read: ") + CurrentFailureText();
        return false;
    }
    account.read = true;
    account.listed += *count;
    return true;
}

bool CLotusNotesReader::CanMigrateFolder(FolderAccount& account, int count) {
    // An engine found gone takes no more items: the folder fails at once.
    if (m_bCancel || IsEngineEnded()) {
        CountNotReached(account, count, IsEngineGone() ? REASON_ENGINE_GONE : REASON_RUN_STOPPED);
        return false;
    }
    // Without the exchange folder every body, attachment and contact text would be dropped.
    if (ExchangeFolder().isEmpty()) {
        SetErrorText(ERROR_NO_EXCHANGE_FOLDER);
        CountNotReached(account, count, ERROR_NO_EXCHANGE_FOLDER);
        return false;
    }
    return true;
}

bool CLotusNotesReader::MigrateEntry(int index, FolderAccount& account, ItemTypeMask mask) {
    m_item = ItemReckoning();
    LNNOTEID noteId = 0;
    try {
        noteId = m_currentFolder[index].GetNoteID();
    } catch (...) {
        // Left as 0: opening the entry's document below fails and names the entry.
    }
    if (CountHandledElsewhere(noteId, account))
        return true;
    LNDocument document;
    if (!OpenEntryDocument(index, noteId, account, &document))
        return true;

    bool isRtf = false;
    QString rtfText;
    QString plainText;
    ReadItemBody(document, &isRtf, &rtfText, &plainText);

    bool delivered = true;
    // A stop while the body was read leaves it cut short: it is not sent as if it were whole.
    if (m_bCancel)
        m_item.outcome = ITEM_OUTCOME_STOPPED;
    else
        delivered = MigrateDocument(document, noteId, mask, isRtf, rtfText, plainText);
    CountItem(account, index + 1, document, noteId);

    try {
        document.Close();
    } catch (...) {
    }
    SetBarPos(m_pItemProgress, 100);
    return delivered;
}

bool CLotusNotesReader::CountHandledElsewhere(LNNOTEID noteId, FolderAccount& account) {
    if (!m_bOnlyDocumentsNotYetHandled || noteId == 0)
        return false;
    switch (m_documentOutcomes.value(noteId, DOCUMENT_NOT_MIGRATED)) {
    case DOCUMENT_WRITTEN:
        ++account.alreadyWritten;
        return true;
    case DOCUMENT_LEFT_OUT:
        ++account.leftOut;
        return true;
    case DOCUMENT_NOT_MIGRATED:
        // Not handled yet, or it failed in its own folder: this view gives it another try.
        return false;
    }
    return false;
}

bool CLotusNotesReader::OpenEntryDocument(int index, LNNOTEID noteId, FolderAccount& account,
                                          LNDocument* document) {
    try {
        m_currentFolder[index].GetDocument(document);
        document->Open(0);
        return true;
    } catch (LNSTATUS status) {
        if (status == LNERR_NOTE_DELETED) {
            CountDeletionStub(index, noteId, account);
            return false;
        }
        NameUnopenedEntry(index, noteId, account, NotesErrorMessage(status));
        return false;
    } catch (...) {
        // Passed over, and counted with its reason: the next document may well open.
        NameUnopenedEntry(index, noteId, account, CurrentFailureText());
        return false;
    }
}

void CLotusNotesReader::ReadItemBody(const LNDocument& document, bool* isRtf, QString* rtfText,
                                     QString* plainText) {
    try {
        if (!GetDocumentBody(document, isRtf, rtfText, plainText, false))
            m_item.missingParts << QStringLiteral("its body could not be read");
    } catch (...) {
        m_item.missingParts << QStringLiteral("its body could not be read: ") + CurrentFailureText();
    }
}

bool CLotusNotesReader::MigrateDocument(const LNDocument& document, LNNOTEID noteId, ItemTypeMask mask,
                                        bool isRtf, const QString& rtfText, const QString& plainText) {
    try {
        return MigrateDocumentOfKind(document, noteId, mask, isRtf ? 1 : 0, rtfText, plainText);
    } catch (const BodyFileWriteError& failure) {
        m_item.outcome = ITEM_OUTCOME_NOT_MIGRATED;
        m_item.reason =
            QStringLiteral("its body could not be written to %1: %2").arg(failure.path, failure.reason);
    } catch (...) {
        // A migrator that fails inside sends nothing; the next item follows.
        m_item.outcome = ITEM_OUTCOME_NOT_MIGRATED;
        m_item.reason = QStringLiteral("it could not be read: ") + CurrentFailureText();
    }
    return true;
}

bool CLotusNotesReader::MigrateDocumentOfKind(const LNDocument& document, LNNOTEID noteId, ItemTypeMask mask,
                                              int rtf, const QString& rtfText, const QString& plainText) {
    UnreadValues unread;
    const ItemKind kind = ClassifyDocument(document, &unread);
    for (UnreadValue form : std::as_const(unread)) {
        form.instead = QStringLiteral("its kind was decided without it");
        m_item.missingParts << form.Text();
    }
    if (kind == ITEM_KIND_MAIL && (mask & ITEM_MASK_MAIL))
        return MigrateMailMessage(document, rtf, rtfText, plainText);
    if (kind == ITEM_KIND_CALENDAR && (mask & ITEM_MASK_CALENDAR))
        return MigrateCalendarEntry(document, rtf, rtfText, plainText);
    if (kind == ITEM_KIND_CONTACT && (mask & ITEM_MASK_CONTACT))
        return MigrateContactOnce(document, noteId, rtf, rtfText, plainText);
    if (kind == ITEM_KIND_TASK && (mask & ITEM_MASK_TASK))
        return MigrateTask(document, rtf, rtfText, plainText);
    if (kind == ITEM_KIND_JOURNAL && (mask & ITEM_MASK_JOURNAL))
        return MigrateJournalEntry(document, rtf, rtfText, plainText);
    m_item.outcome = ITEM_OUTCOME_LEFT_OUT;
    return true;
}

bool CLotusNotesReader::MigrateContactOnce(const LNDocument& document, LNNOTEID noteId, int rtf,
                                           const QString& rtfText, const QString& plainText) {
    // A contact that an earlier folder of this database wrote is not added again.
    if (m_sentContacts.contains(noteId)) {
        m_item.outcome = ITEM_OUTCOME_ALREADY_WRITTEN;
        return true;
    }
    const bool delivered = MigrateContact(document, rtf, rtfText, plainText);
    if (m_item.outcome == ITEM_OUTCOME_WRITTEN)
        m_sentContacts.insert(noteId);
    return delivered;
}

void CLotusNotesReader::CountItem(FolderAccount& account, int entry, const LNDocument& document,
                                  LNNOTEID noteId) {
    DocumentOutcome outcome = DOCUMENT_NOT_MIGRATED;
    switch (m_item.outcome) {
    case ITEM_OUTCOME_WRITTEN: {
        outcome = DOCUMENT_WRITTEN;
        ++account.written;
        // One item without its parts is one entry, naming every part it lost.
        if (!m_item.missingParts.isEmpty())
            account.incomplete.append(
                DescribeItem(entry, noteId, document, m_item.missingParts.join(QStringLiteral("; "))));
        for (const QString& remark : std::as_const(m_item.remarks)) {
            const AccountItem item = DescribeItem(entry, noteId, document, remark);
            account.remarks
                << QStringLiteral("entry %1 \"%2\": %3").arg(entry).arg(CutAccountName(item.subject), remark);
        }
        break;
    }
    case ITEM_OUTCOME_LEFT_OUT:
        outcome = DOCUMENT_LEFT_OUT;
        ++account.leftOut;
        break;
    case ITEM_OUTCOME_ALREADY_WRITTEN:
        outcome = DOCUMENT_WRITTEN;
        ++account.alreadyWritten;
        break;
    case ITEM_OUTCOME_STOPPED:
        CountNotReached(account, 1, REASON_RUN_STOPPED);
        break;
    case ITEM_OUTCOME_NOT_MIGRATED:
    case ITEM_OUTCOME_NONE: {
        const QString reason = m_item.reason.isEmpty() ? GetErrorText() : m_item.reason;
        AccountItem item = DescribeItem(
            entry, noteId, document, reason.isEmpty() ? QStringLiteral("it was not migrated") : reason);
        item.mayBeInMailbox = m_item.mayBeInMailbox;
        account.notMigrated.append(item);
        qCDebug(lcNotes) << "entry" << entry << item.subject << "not migrated:" << item.reason;
        break;
    }
    }
    // A document keeps the best it has had from any folder: written, else left out, else not migrated.
    if (noteId != 0 && outcome > m_documentOutcomes.value(noteId, DocumentOutcome(0)))
        m_documentOutcomes.insert(noteId, outcome);
}

bool CLotusNotesReader::ReadFolderNoteIds(const QString& folderPath, std::vector<LNNOTEID>* noteIds) {
    noteIds->clear();
    QString name = folderPath;
    if (name.endsWith('\\'))
        name.chop(1);
    try {
        LNViewFolder folder;
        m_database.GetViewFolder(ToLNString(name), &folder);
        folder.Open(0);
        const LNINT count = folder.GetEntryCount();
        noteIds->reserve(size_t(count));
        for (LNINT i = 0; i < count; ++i)
            noteIds->push_back(folder[i].GetNoteID());
        folder.Close();
        return true;
    } catch (...) {
        SetErrorText(CurrentFailureText());
        return false;
    }
}

bool CLotusNotesReader::ReadDocumentNoteIds(std::vector<LNNOTEID>* noteIds) {
    try {
        m_database.GetDocumentNoteIDs(noteIds);
        return true;
    } catch (...) {
        SetErrorText(CurrentFailureText());
        return false;
    }
}

bool CLotusNotesReader::IsEngineGone() const {
    return m_pEngineLink && m_pEngineLink->IsEngineGone();
}

bool CLotusNotesReader::IsEngineEnded() const {
    return m_pEngineLink && m_pEngineLink->IsEngineEnded();
}

void CLotusNotesReader::CountDeletionStub(int index, LNNOTEID noteId, FolderAccount& account) {
    // Deleted in Notes: its stub has nothing to migrate and nothing is lost. It is named once for the
    // database, where it is first listed.
    ++account.deleted;
    if (m_namedStubs.contains(noteId))
        return;
    m_namedStubs.insert(noteId);
    AccountItem stub;
    stub.entry = index + 1;
    stub.reason = REASON_DELETED_IN_NOTES.arg(noteId);
    account.deletedStubs.append(stub);
}

bool CLotusNotesReader::IsDeletionStub(LNNOTEID noteId) {
    try {
        LNDocument document;
        m_database.GetDocument(noteId, &document);
        document.Open(0);
        document.Close();
        return false;
    } catch (LNSTATUS status) {
        return status == LNERR_NOTE_DELETED;
    } catch (...) {
        // Not known to be a stub: its entry is migrated like any other, which counts it with the
        // reason it cannot be read.
        return false;
    }
}

AccountItem CLotusNotesReader::DescribeDocument(LNNOTEID noteId, const QString& reason) {
    AccountItem item;
    try {
        LNDocument document;
        m_database.GetDocument(noteId, &document);
        document.Open(0);
        item = DescribeItem(0, noteId, document, reason);
        document.Close();
    } catch (...) {
        item.noteId = noteId;
        item.reason = reason;
    }
    return item;
}

bool CLotusNotesReader::IsDateInFilter(const QDateTime& date) const {
    return !m_pDateFilter || ::IsDateInFilter(*m_pDateFilter, date, m_folderStartTime);
}

int CLotusNotesReader::GetDaysSinceStart(const QDateTime& date) const {
    return ::GetDaysSinceStart(date, m_folderStartTime);
}
