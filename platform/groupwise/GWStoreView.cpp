/*
 * Reads a mailbox store through its own read-only SQLite handle and turns its rows into plain view
 * structs. Every public query first turns a user ID into an account row with AccountId, where an
 * empty ID means the owner. Folder queries then start from that account's root folder: FolderId
 * walks a path, and FillChildren recurses down the tree. Each query orders by id, so lists come
 * out in the order their rows were inserted. Where rows have child rows, the outer statement is
 * read to the end inside its own block before the per-row queries run.
 */
#include "GWStoreView.h"

#include "GWStatement.h"
#include "GWStore.h"

#include <QFile>

#include <sqlite3.h>

namespace {
CGWStatement Query(sqlite3* db, const char* sql) {
    return CSqliteStatement::Prepare(db, sql);
}
} // namespace

// Linear search that returns the first property of that name.
CGWVariant GWViewMessage::Property(const QString& name) const {
    for (const GWViewProperty& property : properties)
        if (property.name == name)
            return property.value;
    return CGWVariant();
}

bool GWViewMessage::HasProperty(const QString& name) const {
    for (const GWViewProperty& property : properties)
        if (property.name == name)
            return true;
    return false;
}

CGWStoreView::~CGWStoreView() {
    Close();
}

// Any handle from an earlier Open is released first, so a view can be reopened on another folder.
bool CGWStoreView::Open(const QString& mailboxFolder) {
    Close();
    const QString path = CGWStore::StorePathOf(mailboxFolder);
    // A missing store gets its own message naming the folder rather than SQLite's error.
    if (!QFile::exists(path)) {
        m_error = QStringLiteral("There is no mailbox store in %1.").arg(mailboxFolder);
        return false;
    }
    // SQLite usually hands back a handle even when the open fails, so the failure path takes its
    // message from it and then closes it.
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK) {
        m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
        Close();
        return false;
    }
    // Waits up to 5000 ms for a lock held by a writer before a read fails as busy.
    sqlite3_busy_timeout(m_db, 5000);
    return true;
}

void CGWStoreView::Close() {
    if (m_db)
        sqlite3_close_v2(m_db);
    m_db = nullptr;
}

QStringList CGWStoreView::Accounts() {
    QStringList users;
    // owner DESC puts the owner row (owner = 1) first; the remaining accounts follow by id.
    CGWStatement query = Query(m_db, "SELECT user_id FROM accounts ORDER BY owner DESC, id");
    while (query.Next())
        users << query.Text(0);
    return users;
}

int64_t CGWStoreView::AccountId(const QString& userId) {
    // An empty user ID selects the owner; any other ID is matched ignoring case.
    CGWStatement query = userId.isEmpty()
                             ? Query(m_db, "SELECT id FROM accounts WHERE owner = 1")
                             : Query(m_db, "SELECT id FROM accounts WHERE user_id = ? COLLATE NOCASE");
    if (!userId.isEmpty())
        query.Bind(1, userId);
    // 0 when no account matches.
    return query.Next() ? query.Int(0) : 0;
}

// Depth-first: all direct children are appended before any recursion, so the references taken in
// the second loop stay valid. Each recursive call only grows that child's own vector.
void CGWStoreView::FillChildren(GWViewFolder* folder) {
    {
        CGWStatement query =
            Query(m_db, "SELECT id, name, system FROM folders WHERE parent_id = ? ORDER BY id");
        query.Bind(1, folder->id);
        while (query.Next()) {
            GWViewFolder child;
            child.id = query.Int(0);
            child.name = query.Text(1);
            child.system = query.Int(2) != 0;
            folder->children.push_back(child);
        }
    }
    for (GWViewFolder& child : folder->children)
        FillChildren(&child);
}

// A default root (id 0, no name) is returned when the account has no root row.
GWViewFolder CGWStoreView::FolderTree(const QString& userId) {
    GWViewFolder root;
    CGWStatement query = Query(
        m_db, "SELECT f.id, f.name FROM accounts a JOIN folders f ON f.id = a.root_folder_id WHERE a.id = ?");
    query.Bind(1, AccountId(userId));
    if (!query.Next())
        return root;
    root.id = query.Int(0);
    root.name = query.Text(1);
    // The root is always marked system, whatever its row says.
    root.system = true;
    FillChildren(&root);
    return root;
}

// Resolves one path segment per query, starting from the account's root. For "Mailbox\Old" it
// finds the root, then its child named Mailbox, then that folder's child named Old. It returns 0
// as soon as a step finds no row.
int64_t CGWStoreView::FolderId(const QString& path, const QString& userId) {
    CGWStatement rootQuery = Query(m_db, "SELECT root_folder_id FROM accounts WHERE id = ?");
    rootQuery.Bind(1, AccountId(userId));
    if (!rootQuery.Next())
        return 0;
    int64_t folder = rootQuery.Int(0);
    if (path.isEmpty())
        return folder;
    // A doubled or trailing backslash yields an empty segment, which only matches a folder whose
    // name is empty.
    for (const QString& name : path.split('\\')) {
        CGWStatement query = Query(m_db, "SELECT id FROM folders WHERE parent_id = ? AND name = ?");
        query.Bind(1, folder).Bind(2, name);
        if (!query.Next())
            return 0;
        folder = query.Int(0);
    }
    return folder;
}

