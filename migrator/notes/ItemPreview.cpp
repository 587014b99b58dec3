/*
 * Builds the RTF preview documents of calendar entries, tasks and journal entries. Each public
 * overload hands its record, heading, colour and row table to one template. The template fills in
 * the header and then appends one escaped row per field through FormatPreviewRow.
 */
#include "ItemPreview.h"

#include "RtfEscape.h"

namespace {

// N is deduced from the row table, so a row added to a table appears in the preview without any
// other change.
template <class Record, size_t N>
QString FormatPreviewDocument(const Record& record, const QString& heading, const QString& colour,
                              const PreviewRowField<Record> (&rows)[N]) {
    QString text = PREVIEW_RTF_HEADER;
    text.replace(PREVIEW_RTF_DEFAULT_COLOUR, colour);
    text.replace(PREVIEW_RTF_HEADING, heading);
    text += PREVIEW_RTF_LINE_END;
    for (const PreviewRowField<Record>& row : rows)
        text += FormatPreviewRow(QString::fromLatin1(row.caption), record.*row.member);
    return text + PREVIEW_RTF_TAIL;
}

} // namespace

QString FormatPreviewRow(const QString& caption, const QString& value) {
    QString row = PREVIEW_RTF_ROW;
    row.replace(PREVIEW_RTF_CAPTION, RtfEscapeText(caption));
    // The value goes in last, so nothing it holds is taken for a placeholder.
    row.replace(PREVIEW_RTF_CELL_TEXT, value.isEmpty() ? PREVIEW_EMPTY_VALUE : RtfEscapeText(value));
    return row + PREVIEW_RTF_LINE_END;
}

QString FormatPreviewRtf(const CalendarRecord& record) {
    return FormatPreviewDocument(record, PREVIEW_HEADING_CALENDAR, PREVIEW_COLOUR_CALENDAR,
                                 CALENDAR_PREVIEW_ROWS);
}

QString FormatPreviewRtf(const TaskRecord& record) {
    return FormatPreviewDocument(record, PREVIEW_HEADING_TASK, PREVIEW_COLOUR_TASK, TASK_PREVIEW_ROWS);
}

QString FormatPreviewRtf(const JournalRecord& record) {
    return FormatPreviewDocument(record, PREVIEW_HEADING_JOURNAL, PREVIEW_COLOUR_JOURNAL,
                                 JOURNAL_PREVIEW_ROWS);
}
