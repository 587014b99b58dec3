// CLotusNotesReader: the attachments of a document, detached into the exchange folder and named in
// the attachment list that the engine reads while it handles the item's record.
#include "ExchangeFileWriter.h"
#include "ExchangeFiles.h"
#include "ItemValueReaders.h"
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
    const QString folder = ExchangeFolder();
    if (folder.isEmpty())
        return;
    const QString listPath = folder + ATTACHMENT_LIST_FILE;
    // Every item writes its own list: a list of an earlier item that the engine did not consume
    // must never be taken for this item's, whatever happens below.
    QFile::remove(listPath);

    LNAttachmentArray attachments;
    LNINT count = 0;
    try {
        document.GetAttachments(&attachments);
        count = attachments.GetCount();
    } catch (LNSTATUS status) {
        m_item.missingParts << QStringLiteral("its attachments could not be read: ") +
                                   NotesErrorMessage(status);
        return;
    } catch (...) {
        m_item.missingParts << QStringLiteral("its attachments could not be read");
        return;
    }
    // Nothing to list, nothing to write: the engine takes a missing list for an empty one, and the
    // list of an earlier item is gone already. Most items have no attachment, and a file made and
    // consumed for each of them cost as much as a good part of the item's own work.
    if (count == 0)
        return;
    QFile list(listPath);
    if (!list.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        m_item.missingParts << QStringLiteral(
                                   "its %1 attachments could not be listed for the engine in %2: %3")
                                   .arg(count)
                                   .arg(listPath, list.errorString());
        return;
    }
    CAttachmentFileNames fileNames(folder);
    for (LNINT i = 0; i < count && !m_bCancel; ++i) {
        QString fullPath;
        QString name;
        QString failure;
        try {
            const LNAttachment attachment = attachments[i];
            name = QString::fromLocal8Bit(attachment.GetAttachmentName().GetPlatformTextPtr());
            // The name comes from the document: only a cleaned name that no other file has becomes
            // the file's name, so nothing is written outside the folder and nothing is overwritten.
            fullPath = folder + fileNames.Take(name);
            const LNSTATUS status = attachment.Detach(ToLNString(fullPath));
            if (status != LNNOERROR) {
                failure = NotesErrorMessage(status);
            } else {
                const QByteArray lines = ListLine(ATTACHMENT_TAG_PATH, fullPath) +
                                         ListLine(ATTACHMENT_TAG_NAME, AttachmentDisplayName(name)) +
                                         ListLine(ATTACHMENT_TAG_TYPE, QString());
                if (list.write(lines) == lines.size() && list.flush())
                    ++m_item.attachmentsListed;
                else
                    failure = QStringLiteral("it could not be listed for the engine: ") + list.errorString();
            }
        } catch (...) {
            failure = CurrentFailureText();
        }
        if (failure.isEmpty())
            continue;
        // The path was new to the folder, so whatever a failed detach left there is its own.
        if (!fullPath.isEmpty())
            QFile::remove(fullPath);
        m_item.missingParts << QStringLiteral("its attachment \"%1\" could not be detached: %2")
                                   .arg(name.isEmpty() ? QStringLiteral("%1").arg(i + 1) : name, failure);
    }
    list.close();
}
