/*
 * Implements documents over a shared LNNoteImpl that caches one note's items and attachments while
 * the note is open. Open loads the note from the store once, and the getters read only that cache;
 * they fail with LNERR_NOTE_NOT_OPEN before Open. Writers change the cache and queue new
 * attachments, and only Save passes the changes to a writable store. Close discards the cache
 * together with any unsaved change. Item names match without regard to case, for both lookup and
 * replacement.
 */
#include "LNDocument.h"

#include "LNImpl.h"

namespace {

LNNoteImpl& Impl(const std::shared_ptr<LNNoteImpl>& impl) {
    // A default handle has no impl and reports the note as not found.
    if (!impl)
        LNFail(LNERR_NOTE_NOT_FOUND);
    return *impl;
}

LNNoteImpl& OpenImpl(const std::shared_ptr<LNNoteImpl>& impl) {
    LNNoteImpl& note = Impl(impl);
    if (!note.open)
        LNFail(LNERR_NOTE_NOT_OPEN);
    return note;
}

const NotesStore::ItemRow* FindItem(const LNNoteImpl& note, const QByteArray& name) {
    for (const NotesStore::ItemRow& item : note.items)
        if (item.name.compare(name, Qt::CaseInsensitive) == 0)
            return &item;
    return nullptr;
}

const NotesStore::ItemRow& RequireItem(const std::shared_ptr<LNNoteImpl>& impl, const LNString& name,
                                       LNITEMTYPE type) {
    const NotesStore::ItemRow* item = FindItem(OpenImpl(impl), name.GetBytes());
    if (!item)
        LNFail(LNERR_ITEM_NOT_FOUND);
    // LNITEMTYPE_NONE accepts any type, and the generic GetItem relies on that.
    if (type != LNITEMTYPE_NONE && item->type != type)
        LNFail(LNERR_WRONG_ITEM_TYPE);
    return *item;
}

LNDatetime ParseTime(const QByteArray& text) {
    LNDatetime value;
    // A stored timestamp that does not parse counts as database damage, not as a null date.
    if (!LNDatetime::FromStorageText(text, &value))
        LNFail(LNERR_DATABASE_DAMAGED);
    return value;
}

void Load(LNNoteImpl& note) {
    // attachmentsRead is cleared before the load and set only after it, so if LoadNote fails the
    // attachment cache is not taken as read.
    note.attachmentsRead = false;
    const NotesStore::NoteRow row = note.db->Store().LoadNote(note.id, &note.items, &note.attachments);
    note.attachmentsRead = true;
    note.created = row.created;
    note.modified = row.modified;
    note.size = row.size;
}

NotesStore& WritableStore(LNNoteImpl& note) {
    NotesStore& store = note.db->Store();
    // A read-only database fails every write before any argument check is made.
    if (!store.IsWritable())
        LNFail(LNERR_DATABASE_READ_ONLY);
    return store;
}

void PutItem(LNNoteImpl& note, NotesStore::ItemRow row) {
    for (NotesStore::ItemRow& item : note.items) {
        if (item.name.compare(row.name, Qt::CaseInsensitive) == 0) {
            // Replacing an item in place keeps its position; an item with a new name goes to the
            // end.
            item = std::move(row);
            return;
        }
    }
    note.items.push_back(std::move(row));
}

} // namespace

LNNOTEID LNNote::GetNoteID() const {
    return m_impl ? m_impl->id : 0;
}

LNSTATUS LNNote::Open(LNINT /*options*/) {
    return LNGuard([&] {
        LNNoteImpl& note = Impl(m_impl);
        // A second Open does not reload the note, so changes that are not yet saved survive it.
        if (note.open)
            return;
        Load(note);
        note.open = true;
    });
}

LNSTATUS LNNote::Close() {
    return LNGuard([&] {
        LNNoteImpl& note = Impl(m_impl);
        // The impl and note ID stay, so a later Open loads the note from the store again.
        note.open = false;
        note.items.clear();
        note.attachments.clear();
        note.attachmentsRead = false;
        note.newAttachments.clear();
    });
}

LNBOOL LNNote::IsOpen() const {
    return m_impl && m_impl->open;
}

LNSTATUS LNNote::RefreshObjectFromNoteHandle() {
    // The object holds the note as it was read when it was opened, and every copy of it shares that
    // one note: there is nothing apart from it to bring it up to date with.
    return LNGuard([&] { OpenImpl(m_impl); });
}

LNBOOL LNNote::HasItem(const LNString& name) const {
    LNBOOL result = FALSE;
    // On failure, for example when the note is not open, the result stays FALSE.
    LNGuard([&] { result = FindItem(OpenImpl(m_impl), name.GetBytes()) ? TRUE : FALSE; });
    return result;
}

