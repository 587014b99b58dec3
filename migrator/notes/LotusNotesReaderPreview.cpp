// CLotusNotesReader::GetItemPreview: the preview text of one item of the open database.
//
// A preview runs on the user-interface thread, so no library error may leave it: whatever fails
// outside the reads that keep what they got gives an item without preview (empty text, the
// caller's kind and lists untouched). The kind and the attachment lists reach the caller only
// once the whole preview has been made, and the document is closed on every path.
#include "ItemPreview.h"
#include "ItemValueReaders.h"
#include "LotusNotesReader.h"
#include "OsPaths.h"

#include <QtEndian>

#include <vector>

namespace {

const LNString BODY_ITEM("Body");
const LNString TEXT_LIST_SEPARATOR(";");

// The raw value of a type-0x15 body as 16-bit little-endian characters up to the first zero. Read
// into a zeroed buffer, whole characters only (a last odd byte is left out), never past the value;
// a size beyond RAW_PREVIEW_BODY_LIMIT_BYTES is refused. Any failure gives "".
QString ReadRawBodyText(const LNDocument& document) {
    try {
        LNItem item;
        document.GetItem(BODY_ITEM, &item);
        const LNSIZE size = item.GetValueSize();
        if (size <= 0 || size > RAW_PREVIEW_BODY_LIMIT_BYTES)
            return QString();
        std::vector<uchar> buffer(size_t(size) + 2, 0);
        if (item.Read(0, size, buffer.data()) != LNNOERROR)
            return QString();
        const size_t units = size_t(size) / 2;
        QString text;
        text.reserve(qsizetype(units));
        for (size_t i = 0; i < units; ++i) {
            const char16_t unit = qFromLittleEndian<quint16>(buffer.data() + 2 * i);
            if (unit == 0)
                break;
            text.append(QChar(unit));
        }
        return text;
    } catch (...) {
        return QString();
    }
}

// One GetText from the start: a body longer than one call delivers is shown as far as it got. A
// failure keeps what was read.
void ReadRichTextOnce(const LNRichText& richText, LNString* text) {
    try {
        richText.GetText(text);
    } catch (...) {
    }
}

void CloseQuietly(LNDocument& document) {
    try {
        if (document.IsOpen())
            document.Close();
    } catch (...) {
    }
}

} // namespace

QString CLotusNotesReader::GetPreviewFolder() {
    // A folder that has gone (a cleaner of the temporary folder took it) is made anew; what is left
    // of it, if anything, is no longer ours to trust.
    if (m_strPreviewFolder.isEmpty() || !IsPrivateExchangeFolder(m_strPreviewFolder, nullptr))
        m_strPreviewFolder = CreatePreviewFolder();
    return m_strPreviewFolder;
}

QString CLotusNotesReader::GetItemPreview(LNNOTEID noteId, PreviewKind* kind, QStringList* names,
                                          QStringList* sizes) {
    SetErrorText(QString());
    if (m_bCancel)
        return QString();

    LNDocument document;
    LNString bodyText;
    QString rawBody;
    QString largeMailBody;
    QString preview;
    PreviewKind previewKind = PREVIEW_KIND_NONE;
    QStringList itemNames;
    QStringList itemSizes;
    // An item that cannot be previewed leaves the kind at none and the error text saying why.
    try {
        if (const LNSTATUS status = m_database.GetDocument(noteId, &document); status != LNNOERROR) {
            SetErrorText(NotesErrorMessage(status));
            return QString();
        }
        if (const LNSTATUS status = document.Open(); status != LNNOERROR) {
            SetErrorText(NotesErrorMessage(status));
            return QString();
        }
        ReadPreviewBody(document, &bodyText, &rawBody, &largeMailBody);
        preview = ReadPreviewValues(document, largeMailBody, &previewKind, &itemNames, &itemSizes);
        if (preview.isEmpty())
            preview = rawBody;
    } catch (...) {
        SetErrorText(CurrentFailureText());
        CloseQuietly(document);
        return QString();
    }
    CloseQuietly(document);

    if (kind)
        *kind = previewKind;
    if (names)
        names->append(itemNames);
    if (sizes)
        sizes->append(itemSizes);
    return preview + FromLNString(bodyText);
}

void CLotusNotesReader::ReadPreviewBody(LNDocument& document, LNString* bodyText, QString* rawBody,
                                        QString* largeMailBody) {
    if (!document.HasItem(BODY_ITEM))
        return;
    switch (document.GetItemType(BODY_ITEM)) {
    case LNITEMTYPE_RICHTEXT:
        ReadRichTextPreviewBody(document, bodyText, largeMailBody);
        break;
    case LNITEMTYPE_TEXT: {
        LNText values;
        document.GetItem(BODY_ITEM, &values);
        values.GetText(bodyText, TEXT_LIST_SEPARATOR);
        break;
    }
    case LNITEMTYPE_RAW:
        *rawBody = ReadRawBodyText(document);
        break;
    default:
        break;
    }
}

void CLotusNotesReader::ReadRichTextPreviewBody(LNDocument& document, LNString* bodyText,
                                                QString* largeMailBody) {
    document.RefreshObjectFromNoteHandle();
    LNRichText richText;
    if (document.GetItem(BODY_ITEM, &richText) != LNNOERROR)
        return;
    if (richText.GetValueSize() <= LARGE_PREVIEW_BODY_BYTES) {
        ReadRichTextOnce(richText, bodyText);
        return;
    }
    if (!IsLargePreviewWanted())
        return;
    if (ClassifyDocument(document) == ITEM_KIND_MAIL) {
        *largeMailBody = ExportLargeMailBody(document);
    } else {
        *bodyText = LNString();
        richText.GetText(bodyText);
    }
}

bool CLotusNotesReader::IsLargePreviewWanted() {
    if (m_bAskBeforeLargePreview && m_pLargeItemPrompt) {
        m_bPreviewLargeBodies = true;
        m_bPreviewLargeBodies = m_pLargeItemPrompt->DoModal();
        m_bAskBeforeLargePreview = !m_pLargeItemPrompt->GetDontShowAgain();
    }
    return m_bPreviewLargeBodies;
}

QString CLotusNotesReader::ExportLargeMailBody(const LNDocument& document) {
    // The RTF that the export also writes into the work file is not used here.
    QString plainText;
    try {
        bool isRtf = false;
        QString rtfText;
        GetDocumentBody(document, &isRtf, &rtfText, &plainText, true);
    } catch (...) {
        plainText.clear();
    }
    return plainText;
}

QString CLotusNotesReader::ReadPreviewValues(const LNDocument& document, const QString& largeMailBody,
                                             PreviewKind* kind, QStringList* names, QStringList* sizes) {
    switch (ClassifyDocument(document)) {
    case ITEM_KIND_MAIL:
        ReadMailMessage(document, names, sizes);
        *kind = PREVIEW_KIND_MAIL;
        return largeMailBody;
    case ITEM_KIND_CALENDAR:
        *kind = PREVIEW_KIND_CALENDAR;
        return FormatPreviewRtf(ReadCalendarEntry(document, names, sizes));
    case ITEM_KIND_TASK:
        *kind = PREVIEW_KIND_TASK;
        return FormatPreviewRtf(ReadTask(document, names, sizes));
    case ITEM_KIND_CONTACT:
        ReadContact(document, names, sizes);
        *kind = PREVIEW_KIND_CONTACT;
        return QString();
    case ITEM_KIND_JOURNAL:
        *kind = PREVIEW_KIND_JOURNAL;
        return FormatPreviewRtf(ReadJournalEntry(document, names, sizes));
    }
    return QString();
}
