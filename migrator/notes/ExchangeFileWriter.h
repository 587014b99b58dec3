#pragma once
// Writing the exchange files on the Notes side: body files (UTF-16LE, no byte-order mark, no NUL),
// the file names that detached attachments get in the exchange folder, and the choice between the
// plain-text and the RTF body file. The names of the files themselves are in ExchangeFiles.h.
#include <QSet>
#include <QString>

// The work file of the RTF export. It lies in the exchange folder but is no exchange file: the body
// extraction writes it and reads it back within one call.
inline const QString RTF_WORK_FILE = QStringLiteral("ExtrateData.rtf");

// The name a detached attachment gets when nothing of its own name is left after cleaning.
inline const QString ATTACHMENT_FALLBACK_FILE_NAME = QStringLiteral("attachment");

// A body file that was created but could not be written whole (a full disk, an I/O error).
struct BodyFileWriteError {
    QString path;
    QString reason;
};

// Creates the file (replacing one that is there) and writes the text's UTF-16 code units,
// little-endian. False when the file cannot be created, with the system's reason in `createError`.
// When writing fails the file is removed, so no body cut short is left behind, and BodyFileWriteError
// is thrown: the item must not go without the body it has.
bool WriteUnicodeFile(const QString& path, const QString& text, QString* createError = nullptr);

// An attachment's name made into a file name: only the part after its last "/" or "\", without the
// characters a file name may not hold (control characters and \ / : * ? " < > |); "." and ".." and
// a name with nothing left give ATTACHMENT_FALLBACK_FILE_NAME.
QString AttachmentFileName(const QString& attachmentName);

// An attachment's name as the list names it: CR, LF and TAB made blanks, so that it stays one line.
QString AttachmentDisplayName(const QString& attachmentName);

// File names for the attachments of one item, each new in the exchange folder: a name that the item
// used already, that a file in the folder has, or that is one of the exchange or work files gets a
// number (" (2)", " (3)", ...) before its extension. A name longer than a file name may be (255
// bytes) is shortened before its extension, which it keeps. The list still names the attachment by
// its own name.
class CAttachmentFileNames {
public:
    explicit CAttachmentFileNames(const QString& folder) : m_folder(folder) {}
    QString Take(const QString& attachmentName);

private:
    bool IsFree(const QString& fileName) const;

    QString m_folder;
    QSet<QString> m_taken;
};

// Which body file an item gets, and which of its two texts goes into it.
struct BodyFileChoice {
    QString fileName;
    bool rtf = false; // the RTF text goes into RtfBodyPath; otherwise the plain text into TextBodyPath
};

// Calendar entries, tasks, journal entries and contacts: the RTF text when it has strictly more
// characters than the plain text ("BodyText.rtf"), otherwise the plain text ("BodyText.txt").
BodyFileChoice ChooseBodyFileByLength(const QString& rtfText, const QString& plainText);
// Mail: the RTF text when the body was exported as RTF (is-RTF 1), otherwise the plain text.
BodyFileChoice ChooseMailBodyFile(int isRtf);