LNITEMTYPE LNNote::GetItemType(const LNString& name) const {
    LNITEMTYPE result = LNITEMTYPE_NONE;
    LNGuard([&] {
        // A missing item, or a note that is not open, leaves the type as LNITEMTYPE_NONE.
        if (const NotesStore::ItemRow* item = FindItem(OpenImpl(m_impl), name.GetBytes()))
            result = item->type;
    });
    return result;
}

LNSTATUS LNNote::GetItem(const LNString& name, LNItem* item) const {
    return LNGuard([&] {
        if (!item)
            LNFail(LNERR_INVALID_ARGUMENT);
        const NotesStore::ItemRow& row = RequireItem(m_impl, name, LNITEMTYPE_NONE);
        // The generic item gets the raw stored value, with nothing decoded.
        LNItem value(row.type, row.value);
        value.m_name = LNString(row.name);
        value.m_flags = row.flags;
        *item = value;
    });
}

LNSTATUS LNNote::GetItem(const LNString& name, LNText* text) const {
    return LNGuard([&] {
        if (!text)
            LNFail(LNERR_INVALID_ARGUMENT);
        const NotesStore::ItemRow& row = RequireItem(m_impl, name, LNITEMTYPE_TEXT);
        LNText value;
        value.m_name = LNString(row.name);
        value.m_flags = row.flags;
        value.m_value = row.value;
        // Decoding happens here, so a malformed stored value fails with LNERR_DATABASE_DAMAGED and
        // leaves the caller's object unchanged.
        if (!value.Decode())
            LNFail(LNERR_DATABASE_DAMAGED);
        *text = value;
    });
}

LNSTATUS LNNote::GetItem(const LNString& name, LNNumbers* numbers) const {
    return LNGuard([&] {
        if (!numbers)
            LNFail(LNERR_INVALID_ARGUMENT);
        const NotesStore::ItemRow& row = RequireItem(m_impl, name, LNITEMTYPE_NUMBERS);
        LNNumbers value;
        value.m_name = LNString(row.name);
        value.m_flags = row.flags;
        value.m_value = row.value;
        if (!value.Decode())
            LNFail(LNERR_DATABASE_DAMAGED);
        *numbers = value;
    });
}

LNSTATUS LNNote::GetItem(const LNString& name, LNDatetimes* datetimes) const {
    return LNGuard([&] {
        if (!datetimes)
            LNFail(LNERR_INVALID_ARGUMENT);
        const NotesStore::ItemRow& row = RequireItem(m_impl, name, LNITEMTYPE_DATETIMES);
        LNDatetimes value;
        value.m_name = LNString(row.name);
        value.m_flags = row.flags;
        value.m_value = row.value;
        if (!value.Decode())
            LNFail(LNERR_DATABASE_DAMAGED);
        *datetimes = value;
    });
}

LNSTATUS LNNote::GetItem(const LNString& name, LNRichText* richText) const {
    return LNGuard([&] {
        if (!richText)
            LNFail(LNERR_INVALID_ARGUMENT);
        const NotesStore::ItemRow& row = RequireItem(m_impl, name, LNITEMTYPE_RICHTEXT);
        LNRichText value;
        value.m_name = LNString(row.name);
        value.m_flags = row.flags;
        value.m_value = row.value;
        value.m_structure = row.rich;
        // Rich text is not decoded here, unlike text, numbers and datetimes; it keeps its raw
        // value and structure and is marked undecoded.
        value.m_decoded = false;
        *richText = value;
    });
}

LNSIZE LNNote::GetSize() const {
    LNSIZE size = 0;
    LNGuard([&] { size = OpenImpl(m_impl).size; });
    return size;
}

LNSTATUS LNNote::GetAttachments(LNAttachmentArray* attachments) const {
    return LNGuard([&] {
        if (!attachments)
            LNFail(LNERR_INVALID_ARGUMENT);
        LNNoteImpl& note = OpenImpl(m_impl);
        // Attachments are read again from the store whenever the cache is not marked read, as
        // after Save or a failed load.
        if (!note.attachmentsRead) {
            note.attachments = note.db->Store().Attachments(note.id);
            note.attachmentsRead = true;
        }
        LNAttachmentArray result;
        for (const NotesStore::AttachmentRow& row : note.attachments) {
            LNAttachment attachment;
            // Each attachment holds the database impl, so Detach does not need the note to stay
            // open.
            attachment.m_db = note.db;
            attachment.m_id = row.id;
            attachment.m_name = LNString(row.name);
            attachment.m_size = row.size;
            result.m_attachments.push_back(attachment);
        }
        *attachments = result;
    });
}

