/*
 * Implements the database handle over a shared LNDatabaseImpl whose store is set by Open and
 * cleared by Close, so every copy of a handle sees the same store. Each call runs inside LNGuard,
 * and an LNFail from the Impl helper or from the store becomes the returned status. Views, folders
 * and documents are handed out as new impl objects that keep a shared pointer back to the database
 * impl. Names are looked up as UTF-8 text without regard to case.
 */
#include "LNDatabase.h"

#include "LNImpl.h"

#include <QFileInfo>

namespace {

LNDatabaseImpl& Impl(const std::shared_ptr<LNDatabaseImpl>& impl) {
    // A default-constructed handle has no impl, so every call that needs one fails with
    // LNERR_DATABASE_NOT_OPEN.
    if (!impl)
        LNFail(LNERR_DATABASE_NOT_OPEN);
    return *impl;
}

// Both names are decoded before the comparison, so case is folded on characters and not on bytes;
// for example, "Inbox" and "INBOX" match.
bool SameName(const QByteArray& a, const QByteArray& b) {
    return QString::fromUtf8(a).compare(QString::fromUtf8(b), Qt::CaseInsensitive) == 0;
}

} // namespace

LNSTATUS LNDatabase::Open(LNINT /*options*/) {
    return LNGuard([&] {
        LNDatabaseImpl& db = Impl(m_impl);
        // Opening a database that is already open keeps its store and does nothing else.
        if (!db.store)
            db.store = NotesStore::Open(db.file, false);
    });
}

LNSTATUS LNDatabase::Close() {
    return LNGuard([&] {
        LNDatabaseImpl& db = Impl(m_impl);
        // Only a writable store is committed before it is dropped; a read-only one is just
        // released. Close on an impl that has no store still succeeds.
        if (db.store && db.store->IsWritable())
            db.store->Commit();
        db.store.reset();
    });
}

LNBOOL LNDatabase::IsOpen() const {
    return m_impl && m_impl->store;
}

LNBOOL LNDatabase::IsWritable() const {
    return m_impl && m_impl->store && m_impl->store->IsWritable();
}

LNSTATUS LNDatabase::GetViewFolders(LNViewFolderArray* viewFolders, LNBOOL /*all*/) const {
    return LNGuard([&] {
        if (!viewFolders)
            LNFail(LNERR_INVALID_ARGUMENT);
        // The array is built locally and assigned at the end, so after a failure the caller's
        // array stays as it was.
        LNViewFolderArray result;
        for (const NotesStore::ViewFolderRow& row : Impl(m_impl).Store().ViewFolders()) {
            auto view = std::make_shared<LNViewFolderImpl>();
            view->db = m_impl;
            view->id = row.id;
            view->name = row.name;
            view->isFolder = row.isFolder;
            LNViewFolder viewFolder;
            viewFolder.m_impl = view;
            result.m_viewFolders.push_back(viewFolder);
        }
        *viewFolders = result;
    });
}

LNBOOL LNDatabase::ViewFolderExists(const LNString& name) const {
    LNBOOL result = FALSE;
    // The guard's status is dropped, so a closed or unset database simply reports FALSE.
    LNGuard([&] {
        for (const NotesStore::ViewFolderRow& row : Impl(m_impl).Store().ViewFolders())
            if (SameName(row.name, name.GetBytes()))
                result = TRUE;
    });
    return result;
}

LNSTATUS LNDatabase::GetViewFolder(const LNString& name, LNViewFolder* viewFolder) const {
    return LNGuard([&] {
        if (!viewFolder)
            LNFail(LNERR_INVALID_ARGUMENT);
        // The first name match wins, and return leaves only the lambda, which skips the not-found
        // failure below.
        for (const NotesStore::ViewFolderRow& row : Impl(m_impl).Store().ViewFolders()) {
            if (SameName(row.name, name.GetBytes())) {
                auto view = std::make_shared<LNViewFolderImpl>();
                view->db = m_impl;
                view->id = row.id;
                view->name = row.name;
                view->isFolder = row.isFolder;
                LNViewFolder result;
                result.m_impl = view;
                *viewFolder = result;
                return;
            }
        }
        LNFail(LNERR_VIEW_NOT_FOUND);
    });
}

