#pragma once
// The exchange files: what the main program writes into the private per-user exchange folder
// (GetPrivateTempFolder) for the engine to read while it handles an item record. Body files are
// UTF-16LE without a byte-order mark; the attachment list is 8-bit text in the system code page
// (UTF-8 here), lines ended by CR LF.
#include <QString>

// Body files of calendar entries, tasks, journal entries and contacts.
inline const QString BODY_TEXT_FILE_TXT = QStringLiteral("BodyText.txt");
inline const QString BODY_TEXT_FILE_RTF = QStringLiteral("BodyText.rtf");
// Body files of mail.
inline const QString BODY_TEXT_FILE_NAME_TXT = QStringLiteral("BODY_TEXT_FILE_NAME_TXT");
inline const QString BODY_TEXT_FILE_NAME_RTF = QStringLiteral("BODY_TEXT_FILE_NAME_RTF");
// The attachment list; the engine consumes (reads, then deletes) it and the files it names.
inline const QString ATTACHMENT_LIST_FILE = QStringLiteral("AttachmentDetails.txt");

// Tags of the attachment list's lines: each detached file gives "<FP>" + its full path, "<DN>" + the
// name it is attached under, and "<FT>" with nothing after it.
inline const QString ATTACHMENT_TAG_PATH = QStringLiteral("<FP>");
inline const QString ATTACHMENT_TAG_NAME = QStringLiteral("<DN>");
inline const QString ATTACHMENT_TAG_TYPE = QStringLiteral("<FT>");

// Chunk size in which a body file is read.
constexpr int BODY_FILE_CHUNK_BYTES = 65536;
