#pragma once
// A read-only view of a mailbox store, for tests and tools that check what a migration wrote:
// the folder tree, the messages of a folder with every property, their subject, body and formats,
// attachments with their bytes, recipients in order, and the address books with their entries and
// fields in the order they were added. It never writes.
#include "GWFormattedText.h"
#include "GWVariant.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

struct sqlite3;

struct GWViewFolder {
    int64_t id = 0;
    QString name;
    bool system = false;
    std::vector<GWViewFolder> children;

    QStringList ChildNames() const;
};

struct GWViewProperty {
    QString name;
    CGWVariant value;
};

struct GWViewAttachment {
    QString displayName;
    QString sourcePath;
    QByteArray content;
};

struct GWViewRecipient {
    QString address;
    int64_t type = 0;
    QString displayName; // null when it was never set
};

struct GWViewMessage {
    int64_t id = 0;
    QString className;
    QString subject; // null when it was never set
    GWTextFormat subjectFormat = GW_TEXT_NONE;
    QString body; // null when it was never set
    GWTextFormat bodyFormat = GW_TEXT_NONE;
    std::vector<GWViewProperty> properties; // in the order they were first set
    std::vector<GWViewAttachment> attachments;
    std::vector<GWViewRecipient> recipients;

    // The property's value, or an empty variant when it was never set.
    CGWVariant Property(const QString& name) const;
    bool HasProperty(const QString& name) const;
};

struct GWViewField {
    QString name;
    int32_t type = 0;
    CGWVariant value;
};

struct GWViewEntry {
    QString displayName;
    QString emailAddress;
    QString kind;
    int64_t type = 0;
    std::vector<GWViewField> fields;

    // The text of the first field of that name, or an empty text.
    QString FieldValue(const QString& name) const;
};

struct GWViewAddressBook {
    QString name;
    std::vector<GWViewEntry> entries;
    QStringList fieldDefinitions; // names, in the order they were defined
};

class CGWStoreView {
public:
    CGWStoreView() = default;
    ~CGWStoreView();
    CGWStoreView(const CGWStoreView&) = delete;
    CGWStoreView& operator=(const CGWStoreView&) = delete;

    // Opens the store of a mailbox folder for reading; false and ErrorText() when there is none.
    bool Open(const QString& mailboxFolder);
    void Close();
    QString ErrorText() const { return m_error; }

    // The user IDs of the accounts, the owner first.
    QStringList Accounts();
    // The folder tree of an account (the owner when `userId` is empty), from its root.
    GWViewFolder FolderTree(const QString& userId = QString());
    // The messages of the folder at `path` below the root (names joined by "\", for example
    // "Mailbox\Old"; an empty path is the root), in the order they were created. Empty when the
    // folder does not exist.
    std::vector<GWViewMessage> Messages(const QString& path, const QString& userId = QString());
    // Every message of the account, whatever its folder.
    int64_t MessageCount(const QString& userId = QString());
    std::vector<GWViewAddressBook> AddressBooks(const QString& userId = QString());

private:
    int64_t AccountId(const QString& userId);
    int64_t FolderId(const QString& path, const QString& userId);
    void FillChildren(GWViewFolder* folder);

    sqlite3* m_db = nullptr;
    QString m_error;
};
