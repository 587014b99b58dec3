// CLotusNotesReader: the body of a document as plain text and, for the RTF body formats or on
// request, as RTF exported through our Notes library into the work file.
#include "ExchangeFileWriter.h"
#include "ItemValueReaders.h"
#include "LotusNotesReader.h"
#include "OsPaths.h"

#include <QFile>

#include <vector>

namespace {
const QString BODY_ITEM = QStringLiteral("Body");
const LNString TEXT_LIST_SEPARATOR = ";";
// Bytes kept free behind a raw value, so that its text always ends in a zero character.
constexpr LNSIZE RAW_VALUE_SLACK = 8;

// A raw value read as 16-bit little-endian characters up to the first zero character.
QString RawValueText(const LNItem& item) {
    const LNSIZE size = item.GetValueSize();
    std::vector<unsigned char> buffer(size_t(size + RAW_VALUE_SLACK), 0);
    item.Read(0, size, buffer.data());
    QString text;
    for (size_t i = 0; i + 1 < buffer.size(); i += 2) {
        const char16_t c = char16_t(buffer[i] | (buffer[i + 1] << 8));
        if (c == 0)
            break;
        text += QChar(c);
    }
    return text;
}

bool RefreshDocument(LNDocument& document) {
    try {
        return document.RefreshObjectFromNoteHandle() == LNNOERROR;
    } catch (...) {
        return false;
    }
}

// The values of a text item joined into one text.
QString TextItemValue(const LNDocument& document, const LNString& name) {
    LNText values;
    document.GetItem(name, &values);
    LNString text;
    values.GetText(&text, TEXT_LIST_SEPARATOR);
    return FromLNString(text);
}

QString RawItemValue(const LNDocument& document, const LNString& name) {
    LNItem item;
    document.GetItem(name, &item);
    return RawValueText(item);
}

// Exports the range as RTF into `workFile`: through the RTF filter first when `throughFilter`,
// else (or when the filter fails) without it. A filter that failed leaves its reason in
// *filterFailure.
LNSTATUS ExportRtfFile(const LNRichText& richText, const LNRTCursor& start, const LNRTCursor& end,
                       const QString& workFile, bool throughFilter, QString* filterFailure) {
    const LNString file = ToLNString(workFile);
    const LNString format = LN_EXPORT_FORMAT_RTF;
    if (!throughFilter)
        return richText.Export(file, start, end, format);
    try {
        const LNSTATUS status = richText.Export(file, LN_EXPORT_FILTER_RTF, start, end, format);
        if (status == LNNOERROR)
            return status;
        *filterFailure = NotesErrorMessage(status);
    } catch (...) {
        *filterFailure = CurrentFailureText();
    }
    // Whatever the filter left of its file must not pass for the plain export's.
    QFile::remove(workFile);
    return richText.Export(file, start, end, format);
}
} // namespace

bool CLotusNotesReader::GetDocumentBody(LNDocument document, bool* isRtf, QString* rtfText,
                                        QString* plainText, bool exportOnly) {
    SetErrorText(QString());
    const QString workFile = BodyWorkFile(exportOnly);
    if (!workFile.isEmpty())
        QFile::remove(workFile);
    *isRtf = false;
    if (!RefreshDocument(document))
        return false;

    LNRichText richText;
    const bool haveRichText = ReadBodyItem(document, &richText, plainText, exportOnly);
    if (!workFile.isEmpty())
        QFile::remove(workFile);
    if (!haveRichText)
        return true;

    // A plain text read that fails part way passes on what it read: a migration that sends it names
    // the body as cut short (a preview shows what there is).
    UnreadValues unread;
    *plainText = GetRichTextItemText(BODY_ITEM, document, &unread);
    // What the item has to go with when its rich text cannot be had: its text, or what a text read
    // that failed part way gave (named below).
    const bool hasText = !plainText->isEmpty() || !unread.isEmpty();
    LNRTCursor start, end;
    if (GetBodyExportRange(richText, exportOnly, hasText, &start, &end)) {
        if (!workFile.isEmpty())
            ExportBodyRtf(richText, start, end, workFile, exportOnly, hasText, isRtf, rtfText);
    } else if (!hasText && !RtfWanted(exportOnly)) {
        CheckRichTextWithoutText(richText, exportOnly);
    }
    if (!exportOnly && !*isRtf)
        for (UnreadValue body : std::as_const(unread)) {
            body.what = QStringLiteral("its body");
            m_item.missingParts << body.Text();
        }
    return true;
}