LNSTATUS LNDatabase::GetDocument(LNNOTEID noteId, LNDocument* document) const {
    return LNGuard([&] {
        if (!document)
            LNFail(LNERR_INVALID_ARGUMENT);
        // This only checks that the note exists; its items are not loaded until the document is
        // opened.
        Impl(m_impl).Store().CheckNote(noteId);
        auto note = std::make_shared<LNNoteImpl>();
        note->db = m_impl;
        note->id = noteId;
        LNDocument result;
        result.m_impl = note;
        *document = result;
    });
}

LNSTATUS LNDatabase::GetDocumentNoteIDs(std::vector<LNNOTEID>* noteIds) const {
    return LNGuard([&] {
        if (!noteIds)
            LNFail(LNERR_INVALID_ARGUMENT);
        *noteIds = Impl(m_impl).Store().LiveNotes();
    });
}

LNString LNDatabase::GetFilename() const {
    // Only the last path component is kept, so "mail/jdoe.nsf" gives "jdoe.nsf". No open store is
    // needed.
    return m_impl ? LNString(QFileInfo(m_impl->file).fileName().toUtf8()) : LNString();
}

LNString LNDatabase::GetFilepath() const {
    return m_impl ? LNString(m_impl->filepath) : LNString();
}

LNString LNDatabase::GetTitle() const {
    LNString result;
    // On failure, for example when the database is not open, the result stays an empty LNString.
    LNGuard([&] { result = LNString(Impl(m_impl).Store().Title()); });
    return result;
}

LNSTATUS LNDatabase::SetTitle(const LNString& title) {
    return LNGuard([&] { Impl(m_impl).Store().SetTitle(title.GetBytes()); });
}

LNSTATUS LNDatabase::CreateViewFolder(const LNString& name, bool isFolder, LNViewFolder* result) {
    return LNGuard([&] {
        // The store is fetched before the name checks, so a closed database fails as not open even
        // when the name is null.
        NotesStore& store = Impl(m_impl).Store();
        if (name.IsNull())
            LNFail(LNERR_INVALID_ARGUMENT);
        // Duplicate names are refused without regard to case, matching the lookup that
        // GetViewFolder and ViewFolderExists use.
        for (const NotesStore::ViewFolderRow& row : store.ViewFolders())
            if (SameName(row.name, name.GetBytes()))
                LNFail(LNERR_VIEW_EXISTS);
        auto view = std::make_shared<LNViewFolderImpl>();
        view->db = m_impl;
        view->id = store.CreateViewFolder(name.GetBytes(), isFolder);
        view->name = name.GetBytes();
        view->isFolder = isFolder;
        // Unlike the getters, a null result pointer is allowed here: the view or folder is still
        // created.
        if (result) {
            LNViewFolder made;
            made.m_impl = view;
            *result = made;
        }
    });
}

LNSTATUS LNDatabase::CreateFolder(const LNString& name, LNViewFolder* folder) {
    return CreateViewFolder(name, true, folder);
}

LNSTATUS LNDatabase::CreateView(const LNString& name, LNViewFolder* view) {
    return CreateViewFolder(name, false, view);
}

LNSTATUS LNDatabase::CreateDocument(LNDocument* document) {
    return LNGuard([&] {
        if (!document)
            LNFail(LNERR_INVALID_ARGUMENT);
        NotesStore& store = Impl(m_impl).Store();
        // Created and modified both start from the same UTC moment, kept in the storage form
        // YYYY-MM-DDThh:mm:ss.hh.
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const QByteArray stamp = LNDatetime::FromQDateTime(now).ToStorageText();
        auto note = std::make_shared<LNNoteImpl>();
        note->db = m_impl;
        note->id = store.CreateNote(stamp, stamp);
        note->created = stamp;
        note->modified = stamp;
        // A new document starts open with no items, so items can be added right away, and Open on
        // it returns at once without loading.
        note->open = true;
        LNDocument result;
        result.m_impl = note;
        *document = result;
    });
}

LNSTATUS LNDatabase::DeleteDocument(LNNOTEID noteId) {
    return LNGuard([&] { Impl(m_impl).Store().DeleteNote(noteId); });
}

LNDatabase LNDatabaseArray::operator[](LNINT index) const {
    // The negative test must precede the cast, or a negative index would wrap to a huge size_t.
    if (index < 0 || size_t(index) >= m_databases.size()) {
        LNRaise(LNERR_INDEX_OUT_OF_RANGE);
        return LNDatabase();
    }
    return m_databases[size_t(index)];
}
