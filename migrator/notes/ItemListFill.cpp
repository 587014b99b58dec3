// CLotusNotesReader::FillItemList: one row of the item list per document of the open current folder.
#include "ContactText.h"
#include "ItemValueReaders.h"
#include "LotusNotesReader.h"

void CLotusNotesReader::FillItemList(IItemListWnd* list) {
    if (m_bCancel)
        return;
    SetErrorText(QString());
    const unsigned count = unsigned(qMax(0, m_currentFolder.GetEntryCount()));
    for (unsigned i = 0; i < count && !m_bCancel; ++i) {
        // n + 4 keeps the bar below 100 during the walk; the caller sets 100 when it hides the dialog.
        const unsigned position = (i + 1) * 100 / (count + 4);
        if (m_pWaitDialog && m_pWaitDialog->HasWindow())
            m_pWaitDialog->SetProgressPos(int(position));

        LNDocument document;
        LNNOTEID noteId = 0;
        try {
            const LNVFEntry entry = m_currentFolder[LNINT(i)];
            if (entry.GetDocument(&document) != LNNOERROR)
                continue;
            noteId = entry.GetNoteID();
            if (document.Open() != LNNOERROR)
                continue;
        } catch (...) {
            continue; // a document that cannot be fetched or opened gets no row
        }

        // Everything the row shows is read before the row is appended, so that a failure anywhere
        // passes over the whole entry and never leaves half a row; the document is closed in any case.
        try {
            QString subject = GetTextItemText("Subject", document);
            QString from = NameToCommonName(GetTextItemText("From", document));
            const QString attachments = GetAttachmentList(document, nullptr, nullptr);
            QString date;
            try {
                LNDatetime sent;
                LNMailMessage(document).GetDateSent(&sent);
                LNString text;
                sent.GetText(&text);
                date = QString::fromLocal8Bit(text.GetBuf());
            } catch (...) {
                date.clear();
            }
            const QString size = QString::number(ShownSize(document.GetSize()));

            int image = ITEM_KIND_MAIL_ROW;
            switch (ClassifyDocument(document)) {
            case ITEM_KIND_CALENDAR:
                image = ITEM_KIND_CALENDAR;
                date = GetDatetimesItemText("STARTDATETIME", document);
                break;
            case ITEM_KIND_CONTACT: {
                image = ITEM_KIND_CONTACT;
                const ContactRecord contact = ReadContact(document);
                from = contact.FormatPart1();
                subject = contact.FormatPart2();
                date = contact.FormatPart3();
                break;
            }
            case ITEM_KIND_TASK:
                image = ITEM_KIND_TASK;
                date = GetDatetimesItemText("STARTDATETIME", document);
                break;
            case ITEM_KIND_JOURNAL: {
                image = ITEM_KIND_JOURNAL;
                const QString created = GetDatetimesItemText("TimeCreated", document);
                date = created.isEmpty() ? GetDatetimesItemText("DiaryDate", document) : created;
                break;
            }
            case ITEM_KIND_MAIL:
                break;
            }
            list->AddItemRow(from, image);
            list->SetLastRowText(1, subject);
            list->SetLastRowText(2, date);
            list->SetLastRowText(3, size);
            list->SetLastRowData(noteId);
            if (!attachments.isEmpty())
                list->SetLastRowText(4, attachments);
        } catch (...) {
        }
        try {
            document.Close();
        } catch (...) {
        }
    }
}