QString CLotusNotesReader::BodyWorkFile(bool exportOnly) {
    // Without the exchange folder there is no place for the work file: a bare name would be the
    // current folder's file. A preview (export only) works in the reader's own preview folder, never
    // in the exchange folder of a run that may be going on.
    const QString workFolder = exportOnly ? GetPreviewFolder() : ExchangeFolder();
    return workFolder.isEmpty() ? QString() : workFolder + RTF_WORK_FILE;
}

// A body that cannot be read makes the item go without it (or as plain text): a migration names
// such an item in its account; a preview has nothing to tell.
void CLotusNotesReader::NoteBodyMissing(const QString& why, bool exportOnly) {
    if (!exportOnly)
        m_item.missingParts << QStringLiteral("its body could not be read: ") + why;
}

// The item still goes, with its plain text; the user who chose rich text is told. Without a text
// to go with, the body is lost: the item is named as migrated without it.
void CLotusNotesReader::NoteBodyAsPlainText(const QString& why, bool hasText, bool exportOnly) {
    if (!hasText)
        NoteBodyMissing(why, exportOnly);
    else if (!exportOnly)
        m_item.remarks
            << QStringLiteral("its rich text could not be exported (%1); it went as plain text").arg(why);
}

bool CLotusNotesReader::RtfWanted(bool exportOnly) const {
    return m_bodyFormat == BODY_FORMAT_RTF || m_bodyFormat == BODY_FORMAT_RTF_BEST || exportOnly;
}

// A rich text without text that is not exported (a plain-text run) may still hold what its text
// does not show; one whose structure cannot be read is a body lost, not an empty one.
void CLotusNotesReader::CheckRichTextWithoutText(const LNRichText& richText, bool exportOnly) {
    try {
        richText.GetParagraphs();
    } catch (LNSTATUS status) {
        NoteBodyMissing(NotesErrorMessage(status), exportOnly);
    } catch (...) {
        NoteBodyMissing(QStringLiteral("an unknown failure"), exportOnly);
    }
}

LNITEMTYPE CLotusNotesReader::GetBodyItemType(const LNDocument& document, bool exportOnly) {
    const LNString bodyName = ToLNString(BODY_ITEM);
    try {
        return document.GetItemType(bodyName);
    } catch (LNSTATUS status) {
        // A document without a body has none to lose; any other failure loses it, and so does one
        // where even that cannot be told.
        bool hasBody = true;
        try {
            hasBody = document.HasItem(bodyName);
        } catch (...) {
        }
        if (hasBody)
            NoteBodyMissing(NotesErrorMessage(status), exportOnly);
    } catch (...) {
        NoteBodyMissing(QStringLiteral("an unknown failure"), exportOnly);
    }
    return LNITEMTYPE_NONE;
}

bool CLotusNotesReader::ReadBodyItem(const LNDocument& document, LNRichText* richText, QString* plainText,
                                     bool exportOnly) {
    const LNString bodyName = ToLNString(BODY_ITEM);
    try {
        switch (GetBodyItemType(document, exportOnly)) {
        case LNITEMTYPE_RICHTEXT: {
            const LNSTATUS status = document.GetItem(bodyName, richText);
            if (status == LNNOERROR)
                return true;
            NoteBodyMissing(NotesErrorMessage(status), exportOnly);
            return false;
        }
        case LNITEMTYPE_TEXT:
            *plainText = TextItemValue(document, bodyName);
            break;
        case LNITEMTYPE_RAW:
            *plainText = RawItemValue(document, bodyName);
            break;
        default:
            break;
        }
    } catch (LNSTATUS status) {
        NoteBodyMissing(NotesErrorMessage(status), exportOnly);
    }
    return false;
}

