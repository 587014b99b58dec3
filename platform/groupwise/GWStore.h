#pragma once
// The store of one mailbox: an SQLite file inside the mailbox folder (MAILBOX_STORE_FILE_NAME),
// beside the seven template files and not one of them. Every object of our GroupWise API that a
// session hands out holds the store and the row it stands for; every setter writes through at
// once (one statement, committed on its own), so nothing is lost when the engine ends without a
// further call. Schema and rules: README.md of this folder.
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

    QString MailboxFolder() const { return m_mailboxFolder; }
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
    int64_t LastInsertId() const;
    // GW_E_STORE with the store's own message about `what`.
    GWRESULT StoreError(const QString& what) const;

    // ---- the mailbox's own rows -------------------------------------------------------------
    int64_t OwnerAccountId() const { return m_ownerAccountId; }
    // A new account with its root folder, the system folders and the default address book.
    GWRESULT CreateAccount(const QString& userId, bool owner, bool proxyGranted, int64_t* accountId);
    GWRESULT CreateFolder(int64_t accountId, int64_t parentId, const QString& name, bool system,
                          int64_t* folderId);
    // A new address book with the standard field definitions.
    GWRESULT CreateAddressBook(int64_t accountId, const QString& name, int64_t* addressBookId);

    bool HasPassword();
    bool CheckPassword(const QString& password);
    GWRESULT SetPassword(const QString& password);

private:
    CGWStore() = default;
    GWRESULT CreateSchema();

    sqlite3* m_db = nullptr;
    QString m_mailboxFolder;
    int64_t m_ownerAccountId = 0;
    std::map<std::string, struct sqlite3_stmt*> m_statements;
};
