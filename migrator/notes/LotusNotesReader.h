#pragma once
// CLotusNotesReader: the main program's one object for all Notes work. It holds the Notes session,
// the open database with its views and folders and the folder being read, and the state that the
// reading and migrating operations share (controls to fill, cancel flag, run options, engine link).
// Errors of our Notes library arrive as thrown statuses and never leave the reader's operations.
//
// Operations live in several source files by subject: session, database and folders here
// (LotusNotesReader.cpp), the record readers (LotusNotesReaderRecords.cpp), the item list
// (ItemListFill.cpp).
//
// Threads: the reader is used by one thread at a time and has no lock of its own. In the main program
// every call goes through the main frame, which holds one lock for the length of each call: worker
// threads scan databases, list items and servers and migrate; the user-interface thread builds
// previews. Only m_bCancel may be raised or cleared from any thread at any moment. The controls it
// fills (ReaderControls.h) are called on the calling thread and pass their work on to the
// user-interface thread without waiting.
#include "ItemPreview.h"
#include "ItemRecords.h"
#include "LNNotes.h"
#include "ReaderControls.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

#include "MigrationOptions.h"
#include "RunAccount.h"

#include <QHash>
#include <QLoggingCategory>
#include <QSet>

Q_DECLARE_LOGGING_CATEGORY(lcNotes)

class CEngineLink;

inline const QString NOTES_INIT_ERROR = QStringLiteral("Unable to initlise lotus notes");

// Image numbers of the views and folders in the image list that the folder tree and the item list
// share (3, 4, 5 and 9 are also the images of the item kinds).
enum FolderImage : int {
    FOLDER_IMAGE_EMPTY = 1,
    FOLDER_IMAGE_FOLDER = 2,
    FOLDER_IMAGE_CALENDAR = 3,
    FOLDER_IMAGE_CONTACTS = 4,
    FOLDER_IMAGE_TASKS = 5,
    FOLDER_IMAGE_TRASH = 7,
    FOLDER_IMAGE_INBOX = 8,
    FOLDER_IMAGE_JOURNAL = 9,
    FOLDER_IMAGE_SENT = 10,
};

// The views that OpenDatabase lists although they are not folders (their name contains one of these,
// case-sensitively), and the one listed only under its exact name.
inline const QStringList LISTED_VIEW_NAME_PARTS = {
    QStringLiteral("$Sent"),         QStringLiteral("$Draft"),        QStringLiteral("$JunkMail"),
    QStringLiteral("$ToDo"),         QStringLiteral("$Journal"),      QStringLiteral("$Follow-Up"),
    QStringLiteral("My Contacts"),   QStringLiteral("By Diary Date"), QStringLiteral("By Category"),
    QStringLiteral("All Documents"), QStringLiteral("$All")};
inline const QString LISTED_VIEW_EXACT_NAME = QStringLiteral("($Meetings)");
// The names of the view that lists every document of a database. "($All)" always does; "All
// Documents" is taken for that view only where it lists them all.
inline const QString EVERY_DOCUMENT_VIEW = QStringLiteral("($All)");
inline const QString ALL_DOCUMENTS_VIEW = QStringLiteral("All Documents");
// Whether a view or folder name (with or without its trailing "\") is one of those two, by the whole
// name without regard to case: a user folder such as "$Allgemein" is neither.
bool IsEveryDocumentViewName(const QString& folderPath);
bool IsAllDocumentsViewName(const QString& folderPath);
// The folder selection step lists every view and folder checked, except the view of every document:
// it lists every document of the database again.
inline bool IsFolderCheckedByDefault(const QString& folderPath) {
    return !IsEveryDocumentViewName(folderPath);
}

// Conversions between the library's text and ours (character set 0 of LNStringTranslate).
// ToLNString gives an empty text when the translation fails. FromLNString handles texts of any
// length and falls back to the raw bytes as 8-bit text when the translation fails.
LNString ToLNString(const QString& text);
QString FromLNString(const LNString& text);

// The message of a library status, converted as 8-bit text.
QString NotesErrorMessage(LNSTATUS status);

// What the item list says when `unread` of a folder's `entries` could not be read.
QString ItemsNotListedText(unsigned unread, unsigned entries);

