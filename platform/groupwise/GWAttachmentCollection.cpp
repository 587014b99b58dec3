/*
 * Adds file attachments to a message. The helper reads a whole file through a raw descriptor. Add
 * checks each argument, reads the file and picks the display name. It then has the store prepare a
 * write on the message and inserts the bytes with the name and source path, handing out an
 * attachment for the new row.
 */
#include "GWAttachmentCollection.h"

#include "GWAttachment.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Reads a regular file whole. Opened without blocking and checked on the open descriptor, so a pipe
// or a device in its place is refused at once instead of being waited on.
bool ReadRegularFile(const QString& path, QByteArray* content, QString* error) {
    const QByteArray native = QFile::encodeName(path);
    // O_NONBLOCK keeps the open from waiting on a FIFO with no writer. O_CLOEXEC keeps the
    // descriptor out of child processes, and O_NOCTTY keeps a terminal from becoming the
    // controlling one.
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        *error = QStringLiteral("Cannot open %1.").arg(path);
        return false;
    }
    struct stat st {};
    // The type is checked on the descriptor already opened, not on the path, so the file that is
    // read is the one that was checked.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        *error = QStringLiteral("%1 is not a file.").arg(path);
        return false;
    }
    QByteArray bytes;
    // The size is only a hint for the buffer. The loop reads until end of file, so a file that
    // grows or shrinks meanwhile is read as it is.
    bytes.reserve(qsizetype(st.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // A read cut short by a signal is retried.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ::close(fd);
            *error = QStringLiteral("Cannot read %1.").arg(path);
            return false;
        }
        if (n == 0)
            break;
        bytes.append(buffer, qsizetype(n));
    }
    ::close(fd);
    *content = std::move(bytes);
    return true;
}
} // namespace

GWRESULT CGWAttachmentCollection::Add(const CGWVariant& path, const CGWVariant& kind,
                                      const CGWVariant& displayName,
                                      std::shared_ptr<CGWAttachment>* attachment) {
    if (GWFailed(CheckStore()))
        return GW_E_DISCONNECTED;
    GWRESULT status = GWCheckKind(path, CGWVariant::VT_BSTR, "path");
    if (GWFailed(status))
        return status;
    status = GWCheckKind(kind, CGWVariant::VT_EMPTY, "kind");
    if (GWFailed(status))
        return status;
    if (!displayName.IsEmpty() && displayName.GetKind() != CGWVariant::VT_BSTR)
        return GWFail(GW_E_INVALIDARG, QStringLiteral("The display name must be a string or empty."));
    if (!attachment)
        return GWFail(GW_E_POINTER, QStringLiteral("No place for the result."));
    const QString file = path.ToString();
    if (!QFileInfo(file).isAbsolute())
        return GWFail(GW_E_INVALIDARG, QStringLiteral("An attachment needs the full path of its file."));
    QByteArray content;
    QString error;
    // Every read failure is reported as not found, with the helper's message.
    if (!ReadRegularFile(file, &content, &error))
        return GWFail(GW_E_NOT_FOUND, error);
    QString name = displayName.ToString();
    // An empty display name takes the file's own name, so /home/u/report.pdf gives report.pdf.
    if (name.isEmpty())
        name = QFileInfo(file).fileName();
    status = m_store->PrepareWrite(m_id);
    if (GWFailed(status))
        return status;
    if (!m_store
             ->Prepare("INSERT INTO attachments (message_id, display_name, source_path, content) VALUES (?, "
                       "?, ?, ?)")
             .Bind(1, m_id)
             .Bind(2, name)
             .Bind(3, file)
             .BindBlob(4, content)
             .Run())
        return m_store->StoreError(QStringLiteral("Cannot add the attachment %1").arg(name));
    return GWHandOut(attachment, std::make_shared<CGWAttachment>(m_store, m_store->LastInsertId()));
}
