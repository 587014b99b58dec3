#pragma once
// LNNote and LNDocument: one note (document) of a database, found by its note ID. Copies are handles
// on the same note: opening or closing one opens or closes them all. A document must be open for
// its items, attachments and times to be read; item names are compared without regard to case.
//
// Writing (sample data and tests): LNDatabase::CreateDocument gives an open, empty document;
// CreateItem, CreateAttachment and the time setters change it in memory and Save stores it.
#include "LNAttachment.h"
#include "LNDatetime.h"
#include "LNItem.h"
#include "LNRichText.h"

#include <memory>

struct LNNoteImpl;

class LNNote {
public:
    LNNote() = default;

    LNBOOL IsNull() const { return !m_impl; }
    LNNOTEID GetNoteID() const;

    // Reads the note from its database. Fails with LNERR_NOTE_NOT_FOUND or LNERR_NOTE_DELETED.
    // `options` is reserved (0). Opening an open note does nothing.
    LNSTATUS Open(LNINT options = 0);
    LNSTATUS Close();
    LNBOOL IsOpen() const;
    // Brings the object up to date with its note (it must be open). The object and the note are one
    // here: it holds the note as it was read when it was opened, so nothing is read again.
    LNSTATUS RefreshObjectFromNoteHandle();

    LNBOOL HasItem(const LNString& name) const;
    // The type of the named item; LNITEMTYPE_NONE when the note has no such item.
    LNITEMTYPE GetItemType(const LNString& name) const;
    // The named item, untyped or as its typed value. LNERR_ITEM_NOT_FOUND when missing,
    // LNERR_WRONG_ITEM_TYPE when the item is of another type, LNERR_DATABASE_DAMAGED when its value
    // cannot be decoded. A text value also serves names.
    LNSTATUS GetItem(const LNString& name, LNItem* item) const;
    LNSTATUS GetItem(const LNString& name, LNText* text) const;
    LNSTATUS GetItem(const LNString& name, LNNumbers* numbers) const;
    LNSTATUS GetItem(const LNString& name, LNDatetimes* datetimes) const;
    LNSTATUS GetItem(const LNString& name, LNRichText* richText) const;

    // The note's size in bytes: its item names and values and its attachments.
    LNSIZE GetSize() const;
    LNSTATUS GetAttachments(LNAttachmentArray* attachments) const;
    LNDatetime GetCreated() const;
    LNDatetime GetLastModified() const;
    // The item "Categories" (an empty text when there is none).
    LNSTATUS GetCategories(LNText* categories) const;

    // Writing. CreateItem replaces an item of the same name. The LNItem form stores any typed
    // value (LNText, LNNumbers, LNDatetimes) or a raw LNItem with its type and bytes.
    LNSTATUS CreateItem(const LNString& name, const LNItem& value, LNINT flags = LNITEMFLAGS_NONE);
    LNSTATUS CreateItem(const LNString& name, const LNRichText& value);
    LNSTATUS CreateAttachment(const LNString& name, const QByteArray& data);
    LNSTATUS SetCreated(const LNDatetime& created);
    LNSTATUS SetLastModified(const LNDatetime& modified);
    LNSTATUS Save();

protected:
    friend class LNDatabase;
    friend class LNVFEntry;
    friend class LNViewFolder;
    std::shared_ptr<LNNoteImpl> m_impl;
};

class LNDocument : public LNNote {
public:
    LNDocument() = default;
};

// A document seen as a mail message.
class LNMailMessage : public LNDocument {
public:
    LNMailMessage() = default;
    LNMailMessage(const LNDocument& document) : LNDocument(document) {}

    // The date the message was sent: the first value of its item "PostedDate". A message without
    // one fails with LNERR_ITEM_NOT_FOUND.
    LNSTATUS GetDateSent(LNDatetime* dateSent) const;
};