// How the item being migrated ended, as its migrator and the item loop found it.
enum ItemOutcome : int {
    ITEM_OUTCOME_NONE = 0,
    ITEM_OUTCOME_WRITTEN,         // the engine answered 1
    ITEM_OUTCOME_LEFT_OUT,        // the user's kinds or dates leave it out
    ITEM_OUTCOME_ALREADY_WRITTEN, // a contact an earlier folder of this database wrote
    ITEM_OUTCOME_NOT_MIGRATED,    // with a reason
    ITEM_OUTCOME_STOPPED,         // not sent because the run was stopped
};

// How a document of the open database has fared in the run so far, whichever folders listed it.
enum DocumentOutcome : int {
    DOCUMENT_NOT_MIGRATED = 1,
    DOCUMENT_LEFT_OUT = 2, // by the user's kinds or dates
    DOCUMENT_WRITTEN = 3,  // from at least one folder
};

struct ItemReckoning {
    ItemOutcome outcome = ITEM_OUTCOME_NONE;
    QString reason;            // for ITEM_OUTCOME_NOT_MIGRATED
    bool mayBeInMailbox = false; // not migrated: sent, and the engine never answered for it
    QStringList missingParts;  // parts it goes without (a body, an attachment), each with its reason
    QStringList remarks;       // nothing lost, but worth telling (rich text sent as plain text)
    int attachmentsListed = 0; // attachments detached and listed for the engine
};

class CLotusNotesReader {
public:
    CLotusNotesReader();
    virtual ~CLotusNotesReader();
    CLotusNotesReader(const CLotusNotesReader&) = delete;
    CLotusNotesReader& operator=(const CLotusNotesReader&) = delete;

    // Session.
    bool InitSession();
    void CloseSession();

    void SetErrorText(const QString& text) { m_strErrorText = text; }
    QString GetErrorText() const { return m_strErrorText; }

    static FolderImage GetFolderImage(const QString& name, int entryCount);

    // Opens the database (empty server: a local one) and appends the path of every listed view and
    // folder, each with a trailing "\", to `folderPaths`; unless `silent`, fills m_pFolderTree and
    // reports to m_pWaitDialog. False with the library's message as error text when the database
    // cannot be opened or read; true (with the paths so far) when the cancel flag stopped it.
    bool OpenDatabase(const QString& path, const QString& server, QStringList* folderPaths, bool silent);
    // Opens the named view or folder (one trailing "\" is ignored) and lists its items into `list`.
    // The error text says why a listing is not whole (a folder that is not there, cannot be opened
    // or read to its end, entries that cannot be read); it is empty after a whole listing, a stop, a
    // level of a nested folder's path that is no folder itself (nothing is listed) and entries of
    // documents deleted in Notes (they have no rows).
    void OpenFolder(IItemListWnd* list, const QString& path);
    // True when `name` is a level above a view or folder of the open database, as "Projects" is
    // of "Projects\2024" (names compared without regard to case).
    bool IsFolderPathLevel(const QString& name) const;
    // Appends one row per entry of the open current folder to `list`.
    void FillItemList(IItemListWnd* list);

    // Record readers: each field read by itself; the attachment names and size texts are appended
    // to the lists that are given.
    CalendarRecord ReadCalendarEntry(LNDocument document, QStringList* names = nullptr,
                                     QStringList* sizes = nullptr);
    TaskRecord ReadTask(LNDocument document, QStringList* names = nullptr, QStringList* sizes = nullptr);
    JournalRecord ReadJournalEntry(LNDocument document, QStringList* names = nullptr,
                                   QStringList* sizes = nullptr);
    // `unread`, when given, receives every value of the contact that could not be read.
    ContactRecord ReadContact(LNDocument document, QStringList* names = nullptr, QStringList* sizes = nullptr,
                              UnreadValues* unread = nullptr);
    void ReadMailMessage(LNDocument document, QStringList* names = nullptr, QStringList* sizes = nullptr);

    // Body extraction (LotusNotesReaderBody.cpp). Reads "Body" as plain text and, for an RTF body
    // format or when `exportOnly`, exports it as RTF into the work file "ExtrateData.rtf".
    bool GetDocumentBody(LNDocument document, bool* isRtf, QString* rtfText, QString* plainText,
                         bool exportOnly);
    // The file's lines joined without their line ends, moving the item bar and stopping at the
    // cancel flag; "" when it cannot be opened.
    QString ReadTextFileWithProgress(const QString& path);

