/*
 * Implements view and folder handles over a shared LNViewFolderImpl. Open copies the entry note
 * IDs from the database store, operator[] reads that copy, and Close drops it. AppendDocument
 * writes to the store and, while the view is open, to the copy too. Entries keep the database
 * pointer so their documents can be made later.
 */
#include "LNViewFolder.h"

#include "LNImpl.h"

namespace {
// A default-constructed handle has no impl, so every call on it fails with LNERR_VIEW_NOT_FOUND.
LNViewFolderImpl& Impl(const std::shared_ptr<LNViewFolderImpl>& impl) {
    if (!impl)
        LNFail(LNERR_VIEW_NOT_FOUND);
    return *impl;
}
} // namespace

LNSTATUS LNVFEntry::GetDocument(LNDocument* document) const {
    return LNGuard([&] {
        if (!document)
            LNFail(LNERR_INVALID_ARGUMENT);
        if (!m_db || m_noteId == 0)
            LNFail(LNERR_NOTE_NOT_FOUND);
        m_db->Store(); // the database must still be open
        // The document shares the view's database and only names the note; nothing is read here.
        auto note = std::make_shared<LNNoteImpl>();
        note->db = m_db;
        note->id = m_noteId;
        LNDocument result;
        result.m_impl = note;
        *document = result;
    });
}

LNSTATUS LNViewFolder::Open(LNINT /*options*/) {
    return LNGuard([&] {
        LNViewFolderImpl& view = Impl(m_impl);
        view.entries = view.db->Store().Entries(view.id);
        view.open = true;
    });
}

LNSTATUS LNViewFolder::Close() {
    return LNGuard([&] {
        LNViewFolderImpl& view = Impl(m_impl);
        view.open = false;
        view.entries.clear();
        // shrink_to_fit gives back the copied entries' memory while the view is closed.
        view.entries.shrink_to_fit();
    });
}

LNBOOL LNViewFolder::IsOpen() const {
    return m_impl && m_impl->open;
}

LNBOOL LNViewFolder::IsFolder() const {
    LNBOOL result = FALSE;
    // On failure the FALSE default is returned.
    LNGuard([&] { result = Impl(m_impl).isFolder ? TRUE : FALSE; });
    return result;
}

LNString LNViewFolder::GetName() const {
    LNString result;
    LNGuard([&] { result = LNString(Impl(m_impl).name); });
    return result;
}

LNINT LNViewFolder::GetEntryCount() const {
    LNINT result = 0;
    LNGuard([&] {
        LNViewFolderImpl& view = Impl(m_impl);
        // A closed view asks the store, so the count is available without opening.
        result = view.open ? LNINT(view.entries.size()) : view.db->Store().EntryCount(view.id);
    });
    return result;
}

LNVFEntry LNViewFolder::operator[](LNINT index) const {
    LNVFEntry entry;
    LNGuard([&] {
        LNViewFolderImpl& view = Impl(m_impl);
        if (!view.open)
            LNFail(LNERR_VIEW_NOT_OPEN);
        if (index < 0 || size_t(index) >= view.entries.size())
            LNFail(LNERR_INDEX_OUT_OF_RANGE);
        entry.m_db = view.db;
        entry.m_noteId = view.entries[size_t(index)];
    });
    return entry;
}

LNSTATUS LNViewFolder::AppendDocument(const LNDocument& document) {
    return LNGuard([&] {
        LNViewFolderImpl& view = Impl(m_impl);
        // Only a document of the same database can be appended.
        if (document.IsNull() || document.m_impl->db != view.db)
            LNFail(LNERR_INVALID_ARGUMENT);
        view.db->Store().AppendEntry(view.id, document.GetNoteID());
        // Keeps the open copy in step with the store, so operator[] sees the new entry.
        if (view.open)
            view.entries.push_back(document.GetNoteID());
    });
}

LNViewFolder LNViewFolderArray::operator[](LNINT index) const {
    if (index < 0 || size_t(index) >= m_viewFolders.size()) {
        // Gives an empty view, whose calls then fail with LNERR_VIEW_NOT_FOUND.
        LNRaise(LNERR_INDEX_OUT_OF_RANGE);
        return LNViewFolder();
    }
    return m_viewFolders[size_t(index)];
}
