/*
 * Owns the SQLite connection to one mailbox folder's store file. Open verifies that the folder
 * matches the mailbox templates, sets the journal options, creates the schema and owner account on
 * first use, and remembers the owner account. Prepare caches statements for the connection's
 * lifetime. Writes for one message or entry go through an item transaction: BeginItem opens it,
 * ItemCreated names the item, and PrepareWrite keeps later writes for that item inside it,
 * committing it before writes for anything else. FinishItem commits, or rolls back when a part
 * failed. StoreError records failure text and marks the open item failed. Passwords are kept only
 * as salted PBKDF2 keys.
 */
#include "GWStore.h"

#include "MailboxTemplates.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPasswordDigestor>
#include <QRandomGenerator>

#include <cstring>

#include <sqlite3.h>

namespace {
// The system's error number of the last write that failed on the store's log file (where a commit
// writes), else on the store file itself; 0 when neither knows one.
int LastFileErrno(sqlite3* db) {
    // The log file's own last error is asked first. The main file's is used only when the log
    // gives none.
    int code = 0;
    sqlite3_file* log = nullptr;
    // The journal pointer may be null, or may have no methods when the log file is not open, so
    // both are checked before calling through it.
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_JOURNAL_POINTER, &log) == SQLITE_OK && log &&
        log->pMethods)
        log->pMethods->xFileControl(log, SQLITE_FCNTL_LAST_ERRNO, &code);
    if (code == 0)
        sqlite3_file_control(db, "main", SQLITE_FCNTL_LAST_ERRNO, &code);
    return code;
}

constexpr int kSchemaVersion = 1;
// Passed to PBKDF2 with SHA-256 and a 32-byte key in DerivePasswordKey. Changing it makes every
// stored password key stop matching.
constexpr int kPasswordIterations = 60000;
const char* const kPasswordKey = "password";

// The whole schema; README.md of this folder describes it.
const char* const kSchema = R"SQL(
CREATE TABLE mailbox (key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE accounts (
    id INTEGER PRIMARY KEY, user_id TEXT NOT NULL, owner INTEGER NOT NULL, proxy_granted INTEGER NOT NULL,
    root_folder_id INTEGER);
CREATE TABLE folders (
    id INTEGER PRIMARY KEY, account_id INTEGER NOT NULL REFERENCES accounts(id),
    parent_id INTEGER REFERENCES folders(id), name TEXT NOT NULL, system INTEGER NOT NULL);
CREATE INDEX folders_by_parent ON folders(parent_id);
CREATE TABLE messages (
    id INTEGER PRIMARY KEY, folder_id INTEGER NOT NULL REFERENCES folders(id), class_name TEXT NOT NULL,
    subject TEXT, subject_format INTEGER NOT NULL DEFAULT 0, body TEXT, body_format INTEGER NOT NULL DEFAULT 0);
CREATE INDEX messages_by_folder ON messages(folder_id);
CREATE TABLE message_properties (
    id INTEGER PRIMARY KEY, message_id INTEGER NOT NULL REFERENCES messages(id), name TEXT NOT NULL,
    kind INTEGER NOT NULL, value, UNIQUE (message_id, name));
CREATE TABLE attachments (
    id INTEGER PRIMARY KEY, message_id INTEGER NOT NULL REFERENCES messages(id), display_name TEXT NOT NULL,
    source_path TEXT NOT NULL, content BLOB NOT NULL);
CREATE INDEX attachments_by_message ON attachments(message_id);
CREATE TABLE recipients (
    id INTEGER PRIMARY KEY, message_id INTEGER NOT NULL REFERENCES messages(id), address TEXT NOT NULL,
    type INTEGER NOT NULL, display_name TEXT);
CREATE INDEX recipients_by_message ON recipients(message_id);
CREATE TABLE address_books (
    id INTEGER PRIMARY KEY, account_id INTEGER NOT NULL REFERENCES accounts(id), name TEXT NOT NULL);
CREATE TABLE field_definitions (
    id INTEGER PRIMARY KEY, address_book_id INTEGER NOT NULL REFERENCES address_books(id), name TEXT NOT NULL,
    type INTEGER NOT NULL);
CREATE TABLE entries (
    id INTEGER PRIMARY KEY, address_book_id INTEGER NOT NULL REFERENCES address_books(id),
    display_name TEXT NOT NULL, email_address TEXT NOT NULL, entry_kind TEXT NOT NULL, entry_type INTEGER NOT NULL);
CREATE INDEX entries_by_book ON entries(address_book_id);
CREATE TABLE entry_fields (
    id INTEGER PRIMARY KEY, entry_id INTEGER NOT NULL REFERENCES entries(id), name TEXT NOT NULL,
    type INTEGER NOT NULL, kind INTEGER NOT NULL, value);
CREATE INDEX entry_fields_by_entry ON entry_fields(entry_id);
)SQL";

