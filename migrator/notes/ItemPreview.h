#pragma once
// The preview of one item, as the folder selection step shows it: the kind of item it shows, the
// question the wizard asks before a very large body is read, and the RTF document that lists the
// fields of a calendar entry, a task or a journal entry. CLotusNotesReader::GetItemPreview
// (LotusNotesReaderPreview.cpp) puts them together.
#include "ItemRecords.h"

#include <QString>

// The kind of item a preview shows; the preview pane picks its header picture by it.
enum PreviewKind : int {
    PREVIEW_KIND_NONE = -1, // no item shown: the pane's own state, never given by a preview
    PREVIEW_KIND_MAIL = 0,
    PREVIEW_KIND_CALENDAR = 1,
    PREVIEW_KIND_TASK = 2,
    PREVIEW_KIND_CONTACT = 3,
    PREVIEW_KIND_JOURNAL = 4,
};

// The question before a large rich-text body is read for a preview (the wizard's
// CDlgLargeItemPrompt). Asked on the user-interface thread, where previews run.
class IDlgLargeItemPrompt {
public:
    virtual ~IDlgLargeItemPrompt() = default;
    // Shows the question modally; true when the user ended it with OK.
    virtual bool DoModal() = 0;
    // Whether "Don't show this message again." was ticked when the question closed.
    virtual bool GetDontShowAgain() const = 0;
};

// A rich-text "Body" larger than this (in bytes, as the library reports its value size) is read for
// a preview only with the user's consent.
constexpr qint64 LARGE_PREVIEW_BODY_BYTES = 0xF000;
// A raw (type 0x15) body larger than this is not read for a preview at all.
constexpr qint64 RAW_PREVIEW_BODY_LIMIT_BYTES = 0x1000000;

// The RTF preview document: header (HEADING and colour 1 replaced per record class), one row per
// field, tail. Every line ends with CR LF.
inline const QString PREVIEW_RTF_HEADER = QStringLiteral(
    R"({\rtf1\ansi\ansicpg1252\deff0{\fonttbl{\f0\fswiss\fprq2\fcharset0 Arial;}{\f1\fswiss\fcharset0 Arial;}})"
    "\r\n"
    R"({\colortbl ;\red0\green0\blue255;\red0\green0\blue0;})"
    "\r\n"
    R"({\*\generator Msftedit 5.41.15.1507;}\viewkind4\uc1\pard\cf1\lang1033\b\f0\fs22 HEADING\par)"
    "\r\n"
    R"(\par)"
    "\r\n");
inline const QString PREVIEW_RTF_HEADING = QStringLiteral("HEADING");
inline const QString PREVIEW_RTF_DEFAULT_COLOUR = QStringLiteral(R"(\red0\green0\blue255)");
inline const QString PREVIEW_RTF_ROW =
    QStringLiteral(R"(\cf1\fs18{\pntext\f2\'B7\tab}CAPTION \cf2\b0 CELL TEXT\b\fs18\par)"
                   "\r\n");
inline const QString PREVIEW_RTF_CAPTION = QStringLiteral("CAPTION");
inline const QString PREVIEW_RTF_CELL_TEXT = QStringLiteral("CELL TEXT");
inline const QString PREVIEW_RTF_TAIL = QStringLiteral(R"(\par)"
                                                       "\r\n"
                                                       R"(\cf0\b0\f1\fs20\par)"
                                                       "\r\n"
                                                       "}");
inline const QString PREVIEW_RTF_LINE_END = QStringLiteral("\r\n");
// What a row shows for an empty value.
inline const QString PREVIEW_EMPTY_VALUE = QStringLiteral("..");

inline const QString PREVIEW_HEADING_CALENDAR = QStringLiteral("Calender Details ");
inline const QString PREVIEW_HEADING_TASK = QStringLiteral("To Do Item Details ");
inline const QString PREVIEW_HEADING_JOURNAL = QStringLiteral("Journal Details ");
inline const QString PREVIEW_COLOUR_CALENDAR = QStringLiteral(R"(\red145\green225\blue84)");
inline const QString PREVIEW_COLOUR_TASK = QStringLiteral(R"(\red174\green110\blue44)");
inline const QString PREVIEW_COLOUR_JOURNAL = QStringLiteral(R"(\red247\green179\blue71)");

// The rows of each preview, in order: caption and field.
template <class Record> struct PreviewRowField {
    const char* caption;
    QString Record::*member;
};

inline const PreviewRowField<CalendarRecord> CALENDAR_PREVIEW_ROWS[] = {
    {"Subject  :", &CalendarRecord::Subject},        {"From  :", &CalendarRecord::From},
    {"Send To  :", &CalendarRecord::SendTo},         {"Location  :", &CalendarRecord::Location},
    {"Start Date  :", &CalendarRecord::Start},       {"End Date  :", &CalendarRecord::End},
    {"Attachment  :", &CalendarRecord::Attachments},
};
inline const PreviewRowField<TaskRecord> TASK_PREVIEW_ROWS[] = {
    {"Subject  :", &TaskRecord::Subject}, {"From  :", &TaskRecord::From},
    {"Send To  :", &TaskRecord::SendTo},  {"Start Date  :", &TaskRecord::Start},
    {"Due Date  :", &TaskRecord::Due},    {"Attachment  :", &TaskRecord::Attachments},
};
inline const PreviewRowField<JournalRecord> JOURNAL_PREVIEW_ROWS[] = {
    {"Subject :", &JournalRecord::Subject},          {"From :", &JournalRecord::From},
    {"Date Created :", &JournalRecord::TimeCreated}, {"Diary Date :", &JournalRecord::DiaryDate},
    {"Attachment :", &JournalRecord::Attachments},   {"Categories :", &JournalRecord::Categories},
};

// One row: the caption and the value (".." when empty), both escaped as RTF text, so that a value
// shows as written and never adds markup of its own.
QString FormatPreviewRow(const QString& caption, const QString& value);

// The RTF preview documents of the three record classes: header, CR LF, the rows in field order,
// tail.
QString FormatPreviewRtf(const CalendarRecord& record);
QString FormatPreviewRtf(const TaskRecord& record);
QString FormatPreviewRtf(const JournalRecord& record);
