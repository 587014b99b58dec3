// CLotusNotesReader::FillItemList: one row of the item list per document of the open current folder.
#include "ContactText.h"
#include "ItemValueReaders.h"
#include "LotusNotesReader.h"

namespace {

// What one row of the item list shows.
struct ItemRow {
    QString from;
    QString subject;
    QString date;
    QString size;
    QString attachments;
    int image = ITEM_KIND_MAIL_ROW;
};

// The date the mail was sent, as the library writes it; "" when it has none.
QString SentDateText(const LNDocument& document) {
    try {
        LNDatetime sent;
        LNMailMessage(document).GetDateSent(&sent);
        LNString text;
        sent.GetText(&text);
        return QString::fromLocal8Bit(text.GetBuf());
    } catch (...) {
        return QString();
    }
}

// The row as a mail shows it; the other kinds change some of its columns.
ItemRow ReadMailRow(const LNDocument& document) {
    ItemRow row;
    row.subject = GetTextItemText("Subject", document);
    row.from = NameToCommonName(GetTextItemText("From", document));
    row.attachments = GetAttachmentList(document, nullptr, nullptr);
    row.date = SentDateText(document);
    row.size = QString::number(ShownSize(document.GetSize()));
    return row;
}

void AppendRow(IItemListWnd* list, const ItemRow& row, LNNOTEID noteId) {
    list->AddItemRow(row.from, row.image);
    list->SetLastRowText(1, row.subject);
    list->SetLastRowText(2, row.date);
    list->SetLastRowText(3, row.size);
    list->SetLastRowData(noteId);
    if (!row.attachments.isEmpty())
        list->SetLastRowText(4, row.attachments);
}

} // namespace

QString ItemsNotListedText(unsigned unread, unsigned entries) {
    return unread == 1 ? QStringLiteral("1 of the folder's %1 items could not be read and is not listed.")
                             .arg(entries)
                       : QStringLiteral("%1 of the folder's %2 items could not be read and are not listed.")
                             .arg(unread)
                             .arg(entries);
}

void CLotusNotesReader::FillItemList(IItemListWnd* list) {
    if (m_bCancel)
        return;
    SetErrorText(QString());
    const unsigned count = unsigned(qMax(0, m_currentFolder.GetEntryCount()));
    // Entries that cannot be read get no row; the error text counts them, for the step to say the
    // list is not whole. The entry of a document deleted in Notes, which Notes keeps, gets no row
    // and no word: there is nothing to list and nothing is missing, as a run counts it too. It is no
    // item of the folder either.
    unsigned unread = 0;
    unsigned deleted = 0;
    for (unsigned i = 0; i < count && !m_bCancel; ++i) {
        // n + 4 keeps the bar below 100 during the walk; the caller sets 100 when it hides the dialog.
        const unsigned position = (i + 1) * 100 / (count + 4);
        if (m_pWaitDialog && m_pWaitDialog->HasWindow())
            m_pWaitDialog->SetProgressPos(int(position));

        LNDocument document;
        LNNOTEID noteId = 0;
        if (!OpenListedDocument(LNINT(i), &document, &noteId)) {
            ++(noteId != 0 && IsDeletionStub(noteId) ? deleted : unread);
            continue;
        }
        if (!AppendItemRow(list, document, noteId))
            ++unread;
        try {
            document.Close();
        } catch (...) {
        }
    }
    if (unread > 0)
        SetErrorText(ItemsNotListedText(unread, count - deleted));
}

bool CLotusNotesReader::OpenListedDocument(LNINT index, LNDocument* document, LNNOTEID* noteId) {
    try {
        const LNVFEntry entry = m_currentFolder[index];
        // Known before the document is fetched, so that a failure can be told apart by it.
        *noteId = entry.GetNoteID();
        if (entry.GetDocument(document) != LNNOERROR)
            return false;
        return document->Open() == LNNOERROR;
    } catch (...) {
        return false;
    }
}

bool CLotusNotesReader::AppendItemRow(IItemListWnd* list, const LNDocument& document, LNNOTEID noteId) {
    // Everything the row shows is read before the row is appended, so that a failure anywhere passes
    // over the whole entry and never leaves half a row.
    try {
        ItemRow row = ReadMailRow(document);
        const ItemKind kind = ClassifyDocument(document);
        switch (kind) {
        case ITEM_KIND_CALENDAR:
        case ITEM_KIND_TASK:
            row.image = kind;
            row.date = GetDatetimesItemText("STARTDATETIME", document);
            break;
        case ITEM_KIND_CONTACT: {
            row.image = ITEM_KIND_CONTACT;
            const ContactRecord contact = ReadContact(document);
            row.from = contact.FormatPart1();
            row.subject = contact.FormatPart2();
            row.date = contact.FormatPart3();
            break;
        }
        case ITEM_KIND_JOURNAL: {
            row.image = ITEM_KIND_JOURNAL;
            const QString created = GetDatetimesItemText("TimeCreated", document);
            row.date = created.isEmpty() ? GetDatetimesItemText("DiaryDate", document) : created;
            break;
        }
        case ITEM_KIND_MAIL:
            break;
        }
        AppendRow(list, row, noteId);
        return true;
    } catch (...) {
        return false;
    }
}