    // Exchange files (LotusNotesReaderExchange.cpp): detaches the document's attachments into the
    // exchange folder and writes "AttachmentDetails.txt" naming them. An attachment that cannot be
    // detached or listed is named in m_item's missing parts.
    void WriteAttachmentDetails(LNDocument document);

    // Item migrators (LotusNotesReaderMigrators.cpp): one record per item to the engine. False only
    // when the record was not delivered; an item the date filter leaves out gives true. Each sets
    // m_item's outcome (written, left out, not migrated with its reason, stopped).
    bool MigrateMailMessage(LNDocument document, int isRtf, QString rtfText, QString plainText);
    bool MigrateCalendarEntry(LNDocument document, int isRtf, QString rtfText, QString plainText);
    bool MigrateTask(LNDocument document, int isRtf, QString rtfText, QString plainText);
    bool MigrateContact(LNDocument document, int isRtf, QString rtfText, QString plainText);
    bool MigrateJournalEntry(LNDocument document, int isRtf, QString rtfText, QString plainText);

    // Item migration loop (LotusNotesReaderMigration.cpp).
    // The link of the run; the exchange folder it made for its engine, when it has one, becomes
    // the folder the items' files are written to.
    void SetEngineLink(CEngineLink* link);
    // The folder the items' files are written to: the run's exchange folder, or for a reader that
    // has none the user's private temporary folder (GetPrivateTempFolder), made only now that it is
    // needed. Empty when there is none to be had.
    QString ExchangeFolder();
    // The one value that holds the run's choices (kinds, date filter, body format); null gives every
    // kind, no date filter and plain-text bodies. Setting it fills m_bodyFormat and m_pDateFilter from
    // it, and the item loop fills them afresh from it at every folder (ApplyMigrationOptions), so the
    // body export and the date filter always work with the choices of that one value.
    void SetMigrationOptions(const MigrationOptions* options);
    const MigrationOptions& ApplyMigrationOptions();
    // Opens the folder and migrates its items; false when it could not be opened or an item was not
    // delivered. With m_pFolderAccount set, every entry is counted there.
    bool OpenAndMigrateFolder(const QString& folderPath);
    bool MigrateItems();
    // The note IDs of the entries of the named view or folder of the open database (one trailing
    // "\" is ignored), in order; false with the library's message as error text.
    bool ReadFolderNoteIds(const QString& folderPath, std::vector<LNNOTEID>* noteIds);
    // The note IDs of the open database's documents (deletion stubs are none); false with the
    // library's message as error text.
    bool ReadDocumentNoteIds(std::vector<LNNOTEID>* noteIds);
    // True when the run's engine is known to be gone (its link found no window); IsEngineEnded also
    // when the run's stop ended it for not answering, which counts as a stop.
    bool IsEngineGone() const;
    bool IsEngineEnded() const;
    // A document of the open database named for the account, with `reason`: its subject (a
    // contact's name), its date and its note ID; by the note ID alone when it cannot be opened.
    AccountItem DescribeDocument(LNNOTEID noteId, const QString& reason);
    // True when the note with that ID is the stub of a document deleted in Notes.
    bool IsDeletionStub(LNNOTEID noteId);
    // Counts the entry at `index` as a deletion stub, naming it when no folder named it before.
    void CountDeletionStub(int index, LNNOTEID noteId, FolderAccount& account);
    bool IsDateInFilter(const QDateTime& date) const;
    int GetDaysSinceStart(const QDateTime& date) const;

    // Item preview (LotusNotesReaderPreview.cpp): the preview text of the document with that note ID
    // in the open database; `kind` receives its PreviewKind and the lists its attachments' names and
    // size texts, appended. An item that cannot be previewed gives "" and leaves them untouched, with
    // the error text saying why.
    // A rich-text body larger than LARGE_PREVIEW_BODY_BYTES is read only when the user agrees
    // through m_pLargeItemPrompt, or as the last answer says once asked not to be asked again (with
    // no prompt set nothing is asked and the last answer holds).
    QString GetItemPreview(LNNOTEID noteId, PreviewKind* kind, QStringList* names, QStringList* sizes);
    IDlgLargeItemPrompt* m_pLargeItemPrompt = nullptr;
    // The private work folder of this reader's previews (CreatePreviewFolder), made when a preview
    // first exports a body and made anew when it has gone; removed with the reader. Empty when it
    // cannot be made.
    QString GetPreviewFolder();

