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
} // namespace

bool CLotusNotesReader::GetDocumentBody(LNDocument document, bool* isRtf, QString* rtfText,
                                        QString* plainText, bool exportOnly) {
    SetErrorText(QString());
    // Without the exchange folder there is no place for the work file: a bare name would be the
    // current folder's file. A preview (export only) works in the reader's own preview folder, never
    // in the exchange folder of a run that may be going on.
    const QString workFolder = exportOnly ? GetPreviewFolder() : m_strTempFolder;
    const QString workFile = workFolder.isEmpty() ? QString() : workFolder + RTF_WORK_FILE;
    if (!workFile.isEmpty())
        QFile::remove(workFile);
    *isRtf = false;
    // A body that cannot be read makes the item go without it (or as plain text): a migration names
    // such an item in its account; a preview has nothing to tell.
    auto bodyMissing = [&](const QString& why) {
        if (!exportOnly)
            m_item.missingParts << QStringLiteral("its body could not be read: ") + why;
    };
    try {
        if (document.RefreshObjectFromNoteHandle() != LNNOERROR)
            return false;
    } catch (...) {
        return false;
    }

    const LNString bodyName = ToLNString(BODY_ITEM);
    LNRichText richText;
    bool haveRichText = false;
    LNITEMTYPE type = LNITEMTYPE_NONE;
    try {
        type = document.GetItemType(bodyName);
    } catch (LNSTATUS status) {
        // A document without a body has none to lose; any other failure loses it.
        bool hasBody = false;
        try {
            hasBody = document.HasItem(bodyName);
        } catch (...) {
        }
        if (hasBody)
            bodyMissing(NotesErrorMessage(status));
        type = LNITEMTYPE_NONE;
    } catch (...) {
        type = LNITEMTYPE_NONE;
    }
    if (type == LNITEMTYPE_RICHTEXT) {
        try {
            haveRichText = document.GetItem(bodyName, &richText) == LNNOERROR;
        } catch (LNSTATUS status) {
            bodyMissing(NotesErrorMessage(status));
        }
    } else if (type == LNITEMTYPE_TEXT) {
        try {
            LNText values;
            document.GetItem(bodyName, &values);
            LNString text;
            values.GetText(&text, TEXT_LIST_SEPARATOR);
            *plainText = FromLNString(text);
        } catch (LNSTATUS status) {
            bodyMissing(NotesErrorMessage(status));
        }
    } else if (type == LNITEMTYPE_RAW) {
        try {
            LNItem item;
            document.GetItem(bodyName, &item);
            *plainText = RawValueText(item);
        } catch (LNSTATUS status) {
            bodyMissing(NotesErrorMessage(status));
        }
    }

    if (!workFile.isEmpty())
        QFile::remove(workFile);
    if (!haveRichText)
        return true;

    *plainText = GetRichTextItemText(BODY_ITEM, document);

    LNRTCursor start, end;
    try {
        richText.GetCursor(&start);
    } catch (...) {
        return true;
    }
    const bool rtfWanted =
        m_bodyFormat == BODY_FORMAT_RTF || m_bodyFormat == BODY_FORMAT_RTF_BEST || exportOnly;
    if (!rtfWanted)
        return true;
    try {
        richText.GetEndCursor(&end);
    } catch (...) {
        return true;
    }

    if (workFile.isEmpty())
        return true;
    // The item still goes, with its plain text; the user who chose rich text is told.
    auto plainOnly = [&](const QString& why) {
        if (!exportOnly)
            m_item.remarks
                << QStringLiteral("its rich text could not be exported (%1); it went as plain text").arg(why);
    };
    try {
        const LNString file = ToLNString(workFile);
        const LNString format = LN_EXPORT_FORMAT_RTF;
        LNSTATUS status = LNNOERROR;
        if (m_bodyFormat == BODY_FORMAT_RTF_BEST) {
            try {
                status = richText.Export(file, LN_EXPORT_FILTER_RTF, start, end, format);
            } catch (...) {
                // Whatever the filter left of its file must not pass for the plain export's.
                QFile::remove(workFile);
                status = richText.Export(file, start, end, format);
            }
        } else {
            status = richText.Export(file, start, end, format);
        }
        if (status != LNNOERROR)
            plainOnly(NotesErrorMessage(status));
        if (status == LNNOERROR) {
            if (exportOnly) {
                rtfText->clear();
                *isRtf = true;
            } else {
                const QString content = ReadTextFileWithProgress(workFile);
                // A read that the cancel flag cut short is no whole body; the flag stays raised for
                // the caller to see, and the body goes as the plain text, which is whole.
                if (!content.isEmpty() && !m_bCancel) {
                    *rtfText = content;
                    *isRtf = true;
                } else if (!m_bCancel) {
                    plainOnly(QStringLiteral("the exported file %1 could not be read").arg(workFile));
                }
            }
        }
    } catch (LNSTATUS status) {
        plainOnly(NotesErrorMessage(status));
    } catch (...) {
        plainOnly(QStringLiteral("an unknown failure"));
    }
    return true;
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