std::vector<GWViewMessage> CGWStoreView::Messages(const QString& path, const QString& userId) {
    std::vector<GWViewMessage> messages;
    // 0 means the account or some step of the path was not found.
    const int64_t folder = FolderId(path, userId);
    if (folder == 0)
        return messages;
    {
        CGWStatement query = Query(m_db, "SELECT id, class_name, subject, subject_format, body, body_format "
                                         "FROM messages WHERE folder_id = ? ORDER BY id");
        query.Bind(1, folder);
        while (query.Next()) {
            GWViewMessage message;
            message.id = query.Int(0);
            message.className = query.Text(1);
            message.subject = query.Text(2);
            message.subjectFormat = GWTextFormat(query.Int(3));
            message.body = query.Text(4);
            message.bodyFormat = GWTextFormat(query.Int(5));
            messages.push_back(message);
        }
    }
    for (GWViewMessage& message : messages) {
        CGWStatement properties =
            Query(m_db, "SELECT name, kind, value FROM message_properties WHERE message_id = ? ORDER BY id");
        properties.Bind(1, message.id);
        while (properties.Next())
            message.properties.push_back({properties.Text(0), properties.Variant(1, 2)});
        CGWStatement attachments = Query(
            m_db,
            "SELECT display_name, source_path, content FROM attachments WHERE message_id = ? ORDER BY id");
        attachments.Bind(1, message.id);
        while (attachments.Next())
            message.attachments.push_back({attachments.Text(0), attachments.Text(1), attachments.Blob(2)});
        CGWStatement recipients = Query(
            m_db, "SELECT address, type, display_name FROM recipients WHERE message_id = ? ORDER BY id");
        recipients.Bind(1, message.id);
        while (recipients.Next())
            message.recipients.push_back({recipients.Text(0), recipients.Int(1), recipients.Text(2)});
    }
    return messages;
}

int64_t CGWStoreView::MessageCount(const QString& userId) {
    CGWStatement query = Query(
        m_db, "SELECT COUNT(*) FROM messages m JOIN folders f ON f.id = m.folder_id WHERE f.account_id = ?");
    query.Bind(1, AccountId(userId));
    return query.Next() ? query.Int(0) : 0;
}

std::vector<GWViewAddressBook> CGWStoreView::AddressBooks(const QString& userId) {
    std::vector<GWViewAddressBook> books;
    // Book ids are kept in a parallel vector, because GWViewAddressBook has no id field; ids[i]
    // always belongs to books[i].
    std::vector<int64_t> ids;
    {
        CGWStatement query =
            Query(m_db, "SELECT id, name FROM address_books WHERE account_id = ? ORDER BY id");
        query.Bind(1, AccountId(userId));
        while (query.Next()) {
            ids.push_back(query.Int(0));
            GWViewAddressBook book;
            book.name = query.Text(1);
            books.push_back(book);
        }
    }
    for (size_t i = 0; i < books.size(); ++i) {
        CGWStatement definitions =
            Query(m_db, "SELECT name FROM field_definitions WHERE address_book_id = ? ORDER BY id");
        definitions.Bind(1, ids[i]);
        while (definitions.Next())
            books[i].fieldDefinitions << definitions.Text(0);
        std::vector<int64_t> entryIds;
        {
            CGWStatement entries =
                Query(m_db, "SELECT id, display_name, email_address, entry_kind, entry_type "
                            "FROM entries WHERE address_book_id = ? ORDER BY id");
            entries.Bind(1, ids[i]);
            while (entries.Next()) {
                // entryIds[e] and entries[e] are pushed together, so index e matches the entry
                // across the two vectors.
                entryIds.push_back(entries.Int(0));
                books[i].entries.push_back(
                    {entries.Text(1), entries.Text(2), entries.Text(3), entries.Int(4), {}});
            }
        }
        for (size_t e = 0; e < entryIds.size(); ++e) {
            CGWStatement fields = Query(
                m_db, "SELECT name, type, kind, value FROM entry_fields WHERE entry_id = ? ORDER BY id");
            fields.Bind(1, entryIds[e]);
            while (fields.Next())
                books[i].entries[e].fields.push_back(
                    {fields.Text(0), int32_t(fields.Int(1)), fields.Variant(2, 3)});
        }
    }
    return books;
}

QStringList GWViewFolder::ChildNames() const {
    QStringList names;
    for (const GWViewFolder& child : children)
        names << child.name;
    return names;
}

// First field of that name, as text; a null QString when there is none.
QString GWViewEntry::FieldValue(const QString& name) const {
    for (const GWViewField& field : fields)
        if (field.name == name)
            return field.value.ToString();
    return QString();
}