    // Domino listing (LotusNotesReaderDomino.cpp). Appends the names of the servers the installation
    // knows; false with an error text when the library fails.
    bool GetServerList(QStringList* servers);
    // Appends the path and the file name of every database of `server` ("[LOCAL COMPUTER]": the
    // local one) to `paths` and `names` in lockstep; false with an error text when the listing
    // fails, finds none, or cannot open any; true when the cancel flag ends it. A database that
    // cannot be opened is passed over, and the error text names every such one with its reason
    // (also when the others were listed and the result is true).
    bool GetDatabaseList(const QString& server, QStringList* paths, QStringList* names);

    // Members, as the other parts of the program reach them.
    QString m_strErrorText;
    bool m_bSessionInitialised = false;
    bool m_bDatabaseOpen = false;
    LNNotesSession m_session;
    LNDatabase m_database;
    LNViewFolder m_currentFolder;
    LNViewFolderArray m_viewFolders;
    IPercentProgressCtrl* m_pOverallProgress = nullptr;
    IPercentProgressCtrl* m_pItemProgress = nullptr;
    IFolderTreeCtrl* m_pFolderTree = nullptr;
    std::atomic<bool> m_bCancel{false}; // raised by the user-interface thread, polled by every loop
    IDlgPleaseWait* m_pWaitDialog = nullptr;
    BodyFormat m_bodyFormat = BODY_FORMAT_TEXT;
    bool m_bAskBeforeLargePreview = true;
    bool m_bPreviewLargeBodies = true;
    // The exchange folder, with one trailing separator: the run's (SetEngineLink), else empty until
    // ExchangeFolder first needs one.
    QString m_strTempFolder;
    QString m_strPreviewFolder; // see GetPreviewFolder
    CEngineLink* m_pEngineLink = nullptr;
    const DateFilterSettings* m_pDateFilter = nullptr;
    const MigrationOptions* m_pRunOptions = nullptr;
    QDateTime m_folderStartTime;
    bool m_bListAllViews = false;

    // The folder being migrated is counted here (set by the folder mapper for one folder); null:
    // the loop counts into a scratch account of its own.
    FolderAccount* m_pFolderAccount = nullptr;
    // The item being migrated.
    ItemReckoning m_item;
    // Contacts of the open database already written: a contact listed in several folders is written
    // once. Emptied when a database is opened.
    QSet<LNNOTEID> m_sentContacts;
    // How each document of the open database has fared in this run, and the deletion stubs named so
    // far (each is named once, in the first folder that lists it). Emptied when a database is opened.
    QHash<LNNOTEID, DocumentOutcome> m_documentOutcomes;
    QSet<LNNOTEID> m_namedStubs;
    // Set while the view that lists every document is migrated in a run of the whole database: an
    // entry whose document another folder of the run wrote or left out already is counted so and not
    // sent again.
    bool m_bOnlyDocumentsNotYetHandled = false;
    // Views and folders of the open database that OpenDatabase could not open, each with the reason;
    // they are not in its folder list.
    QList<QPair<QString, QString>> m_unlistedFolders;
    // Views of the open database that OpenDatabase passed over because m_bListAllViews is off (with
    // their trailing "\"): a run does not migrate them, and names them where they alone list a
    // document.
    QStringList m_viewsNotListed;

private:
    // Steps of OpenDatabase and CloseSession.
    void CloseDatabase();
    // Runs one call into the library; false with its message as the error text when it fails.
    bool RunDatabaseStep(const std::function<void()>& step);
    // Appends the listed views and folders to `folderPaths`; when `showing`, also to m_pFolderTree.
    void ListViewFolders(QStringList* folderPaths, bool showing);
    // False, with the view or folder named in m_unlistedFolders, when it cannot be opened.
    bool OpenListedViewFolder(LNViewFolder& viewFolder);
    void ShowFolderInTree(const LNViewFolder& viewFolder, const QString& name, int folderCounter,
                          int* itemTotal);

    // Steps of FillItemList.
    // False when the entry's document cannot be fetched or opened; `noteId` is the entry's note ID
    // then too (0 when the entry itself cannot be read).
    bool OpenListedDocument(LNINT index, LNDocument* document, LNNOTEID* noteId);
    // Appends the document's row, whole or not at all.
    // False when the row could not be read (none is appended then).
    bool AppendItemRow(IItemListWnd* list, const LNDocument& document, LNNOTEID noteId);