LNDatetime LNNote::GetCreated() const {
    LNDatetime result;
    LNGuard([&] { result = ParseTime(OpenImpl(m_impl).created); });
    return result;
}

LNDatetime LNNote::GetLastModified() const {
    LNDatetime result;
    LNGuard([&] { result = ParseTime(OpenImpl(m_impl).modified); });
    return result;
}

LNSTATUS LNNote::GetCategories(LNText* categories) const {
    return LNGuard([&] {
        if (!categories)
            LNFail(LNERR_INVALID_ARGUMENT);
        *categories = LNText();
        if (FindItem(OpenImpl(m_impl), "Categories")) {
            // The public GetItem guards itself and returns a status, so a failure is raised again
            // here to reach the caller.
            const LNSTATUS status = GetItem("Categories", categories);
            if (status != LNNOERROR)
                LNFail(status);
        }
    });
}

LNSTATUS LNNote::CreateItem(const LNString& name, const LNItem& value, LNINT flags) {
    return LNGuard([&] {
        LNNoteImpl& note = OpenImpl(m_impl);
        WritableStore(note);
        if (name.IsNull() || value.GetType() == LNITEMTYPE_NONE)
            LNFail(LNERR_INVALID_ARGUMENT);
        if (value.GetType() == LNITEMTYPE_RICHTEXT)
            LNFail(LNERR_WRONG_ITEM_TYPE); // rich text goes through its own overload
        // The flags come from the caller, and the rich-structure column stays empty for items that
        // are not rich text.
        PutItem(note, {name.GetBytes(), value.GetType(), flags, value.m_value, QByteArray()});
    });
}

LNSTATUS LNNote::CreateItem(const LNString& name, const LNRichText& value) {
    return LNGuard([&] {
        LNNoteImpl& note = OpenImpl(m_impl);
        WritableStore(note);
        if (name.IsNull())
            LNFail(LNERR_INVALID_ARGUMENT);
        // Rich text is stored with no flags, and its structure is encoded beside its value.
        PutItem(note, {name.GetBytes(), LNITEMTYPE_RICHTEXT, LNITEMFLAGS_NONE, value.m_value,
                       value.EncodeStructure()});
    });
}

LNSTATUS LNNote::CreateAttachment(const LNString& name, const QByteArray& data) {
    return LNGuard([&] {
        LNNoteImpl& note = OpenImpl(m_impl);
        WritableStore(note);
        if (name.IsNull())
            LNFail(LNERR_INVALID_ARGUMENT);
        // Attachments are queued until Save, so GetAttachments does not list them before then.
        note.newAttachments.push_back({name.GetBytes(), data});
    });
}

LNSTATUS LNNote::SetCreated(const LNDatetime& created) {
    return LNGuard([&] {
        LNNoteImpl& note = OpenImpl(m_impl);
        WritableStore(note);
        // A time alone is refused, while a date with or without a time is accepted.
        if (!created.HasDate())
            LNFail(LNERR_INVALID_DATETIME);
        note.created = created.ToStorageText();
    });
}

LNSTATUS LNNote::SetLastModified(const LNDatetime& modified) {
    return LNGuard([&] {
        LNNoteImpl& note = OpenImpl(m_impl);
        WritableStore(note);
        if (!modified.HasDate())
            LNFail(LNERR_INVALID_DATETIME);
        note.modified = modified.ToStorageText();
    });
}

LNSTATUS LNNote::Save() {
    return LNGuard([&] {
        LNNoteImpl& note = OpenImpl(m_impl);
        NotesStore& store = WritableStore(note);
        // SaveNote gets the full item list and the attachment queue, and the size it returns
        // becomes what GetSize reports.
        note.size = store.SaveNote(note.id, note.created, note.modified, note.items, note.newAttachments);
        note.newAttachments.clear();
        // The attachment cache is marked unread, so the next GetAttachments fetches the list as
        // saved.
        note.attachmentsRead = false;
    });
}

LNSTATUS LNMailMessage::GetDateSent(LNDatetime* dateSent) const {
    return LNGuard([&] {
        if (!dateSent)
            LNFail(LNERR_INVALID_ARGUMENT);
        LNDatetimes posted;
        LNSTATUS status = LNNOERROR;
        // GetItem guards itself and returns a status, and the catch also takes any LNSTATUS thrown
        // past it, so both paths reach the same LNFail.
        try {
            status = GetItem("PostedDate", &posted);
        } catch (LNSTATUS thrown) {
            status = thrown;
        }
        if (status != LNNOERROR)
            LNFail(status);
        // An empty PostedDate list fails as not found; otherwise the first value is the date sent.
        if (posted.GetCount() == 0)
            LNFail(LNERR_ITEM_NOT_FOUND);
        *dateSent = posted[0];
    });
}
