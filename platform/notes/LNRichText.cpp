/*
 * Holds a rich-text item's paragraphs and its plain text (m_value) side by side. Append and
 * StartParagraph extend both, adding each line's bytes and a CR LF between paragraphs, so cursors
 * (byte offsets into m_value) and the runs stay in step. A stored structure is decoded lazily by
 * Decoded on first use, every reader and writer calls it first, and EncodeStructure writes the
 * same layout back. GetText clamps cursors and cuts at UTF-8 boundaries, and Export hands the
 * decoded paragraphs to LNWriteRtf.
 */
#include "LNRichText.h"

#include "LNInternal.h"

#include <QDataStream>
#include <QFile>
#include <QIODevice>

namespace {

constexpr quint32 STRUCTURE_MAGIC = 0x50565254; // "PVRT"
constexpr quint16 STRUCTURE_VERSION = 1;

// Bits of the single style byte stored per run; EncodeStructure sets them and Decoded tests them.
enum : quint8 { STYLE_BOLD = 1, STYLE_ITALIC = 2, STYLE_UNDERLINE = 4, STYLE_STRIKE = 8 };

// True for a UTF-8 continuation byte (10xxxxxx), which never starts a character.
bool IsContinuationByte(char c) {
    return (uchar(c) & 0xC0) == 0x80;
}

} // namespace

void LNRichText::Decoded() const {
    // Marked decoded only once the stored form has been read: a structure that cannot be read fails
    // every call, so no later call (a second export, a save) takes it for an empty rich text.
    if (m_decoded)
        return;
    // Cleared first, so when reading fails the list stays empty, as GetParagraphs promises.
    m_paragraphs.clear();
    QDataStream in(m_structure);
    in.setVersion(QDataStream::Qt_6_0);
    in.setByteOrder(QDataStream::LittleEndian);
    quint32 magic = 0, paragraphCount = 0;
    quint16 version = 0;
    in >> magic >> version >> paragraphCount;
    // Every paragraph and run occupies bytes of its own, so a count above the structure's byte
    // length cannot be genuine and is rejected before any paragraph is read.
    bool good = in.status() == QDataStream::Ok && magic == STRUCTURE_MAGIC && version == STRUCTURE_VERSION &&
                paragraphCount <= quint32(m_structure.size());
    std::vector<LNRTParagraph> paragraphs;
    for (quint32 p = 0; good && p < paragraphCount; ++p) {
        quint32 runCount = 0;
        in >> runCount;
        good = in.status() == QDataStream::Ok && runCount <= quint32(m_structure.size());
        LNRTParagraph paragraph;
        for (quint32 r = 0; good && r < runCount; ++r) {
            QByteArray text, face;
            quint8 flags = 0;
            qint32 pointSize = 0, color = -1;
            in >> text >> flags >> face >> pointSize >> color;
            good = in.status() == QDataStream::Ok;
            LNRTRun run;
            run.text = LNString(text);
            run.style.bold = (flags & STYLE_BOLD) != 0;
            run.style.italic = (flags & STYLE_ITALIC) != 0;
            run.style.underline = (flags & STYLE_UNDERLINE) != 0;
            run.style.strikethrough = (flags & STYLE_STRIKE) != 0;
            run.style.face = LNString(face);
            run.style.pointSize = pointSize;
            run.style.color = color;
            paragraph.runs.push_back(run);
        }
        paragraphs.push_back(std::move(paragraph));
    }
    if (!good)
        LNFail(LNERR_DATABASE_DAMAGED);
    // Moved in only after every check has passed, so a failure never leaves half a list.
    m_paragraphs = std::move(paragraphs);
    m_decoded = true;
}

QByteArray LNRichText::EncodeStructure() const {
    // Decoding first means a still-encoded structure is re-encoded from its paragraphs, and a
    // damaged one fails instead of being written out as empty.
    Decoded();
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out.setByteOrder(QDataStream::LittleEndian);
    // Same field order, byte order and stream version that Decoded reads, so the result decodes to
    // the same paragraphs.
    out << STRUCTURE_MAGIC << STRUCTURE_VERSION << quint32(m_paragraphs.size());
    for (const LNRTParagraph& paragraph : m_paragraphs) {
        out << quint32(paragraph.runs.size());
        for (const LNRTRun& run : paragraph.runs) {
            quint8 flags = 0;
            if (run.style.bold)
                flags |= STYLE_BOLD;
            if (run.style.italic)
                flags |= STYLE_ITALIC;
            if (run.style.underline)
                flags |= STYLE_UNDERLINE;
            if (run.style.strikethrough)
                flags |= STYLE_STRIKE;
            out << run.text.GetBytes() << flags << run.style.face.GetBytes() << qint32(run.style.pointSize)
                << qint32(run.style.color);
        }
    }
    return bytes;
}

void LNRichText::StartParagraph() {
    try {
        Decoded();
    } catch (const LNFailure& failure) {
        LNRaise(failure.status);
        return;
    }
    // CR LF separates paragraphs in the plain text, so none goes before the first.
    if (!m_paragraphs.empty())
        m_value += "\r\n";
    m_paragraphs.emplace_back();
}