bool CLotusNotesReader::GetBodyExportRange(const LNRichText& richText, bool exportOnly, bool hasText,
                                           LNRTCursor* start, LNRTCursor* end) {
    if (!RtfWanted(exportOnly))
        return false;
    // Without its range the rich text cannot be exported: the item goes with its plain text, and the
    // user who chose rich text is told.
    try {
        richText.GetCursor(start);
        richText.GetEndCursor(end);
    } catch (LNSTATUS status) {
        NoteBodyAsPlainText(NotesErrorMessage(status), hasText, exportOnly);
        return false;
    } catch (...) {
        NoteBodyAsPlainText(QStringLiteral("an unknown failure"), hasText, exportOnly);
        return false;
    }
    return true;
}

void CLotusNotesReader::ExportBodyRtf(const LNRichText& richText, const LNRTCursor& start,
                                      const LNRTCursor& end, const QString& workFile, bool exportOnly,
                                      bool hasText, bool* isRtf, QString* rtfText) {
    try {
        QString filterFailure;
        const LNSTATUS status = ExportRtfFile(richText, start, end, workFile,
                                              m_bodyFormat == BODY_FORMAT_RTF_BEST, &filterFailure);
        if (status != LNNOERROR) {
            NoteBodyAsPlainText(NotesErrorMessage(status), hasText, exportOnly);
        } else if (exportOnly) {
            rtfText->clear();
            *isRtf = true;
        } else {
            ReadExportedRtf(workFile, hasText, isRtf, rtfText);
            // The user chose the filter's RTF: one that went without it is said, with the reason.
            if (*isRtf && !filterFailure.isEmpty())
                m_item.remarks << QStringLiteral("its rich text went without the export filter, which "
                                                 "failed (%1)")
                                      .arg(filterFailure);
        }
    } catch (LNSTATUS status) {
        NoteBodyAsPlainText(NotesErrorMessage(status), hasText, exportOnly);
    } catch (...) {
        NoteBodyAsPlainText(QStringLiteral("an unknown failure"), hasText, exportOnly);
    }
}

void CLotusNotesReader::ReadExportedRtf(const QString& workFile, bool hasText, bool* isRtf,
                                        QString* rtfText) {
    const QString content = ReadTextFileWithProgress(workFile);
    // A read that the cancel flag cut short is no whole body; the flag stays raised for the caller
    // to see, and the body goes as the plain text, which is whole.
    if (!content.isEmpty() && !m_bCancel) {
        *rtfText = content;
        *isRtf = true;
    } else if (!m_bCancel) {
        NoteBodyAsPlainText(QStringLiteral("the exported file %1 could not be read").arg(workFile), hasText,
                            false);
    }
}

QString CLotusNotesReader::ReadTextFileWithProgress(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly))
        return QString();
    // Read as text: lines end at LF, a CR before it belongs to the line end.
    const QByteArray content = file.readAll();
    file.close();
    QList<QByteArray> lines = content.split('\n');
    if (!content.isEmpty() && content.endsWith('\n'))
        lines.removeLast();
    if (content.isEmpty())
        lines.clear();

    const qsizetype count = lines.size();
    QString result;
    result.reserve(content.size());
    int shown = -1;
    for (qsizetype k = 1; k <= count; ++k) {
        if (m_pItemProgress && m_pItemProgress->HasWindow()) {
            const int position = int(100 * k / (count + 10));
            // The bar only moves in whole steps; the same position again would change nothing.
            if (position != shown) {
                m_pItemProgress->SetPos(position);
                shown = position;
            }
        }
        if (m_bCancel)
            break;
        QByteArray line = lines[k - 1];
        if (line.endsWith('\r'))
            line.chop(1);
        result += QString::fromLatin1(line);
    }
    return result;
}
