// CLotusNotesReader: the attachments of a document, detached into the exchange folder and named in
// the attachment list that the engine reads while it handles the item's record.
#include "ExchangeFileWriter.h"
#include "ExchangeFiles.h"
#include "LotusNotesReader.h"
#include "OsPaths.h"

#include <QFile>

namespace {
const QByteArray LIST_LINE_END = QByteArrayLiteral("\r\n");

// The list is 8-bit text in the system code page, which is UTF-8 here (the engine reads it so).
QByteArray ListLine(const QString& tag, const QString& value) {
    return (tag + value).toUtf8() + LIST_LINE_END;
}
} // namespace

void CLotusNotesReader::WriteAttachmentDetails(LNDocument document) {
    const QString folder = m_strTempFolder.isEmpty() ? GetPrivateTempFolder() : m_strTempFolder;
    if (folder.isEmpty())
        return;
    const QString listPath = folder + ATTACHMENT_LIST_FILE;
    // Every item writes its own list: a list of an earlier item that the engine did not consume
    // must never be taken for this item's, whatever happens below.
    QFile::remove(listPath);

    LNAttachmentArray attachments;
    try {
        document.GetAttachments(&attachments);
    } catch (...) {
        return;
    }
    LNINT count = 0;
    try {
        count = attachments.GetCount();
    } catch (...) {
        count = 0;
    }

    QFile list(listPath);
    if (!list.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    CAttachmentFileNames fileNames(folder);
    for (LNINT i = 0; i < count && !m_bCancel; ++i) {
        QString fullPath;
        try {
            const LNAttachment attachment = attachments[i];
            const QString name = QString::fromLocal8Bit(attachment.GetAttachmentName().GetPlatformTextPtr());
            // The name comes from the document: only a cleaned name that no other file has becomes
            // the file's name, so nothing is written outside the folder and nothing is overwritten.
            fullPath = folder + fileNames.Take(name);
            if (attachment.Detach(ToLNString(fullPath)) != LNNOERROR) {
                QFile::remove(fullPath);
                continue;
            }
            list.write(ListLine(ATTACHMENT_TAG_PATH, fullPath) +
                       ListLine(ATTACHMENT_TAG_NAME, AttachmentDisplayName(name)) +
                       ListLine(ATTACHMENT_TAG_TYPE, QString()));
        } catch (...) {
            // The path was new to the folder, so whatever a failed detach left there is its own.
            if (!fullPath.isEmpty())
                QFile::remove(fullPath);
        }
    }
    list.close();
}