// The mailbox folder is joined to file names by plain concatenation, so it must end in "/". For
// example, "box" becomes "box/".
QString WithSeparator(QString folder) {
    if (!folder.endsWith('/'))
        folder += '/';
    return folder;
}

QByteArray DerivePasswordKey(const QString& password, const QByteArray& salt) {
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt,
                                              kPasswordIterations, 32);
}
} // namespace

// Closing here also finishes, and so commits, any item still open when the last holder lets go.
CGWStore::~CGWStore() {
    Close();
}

QString CGWStore::StorePathOf(const QString& mailboxFolder) {
    return WithSeparator(mailboxFolder) + MAILBOX_STORE_FILE_NAME;
}

// The folder must hold every template directory and file as real entries, not symbolic links. Each
// file must have its template's exact size and content, checked by size first so that a wrong file
// is not read in full.
bool CGWStore::CheckMailboxFolder(const QString& mailboxFolder, QString* error) {
    auto fail = [&](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    const QString folder = WithSeparator(mailboxFolder);
    if (mailboxFolder.isEmpty() || !QFileInfo(folder).isDir())
        return fail(QStringLiteral("The mailbox folder %1 does not exist.").arg(mailboxFolder));
    for (const QString& directory : MailboxDirectories()) {
        const QFileInfo info(folder + directory);
        if (!info.isDir() || info.isSymLink())
            return fail(QStringLiteral("The mailbox folder %1 lacks its directory %2.")
                            .arg(mailboxFolder, directory));
    }
    for (const MailboxTemplateFile& file : MailboxTemplateFiles()) {
        const QFileInfo info(folder + file.relativePath);
        if (!info.isFile() || info.isSymLink() || info.size() != file.size)
            return fail(QStringLiteral("The mailbox file %1 is missing or has the wrong size.")
                            .arg(file.relativePath));
        QFile in(info.filePath());
        if (!in.open(QIODevice::ReadOnly) || in.readAll() != MailboxTemplateContent(file))
            return fail(QStringLiteral("The mailbox file %1 is not an empty mailbox file of this system.")
                            .arg(file.relativePath));
    }
    return true;
}

GWRESULT CGWStore::Open(const QString& mailboxFolder, std::shared_ptr<CGWStore>* store) {
    if (!store)
        return GWFail(GW_E_POINTER, QStringLiteral("No place for the store."));
    // The out-result is emptied first, so any failure below leaves it empty.
    store->reset();
    QString error;
    if (!CheckMailboxFolder(mailboxFolder, &error))
        return GWFail(GW_E_NO_MAILBOX, error);

    std::shared_ptr<CGWStore> opened(new CGWStore);
    opened->m_mailboxFolder = WithSeparator(mailboxFolder);
    const QByteArray path = QFile::encodeName(StorePathOf(mailboxFolder));
    // A link in place of the store would make us write somewhere else: refused.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW;
    // The connection is opened as soon as the object exists. The early returns below rely on the
    // destructor, not an explicit Close, to release it.
    if (sqlite3_open_v2(path.constData(), &opened->m_db, flags, nullptr) != SQLITE_OK) {
        const GWRESULT status = opened->StoreError(QStringLiteral("Cannot open the mailbox store"));
        opened->Close();
        return status;
    }
    // Waits up to 5000 ms for another connection's lock before a statement reports busy.
    sqlite3_busy_timeout(opened->m_db, 5000);
    // Write-ahead logging without a sync per commit: a message commits once, as a whole, and a commit
    // must cost little; what is committed survives the process, and logout checkpoints it. Pages of
    // 4 KB: a message's commit writes a few pages rather than many small ones. The log is folded into
    // the file every 10,000 pages (40 MB) rather than every 1,000: pages that many messages change
    // are copied once per fold, and each fold syncs the disk twice.
    if (!opened->Execute("PRAGMA page_size=4096; PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA "
                         "wal_autocheckpoint=10000; PRAGMA "
                         "foreign_keys=ON;"))
        return opened->StoreError(QStringLiteral("Cannot prepare the mailbox store"));

    // A new, empty store file reports user_version 0, which is what triggers schema creation.
    int version = 0;
    {
        CGWStatement query = opened->Prepare("PRAGMA user_version");
        if (query.Next())
            version = int(query.Int(0));
    }
    // Only version 0 and kSchemaVersion are accepted. Any other number is refused without writing
    // anything.
    if (version == 0) {
        const GWRESULT status = opened->CreateSchema();
        if (GWFailed(status))
            return status;
    } else if (version != kSchemaVersion) {
        return GWFail(GW_E_STORE,
                      QStringLiteral("The mailbox store has an unknown format (%1).").arg(version));
    }
    {
        // The first row with owner = 1 gives the owner account id that Login hands out.
        CGWStatement owner = opened->Prepare("SELECT id FROM accounts WHERE owner = 1");
        if (!owner.Next())
            return GWFail(GW_E_STORE, QStringLiteral("The mailbox store has no owner account."));
        opened->m_ownerAccountId = owner.Int(0);
    }
    *store = std::move(opened);
    return GW_S_OK;
}

// An immediate transaction takes the write lock at once. Two sessions opening a new store are
// therefore serialized, and the second sees version 1 and stops.
GWRESULT CGWStore::CreateSchema() {
    CSqliteTransaction transaction = BeginTransaction(CSqliteTransaction::Immediate);
    if (!transaction.IsActive())
        return StoreError(QStringLiteral("Cannot create the mailbox store"));
    // Another session may have made it meanwhile.
    {
        CGWStatement query = Prepare("PRAGMA user_version");
        if (query.Next() && query.Int(0) == kSchemaVersion) {
            transaction.Commit();
            return GW_S_OK;
        }
    }
    // Execute runs every statement of the schema text in turn, and version 1 is set inside the
    // same transaction as the tables.
    if (!Execute(kSchema) || !Execute("PRAGMA user_version = 1"))
        return StoreError(QStringLiteral("Cannot create the mailbox store"));
    // The owner is named after the mailbox folder, as a remote mailbox is named after its user.
    const QString userId = QFileInfo(m_mailboxFolder.chopped(1)).fileName();
    int64_t account = 0;
    const GWRESULT status = CreateAccount(userId, true, false, &account);
    if (GWFailed(status))
        return status;
    if (transaction.Commit() != SQLITE_OK)
        return StoreError(QStringLiteral("Cannot create the mailbox store"));
    return GW_S_OK;
}

// FinishItem comes first because it commits through the connection that is closed below, and the
// cached statements must be finalized before the close.
void CGWStore::Close() {
    // A message still held when the session ends keeps what was written for it.
    FinishItem();
    for (auto& entry : m_statements)
        sqlite3_finalize(entry.second);
    m_statements.clear();
    if (m_db) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

GWRESULT CGWStore::CheckOpen() const {
    return m_db ? GW_S_OK
                : GWFail(GW_E_DISCONNECTED, QStringLiteral("The session of this object has logged out."));
}

// A passive checkpoint copies what it can from the log without waiting for readers. The open item
// is committed first so that its pages are included.
GWRESULT CGWStore::Checkpoint() {
    if (GWFailed(CheckOpen()))
        return GW_E_DISCONNECTED;
    FinishItem();
    if (sqlite3_wal_checkpoint_v2(m_db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr) != SQLITE_OK)
        return StoreError(QStringLiteral("Cannot flush the mailbox store"));
    return GW_S_OK;
}

// A cached statement is handed back on every later request for the same SQL, so each caller must
// bind all its parameters again. A failed preparation records GW_E_STORE and returns a null
// statement.
CGWStatement CGWStore::Prepare(const char* sql) {
    if (!m_db)
        return CGWStatement(nullptr);
    auto it = m_statements.find(sql);
    if (it != m_statements.end())
        return CGWStatement(it->second);
    sqlite3_stmt* statement = nullptr;
    // SQLITE_PREPARE_PERSISTENT marks the statement as long-lived, which fits its being kept until
    // Close.
    if (sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK) {
        GWFail(GW_E_STORE, QString::fromUtf8(sqlite3_errmsg(m_db)));
        return CGWStatement(nullptr);
    }
    m_statements.emplace(sql, statement);
    return CGWStatement(statement);
}

bool CGWStore::Execute(const char* sql) {
    return m_db && sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

int64_t CGWStore::LastInsertId() const {
    return m_db ? sqlite3_last_insert_rowid(m_db) : 0;
}

// Any failure while an item is open marks that item failed, so PrepareWrite refuses its later
// parts and FinishItem rolls it back.
GWRESULT CGWStore::StoreError(const QString& what) const {
    if (m_itemKind != ItemKind::None)
        m_itemFailed = true;
    QString detail = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("no store");
    // SQLite's words for a failed write are general ("disk I/O error"); the system's own say what
    // it was ("File too large", "Input/output error").
    if (m_db && (sqlite3_errcode(m_db) & 0xff) == SQLITE_IOERR) {
        const int system = LastFileErrno(m_db);
        if (system != 0)
            detail += QStringLiteral(" (%1)").arg(QString::fromLocal8Bit(std::strerror(system)));
    }
    return GWFail(GW_E_STORE, what + QStringLiteral(": ") + detail);
}

// The previous item is committed, or rolled back if failed, before the new transaction starts,
// because only one item can be open at a time.
GWRESULT CGWStore::BeginItem(const QString& what) {
    const GWRESULT status = FinishItem();
    if (GWFailed(status))
        return status;
    m_itemTransaction = BeginTransaction();
    if (!m_itemTransaction.IsActive())
        return StoreError(what);
    return GW_S_OK;
}

// A new item starts unfailed, because any failure before this call was already handled by the
// create's own rollback.
void CGWStore::ItemCreated(ItemKind kind, int64_t id, int64_t addressBookId) {
    m_itemKind = kind;
    m_itemId = id;
    m_itemAddressBook = addressBookId;
    m_itemFailed = false;
}

void CGWStore::RollBackItem() {
    m_itemTransaction.Rollback();
}

// With no item open, writes run on their own. A write for a different item commits the open one
// first. A write for the open item passes unless an earlier part of that item failed.
GWRESULT CGWStore::PrepareWrite(ItemKind kind, int64_t id) {
    if (m_itemKind == ItemKind::None)
        return GW_S_OK;
    if (kind != m_itemKind || id != m_itemId)
        return FinishItem();
    // After a failed part (SQLite may have rolled the whole transaction back by itself) nothing more
    // of this item is written: it could only land outside its transaction.
    if (m_itemFailed)
        return GWFail(GW_E_STORE, QStringLiteral("An earlier part of this item could not be stored."));
    return GW_S_OK;
}

// Field definitions belong to an address book. They join the open entry's item only when that
// entry is in the same book; otherwise the open item is finished first.
GWRESULT CGWStore::PrepareDefinitionWrite(int64_t addressBookId) {
    if (m_itemKind == ItemKind::Entry && m_itemAddressBook == addressBookId)
        return PrepareWrite(ItemKind::Entry, m_itemId);
    return PrepareWrite(ItemKind::None, 0);
}

// Finishes the item only if it is the one named, so ending some other object leaves the open item
// alone.
void CGWStore::EndItem(ItemKind kind, int64_t id) {
    if (kind != ItemKind::None && kind == m_itemKind && id == m_itemId)
        FinishItem();
}

// The state is cleared before commit or rollback. A StoreError raised by a failed commit therefore
// sees no open item and does not mark it again.
GWRESULT CGWStore::FinishItem() {
    if (m_itemKind == ItemKind::None)
        return GW_S_OK;
    const bool failed = m_itemFailed;
    const QString what = m_itemKind == ItemKind::Entry ? QStringLiteral("Cannot store the entry")
                                                       : QStringLiteral("Cannot store the message");
    m_itemKind = ItemKind::None;
    m_itemId = 0;
    m_itemAddressBook = 0;
    m_itemFailed = false;
    if (failed) {
        m_itemTransaction.Rollback();
        return GW_S_OK; // reported when the part failed; the writes that follow go on as usual
    }
    if (m_itemTransaction.Commit() != SQLITE_OK) {
        const GWRESULT status = StoreError(what);
        m_itemTransaction.Rollback();
        return status;
    }
    return GW_S_OK;
}

// Builds an account: its row, a root folder named after the user, each system folder under that
// root, and the default address book. The root id is filled into the account row once the folder
// exists.
GWRESULT CGWStore::CreateAccount(const QString& userId, bool owner, bool proxyGranted, int64_t* accountId) {
    PrepareWrite(0);
    if (!Prepare("INSERT INTO accounts (user_id, owner, proxy_granted) VALUES (?, ?, ?)")
             .Bind(1, userId)
             .Bind(2, int64_t(owner))
             .Bind(3, int64_t(proxyGranted))
             .Run())
        return StoreError(QStringLiteral("Cannot add the account"));
    const int64_t account = LastInsertId();
    int64_t root = 0;
    GWRESULT status = CreateFolder(account, 0, userId, true, &root);
    if (GWFailed(status))
        return status;
    if (!Prepare("UPDATE accounts SET root_folder_id = ? WHERE id = ?").Bind(1, root).Bind(2, account).Run())
        return StoreError(QStringLiteral("Cannot add the account"));
    for (const QString& name : GW_SYSTEM_FOLDER_NAMES) {
        int64_t folder = 0;
        status = CreateFolder(account, root, name, true, &folder);
        if (GWFailed(status))
            return status;
    }
    int64_t book = 0;
    status = CreateAddressBook(account, GW_DEFAULT_ADDRESS_BOOK, &book);
    if (GWFailed(status))
        return status;
    if (accountId)
        *accountId = account;
    return GW_S_OK;
}

GWRESULT CGWStore::CreateFolder(int64_t accountId, int64_t parentId, const QString& name, bool system,
                                int64_t* folderId) {
    PrepareWrite(0);
    CGWStatement insert =
        Prepare("INSERT INTO folders (account_id, parent_id, name, system) VALUES (?, ?, ?, ?)");
    insert.Bind(1, accountId).Bind(3, name).Bind(4, int64_t(system));
    // A parent id of 0 or less makes a top-level folder with a NULL parent, which is how the root
    // folder is made.
    if (parentId > 0)
        insert.Bind(2, parentId);
    else
        insert.BindNull(2);
    if (!insert.Run())
        return StoreError(QStringLiteral("Cannot add the folder %1").arg(name));
    if (folderId)
        *folderId = LastInsertId();
    return GW_S_OK;
}

GWRESULT CGWStore::CreateAddressBook(int64_t accountId, const QString& name, int64_t* addressBookId) {
    PrepareWrite(0);
    if (!Prepare("INSERT INTO address_books (account_id, name) VALUES (?, ?)")
             .Bind(1, accountId)
             .Bind(2, name)
             .Run())
        return StoreError(QStringLiteral("Cannot add the address book %1").arg(name));
    const int64_t book = LastInsertId();
    // Every standard field of a new book is defined as a text field.
    for (const QString& field : GW_STANDARD_FIELD_NAMES) {
        if (!Prepare("INSERT INTO field_definitions (address_book_id, name, type) VALUES (?, ?, ?)")
                 .Bind(1, book)
                 .Bind(2, field)
                 .Bind(3, int64_t(GW_FIELD_TYPE_TEXT))
                 .Run())
            return StoreError(QStringLiteral("Cannot add the address book %1").arg(name));
    }
    if (addressBookId)
        *addressBookId = book;
    return GW_S_OK;
}

// With no stored password, any password passes. A stored value not split into exactly two parts by
// "$" refuses every password.
bool CGWStore::CheckPassword(const QString& password) {
    CGWStatement query = Prepare("SELECT value FROM mailbox WHERE key = ?");
    query.Bind(1, QString::fromLatin1(kPasswordKey));
    if (!query.Next())
        return true;
    // "<salt hex>$<key hex>": only a derived key is ever kept, never the password.
    const QStringList parts = query.Text(0).split('$');
    if (parts.size() != 2)
        return false;
    const QByteArray salt = QByteArray::fromHex(parts[0].toLatin1());
    const QByteArray expected = QByteArray::fromHex(parts[1].toLatin1());
    const QByteArray actual = DerivePasswordKey(password, salt);
    // Compared in full, whatever the first difference, so the time taken tells nothing.
    if (actual.size() != expected.size())
        return false;
    unsigned char difference = 0;
    for (qsizetype i = 0; i < actual.size(); ++i)
        difference |= static_cast<unsigned char>(actual[i] ^ expected[i]);
    return difference == 0;
}

GWRESULT CGWStore::SetPassword(const QString& password) {
    if (GWFailed(CheckOpen()))
        return GW_E_DISCONNECTED;
    PrepareWrite(0);
    // An empty password removes the stored key, after which CheckPassword accepts any password.
    if (password.isEmpty()) {
        if (!Prepare("DELETE FROM mailbox WHERE key = ?").Bind(1, QString::fromLatin1(kPasswordKey)).Run())
            return StoreError(QStringLiteral("Cannot clear the password"));
        return GW_S_OK;
    }
    // A fresh 16-byte salt from the system generator is made on each set, so the same password
    // stores a different value each time.
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    const QByteArray salt(reinterpret_cast<const char*>(words), sizeof words);
    const QString value = QString::fromLatin1(salt.toHex() + '$' + DerivePasswordKey(password, salt).toHex());
    // An upsert on the key, so setting a password replaces any earlier one instead of failing on
    // the primary key.
    if (!Prepare("INSERT INTO mailbox (key, value) VALUES (?, ?) ON CONFLICT(key) DO UPDATE SET value = "
                 "excluded.value")
             .Bind(1, QString::fromLatin1(kPasswordKey))
             .Bind(2, value)
             .Run())
        return StoreError(QStringLiteral("Cannot set the password"));
    return GW_S_OK;
}
