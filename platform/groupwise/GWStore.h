#pragma once
// The store of one mailbox: an SQLite file inside the mailbox folder (MAILBOX_STORE_FILE_NAME),
// beside the seven template files and not one of them. Every object of our GroupWise API that a
// session hands out holds the store and the row it stands for. A message, and an address-book entry,
// is stored as one item: its create opens a transaction that holds everything written for it and
// commits when the object is released, so it is in the store whole or not at all. Every other write
// is one statement committed on its own. Schema and rules: README.md of this folder.
#include "GWStatement.h"
#include "GWStatus.h"

#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <string>

struct sqlite3;

inline const QString MAILBOX_STORE_FILE_NAME = QStringLiteral("gwstore.db");

// Folders every account has under its root from the start, as a new mailbox of the client has.
inline const QStringList GW_SYSTEM_FOLDER_NAMES = {
    QStringLiteral("Mailbox"),  QStringLiteral("Sent Items"),       QStringLiteral("Calendar"),
    QStringLiteral("Contacts"), QStringLiteral("Documents"),        QStringLiteral("Checklist"),
    QStringLiteral("Cabinet"),  QStringLiteral("Work In Progress"), QStringLiteral("Junk Mail"),
    QStringLiteral("Trash"),
};
// The address book every account lists from the start.
inline const QString GW_DEFAULT_ADDRESS_BOOK = QStringLiteral("Frequent Contacts");
// Field type of a text field; the only field type this store keeps.
constexpr int32_t GW_FIELD_TYPE_TEXT = 1;
// Text fields every address book defines from the start.
inline const QStringList GW_STANDARD_FIELD_NAMES = {
    QStringLiteral("Name"),
    QStringLiteral("First Name"),
    QStringLiteral("Middle Name"),
    QStringLiteral("Last Name"),
    QStringLiteral("E-Mail Address"),
    QStringLiteral("E-Mail Addresses"),
    QStringLiteral("Title"),
    QStringLiteral("Organization"),
    QStringLiteral("Department"),
    QStringLiteral("Office Phone Number"),
    QStringLiteral("Home Phone Number"),
    QStringLiteral("Mobile Phone"),
    QStringLiteral("Fax Number"),
    QStringLiteral("Comments"),
};

class CGWStore {
public:
    ~CGWStore();
    CGWStore(const CGWStore&) = delete;
    CGWStore& operator=(const CGWStore&) = delete;

    // Opens the store of a mailbox folder, creating it (with the owner's account) when the folder
    // has none yet. The folder must pass CheckMailboxFolder first.
    static GWRESULT Open(const QString& mailboxFolder, std::shared_ptr<CGWStore>* store);

    // True when the folder holds the directory tree of a mailbox and the seven template files with
    // exactly the bytes the engine writes; otherwise false and the reason.
    static bool CheckMailboxFolder(const QString& mailboxFolder, QString* error);

    static QString StorePathOf(const QString& mailboxFolder);

    bool IsOpen() const { return m_db != nullptr; }
    // Closes the file; objects that still hold the store answer GW_E_DISCONNECTED from then on.
    void Close();
    // GW_S_OK while open, else GW_E_DISCONNECTED with its text.
    GWRESULT CheckOpen() const;
    // Copies what is written so far from the write-ahead log into the store file itself.
    GWRESULT Checkpoint();

    // A prepared statement of this store (prepared once, kept for the store's life).
    CGWStatement Prepare(const char* sql);
    // Runs SQL without results (several statements allowed).
    bool Execute(const char* sql);
    // A transaction of its own, rolled back unless committed (see IsActive for its BEGIN).
    CSqliteTransaction BeginTransaction(CSqliteTransaction::Mode mode = CSqliteTransaction::Deferred) {
        return CSqliteTransaction(m_db, mode);
    }
    int64_t LastInsertId() const;
    // GW_E_STORE with the store's own message about `what`. Inside an item it also marks the item
    // as failed, so that it is rolled back at its end.
    GWRESULT StoreError(const QString& what) const;

    // ---- items: one transaction per message or address-book entry --------------------------------
    enum class ItemKind { None, Message, Entry };
    // Begins the transaction of a new item, ending the open item first; `what` names the create in
    // the error of a failure. The create then either
    // rolls back (RollBackItem) or calls ItemCreated with the new row; an entry also names its
    // address book.
    GWRESULT BeginItem(const QString& what);
    void ItemCreated(ItemKind kind, int64_t id, int64_t addressBookId = 0);
    void RollBackItem();
    // Called before every write: the item the write belongs to, or (ItemKind::None, 0) for a write
    // that belongs to none. A write for another item or for none ends the open item first, so it
    // keeps its own rule; a write for an item that already failed is refused.
    GWRESULT PrepareWrite(ItemKind kind, int64_t id);
    // A write for a message (0: for none), as the message's parts call it.
    GWRESULT PrepareWrite(int64_t messageId) {
        return messageId == 0 ? PrepareWrite(ItemKind::None, 0) : PrepareWrite(ItemKind::Message, messageId);
    }
    // A field definition of an address book: while an entry of that book is open it is part of the
    // entry (added for the entry's fields), otherwise a write of its own.
    GWRESULT PrepareDefinitionWrite(int64_t addressBookId);
    // The object that made the item is released: its item commits, or rolls back when any part of
    // it failed (the failure was reported when it happened; a failed commit is reported here).
    void EndItem(ItemKind kind, int64_t id);

    // ---- the mailbox's own rows -------------------------------------------------------------
    int64_t OwnerAccountId() const { return m_ownerAccountId; }
    // A new account with its root folder, the system folders and the default address book.
    GWRESULT CreateAccount(const QString& userId, bool owner, bool proxyGranted, int64_t* accountId);
    GWRESULT CreateFolder(int64_t accountId, int64_t parentId, const QString& name, bool system,
                          int64_t* folderId);
    // A new address book with the standard field definitions.
    GWRESULT CreateAddressBook(int64_t accountId, const QString& name, int64_t* addressBookId);

    bool CheckPassword(const QString& password);
    GWRESULT SetPassword(const QString& password);

private:
    CGWStore() = default;
    GWRESULT CreateSchema();
    GWRESULT FinishItem();

    sqlite3* m_db = nullptr;
    QString m_mailboxFolder;
    int64_t m_ownerAccountId = 0;
    std::map<std::string, struct sqlite3_stmt*> m_statements;
    CSqliteTransaction m_itemTransaction;
    ItemKind m_itemKind = ItemKind::None;
    int64_t m_itemId = 0;
    int64_t m_itemAddressBook = 0;
    mutable bool m_itemFailed = false;
};