    // Steps of GetDocumentBody.
    // The work file of a migration (in the exchange folder) or of a preview; "" without a folder.
    QString BodyWorkFile(bool exportOnly);
    // Name in m_item (in a migration, not in a preview) a body that is lost or sent as plain text;
    // a rich text not exported and without `hasText` is lost.
    void NoteBodyMissing(const QString& why, bool exportOnly);
    void NoteBodyAsPlainText(const QString& why, bool hasText, bool exportOnly);
    // The body format or a preview wants the RTF.
    bool RtfWanted(bool exportOnly) const;
    void CheckRichTextWithoutText(const LNRichText& richText, bool exportOnly);
    LNITEMTYPE GetBodyItemType(const LNDocument& document, bool exportOnly);
    // Reads a text or raw body into `plainText`; true when the body is rich text, read into `richText`.
    bool ReadBodyItem(const LNDocument& document, LNRichText* richText, QString* plainText, bool exportOnly);
    // The whole text's range, when the body format or a preview wants the RTF; false otherwise.
    bool GetBodyExportRange(const LNRichText& richText, bool exportOnly, bool hasText, LNRTCursor* start,
                            LNRTCursor* end);
    void ExportBodyRtf(const LNRichText& richText, const LNRTCursor& start, const LNRTCursor& end,
                       const QString& workFile, bool exportOnly, bool hasText, bool* isRtf, QString* rtfText);
    void ReadExportedRtf(const QString& workFile, bool hasText, bool* isRtf, QString* rtfText);

    // Steps of MigrateItems.
    // Counts the open folder's entries as listed in `account`; false (named there) when they cannot be read.
    bool ReadFolderEntryCount(FolderAccount& account, int* count);
    // False, with all `count` entries counted as not reached, when the run is stopped, the engine is
    // gone or there is no exchange folder.
    bool CanMigrateFolder(FolderAccount& account, int count);
    // Opens, reads, migrates, counts and closes the entry at `index`; false when its record was not
    // delivered.
    bool MigrateEntry(int index, FolderAccount& account, ItemTypeMask mask);
    // False, with the entry counted as not migrated (or as a deletion stub), when its document cannot
    // be opened.
    bool OpenEntryDocument(int index, LNNOTEID noteId, FolderAccount& account, LNDocument* document);
    // True, with the entry counted, when another folder of the run already wrote or left out its
    // document and the folder takes only documents not yet handled.
    bool CountHandledElsewhere(LNNOTEID noteId, FolderAccount& account);
    void ReadItemBody(const LNDocument& document, bool* isRtf, QString* rtfText, QString* plainText);
    // The kind's migrator, with whatever fails inside it counted as the item's reason.
    bool MigrateDocument(const LNDocument& document, LNNOTEID noteId, ItemTypeMask mask, bool isRtf,
                         const QString& rtfText, const QString& plainText);
    bool MigrateDocumentOfKind(const LNDocument& document, LNNOTEID noteId, ItemTypeMask mask, int rtf,
                               const QString& rtfText, const QString& plainText);
    bool MigrateContactOnce(const LNDocument& document, LNNOTEID noteId, int rtf, const QString& rtfText,
                            const QString& plainText);
    // Counts the item that m_item describes into `account`.
    void CountItem(FolderAccount& account, int entry, const LNDocument& document, LNNOTEID noteId);

    // Steps of GetItemPreview; each may throw, which the entry point turns into an item without preview.
    // The body by its type: rich or plain text into `bodyText`, a raw value into `rawBody`, a large
    // mail's exported body into `largeMailBody`.
    void ReadPreviewBody(LNDocument& document, LNString* bodyText, QString* rawBody, QString* largeMailBody);
    void ReadRichTextPreviewBody(LNDocument& document, LNString* bodyText, QString* largeMailBody);
    // Whether a large body is read: asks through m_pLargeItemPrompt unless told not to ask again.
    bool IsLargePreviewWanted();
    QString ExportLargeMailBody(const LNDocument& document);
    // The kind's values: sets `kind`, appends the attachments and gives the preview text of the kind.
    QString ReadPreviewValues(const LNDocument& document, const QString& largeMailBody, PreviewKind* kind,
                              QStringList* names, QStringList* sizes);
};