void LNRichText::Append(const LNString& text, const LNRTStyle& style) {
    try {
        Decoded();
    } catch (const LNFailure& failure) {
        LNRaise(failure.status);
        return;
    }
    QByteArray bytes = text.GetBytes();
    // Example: Append("a\r\nb") on an empty rich text drops the CR and splits into "a" and "b". It
    // starts the first paragraph with no separator and adds run "a", then starts a second
    // paragraph (adding CR LF) and adds "b", so m_value becomes "a\r\nb". An empty line starts its
    // paragraph but adds no run.
    bytes.replace('\r', QByteArray());
    const QList<QByteArray> lines = bytes.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0 || m_paragraphs.empty())
            StartParagraph();
        if (lines.at(i).isEmpty())
            continue;
        m_paragraphs.back().runs.push_back({LNString(lines.at(i)), style});
        m_value += lines.at(i);
    }
}

const std::vector<LNRTParagraph>& LNRichText::GetParagraphs() const {
    try {
        Decoded();
    } catch (const LNFailure& failure) {
        // Decoded has cleared m_paragraphs on failure, so the caller gets an empty list.
        LNRaise(failure.status);
    }
    return m_paragraphs;
}

LNSTATUS LNRichText::GetCursor(LNRTCursor* cursor) const {
    return LNGuard([&] {
        if (!cursor)
            LNFail(LNERR_INVALID_ARGUMENT);
        cursor->m_position = 0;
    });
}

LNSTATUS LNRichText::GetEndCursor(LNRTCursor* cursor) const {
    return LNGuard([&] {
        if (!cursor)
            LNFail(LNERR_INVALID_ARGUMENT);
        cursor->m_position = m_value.size();
    });
}

LNSTATUS LNRichText::GetText(LNString* text) const {
    LNRTCursor start, end, next;
    end.m_position = m_value.size();
    return GetText(start, end, text, &next);
}

LNSTATUS LNRichText::GetText(const LNRTCursor& start, LNString* text) const {
    LNRTCursor end, next;
    end.m_position = m_value.size();
    return GetText(start, end, text, &next);
}

LNSTATUS LNRichText::GetText(const LNRTCursor& start, const LNRTCursor& end, LNString* text,
                             LNRTCursor* next) const {
    LNSTATUS result = LNNOERROR;
    const LNSTATUS failure = LNGuard([&] {
        if (!text || !next)
            LNFail(LNERR_INVALID_ARGUMENT);
        const LNSIZE size = m_value.size();
        // Clamping keeps 0 <= from <= to <= size whatever the cursors hold, so an end before the
        // start gives an empty piece.
        const LNSIZE from = qBound<LNSIZE>(0, start.m_position, size);
        const LNSIZE to = qBound<LNSIZE>(from, end.m_position, size);
        const LNSIZE limit = LNGetRichTextTextLimit();
        LNSIZE cut = to;
        if (to - from > limit) {
            cut = from + limit;
            // Example: limit 2 and text "aé" (bytes a, C3, A9). cut 2 lands on A9, a continuation
            // byte, and steps back to 1, so the piece is "a", next is 1, and LNWARN_MORE_TEXT
            // follows.
            while (cut > from && IsContinuationByte(m_value.at(cut)))
                --cut;
            if (cut == from) { // the limit is smaller than the first character: deliver that one
                cut = from + 1;
                // Advance past the first character's continuation bytes so the piece holds that
                // character whole.
                while (cut < to && IsContinuationByte(m_value.at(cut)))
                    ++cut;
            }
            if (cut < to)
                result = LNWARN_MORE_TEXT;
        }
        *text = LNString(m_value.mid(from, cut - from));
        // Written after `start` was last read, so `next` may be the same object as `start`.
        next->m_position = cut;
    });
    // A thrown failure wins; otherwise the warning kept in result is returned, or LNNOERROR.
    return failure != LNNOERROR ? failure : result;
}

LNSTATUS LNRichText::Export(const LNString& filename, const LNRTCursor& start, const LNRTCursor& end,
                            const LNString& format) const {
    return DoExport(filename, false, start, end, format);
}

LNSTATUS LNRichText::Export(const LNString& filename, const LNString& filter, const LNRTCursor& start,
                            const LNRTCursor& end, const LNString& format) const {
    // An empty filter counts as none and takes the plain path; a named one must be installed.
    if (!filter.IsNull() && !LNIsExportFilterInstalled(filter.GetBytes()))
        return LNRaise(LNERR_FILTER_NOT_FOUND);
    return DoExport(filename, !filter.IsNull(), start, end, format);
}

LNSTATUS LNRichText::DoExport(const LNString& filename, bool rich, const LNRTCursor& start,
                              const LNRTCursor& end, const LNString& format) const {
    return LNGuard([&] {
        if (format.GetBytes().compare(LN_EXPORT_FORMAT_RTF, Qt::CaseInsensitive) != 0)
            LNFail(LNERR_UNKNOWN_FORMAT);
        if (filename.IsNull())
            LNFail(LNERR_INVALID_ARGUMENT);
        Decoded();
        const QByteArray rtf = LNWriteRtf(m_paragraphs, start.m_position, end.m_position, rich);
        QFile file(QString::fromUtf8(filename.GetBytes()));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            LNFail(LNERR_FILE_WRITE);
        if (file.write(rtf) != rtf.size() || !file.flush()) {
            file.close();
            // A file written only in part is removed, so no truncated RTF is left behind.
            file.remove();
            LNFail(LNERR_FILE_WRITE);
        }
    });
}
