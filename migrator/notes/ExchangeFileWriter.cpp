#include "ExchangeFileWriter.h"

#include "ExchangeFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const QString RESERVED_FILE_NAME_CHARACTERS = QStringLiteral("\\/:*?\"<>|");

// Files of the exchange folder that an attachment must never take the place of.
const QString* const OWN_FILE_NAMES[] = {&BODY_TEXT_FILE_TXT,      &BODY_TEXT_FILE_RTF,
                                         &BODY_TEXT_FILE_NAME_TXT, &BODY_TEXT_FILE_NAME_RTF,
                                         &ATTACHMENT_LIST_FILE,    &RTF_WORK_FILE};

// Bytes a file name may have on the file systems the exchange folder lies on.
constexpr qsizetype MAX_FILE_NAME_BYTES = 255;

qsizetype FileNameBytes(const QString& name) {
    return QFile::encodeName(name).size();
}

// The name with `suffix` before its extension, its stem shortened (by whole characters) until the
// whole fits MAX_FILE_NAME_BYTES. An extension so long that no stem would be left is no extension:
// then the name's end is cut like the rest.
QString FittedName(const QString& fileName, const QString& suffix) {
    const qsizetype dot = fileName.lastIndexOf('.');
    QString stem = dot <= 0 ? fileName : fileName.left(dot);
    QString extension = dot <= 0 ? QString() : fileName.mid(dot);
    if (FileNameBytes(stem.left(1) + suffix + extension) > MAX_FILE_NAME_BYTES) {
        stem = fileName;
        extension.clear();
    }
    while (stem.size() > 1 && FileNameBytes(stem + suffix + extension) > MAX_FILE_NAME_BYTES) {
        stem.chop(1);
        if (stem.size() > 1 && stem.back().isHighSurrogate())
            stem.chop(1);
    }
    return stem + suffix + extension;
}

QString Numbered(const QString& fileName, int number) {
    return FittedName(fileName, number < 2 ? QString() : QStringLiteral(" (%1)").arg(number));
}
} // namespace

bool WriteUnicodeFile(const QString& path, const QString& text, QString* createError) {
    // QString holds UTF-16 in the machine's order; the file wants little-endian.
    QByteArray bytes(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    if (QSysInfo::ByteOrder == QSysInfo::BigEndian)
        for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
            std::swap(bytes[i], bytes[i + 1]);

    // The previous item's file is written over and then given the new length, never cut to length 0
    // first: a file cut to 0 and written again is written out to the disk when it is closed (and its
    // blocks discarded), and the next item's open waits for that. Nor is a new file made for every
    // item: on this file system every new file costs a search past all files deleted in the last
    // seconds, so a long run would slow down as it goes. Only a regular file of this user is written
    // over; anything else in its place (a link, a file with a second name) is replaced by a new file.
    const QByteArray native = QFile::encodeName(path);
    int fd = ::open(native.constData(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    struct stat st {};
    if (fd >= 0 &&
        (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1 || st.st_uid != ::geteuid())) {
        ::close(fd);
        fd = -1;
    }
    if (fd < 0) {
        ::unlink(native.constData());
        fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            if (createError)
                *createError = QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
    }
    QString reason;
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n =
            ::pwrite(fd, bytes.constData() + written, size_t(bytes.size() - written), off_t(written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            reason = QString::fromLocal8Bit(std::strerror(n < 0 ? errno : ENOSPC));
            break;
        }
        written += n;
    }
    if (reason.isEmpty() && ::ftruncate(fd, off_t(bytes.size())) != 0)
        reason = QString::fromLocal8Bit(std::strerror(errno));
    if (::close(fd) != 0 && reason.isEmpty())
        reason = QString::fromLocal8Bit(std::strerror(errno));
    if (!reason.isEmpty()) {
        // No body cut short is left behind.
        ::unlink(native.constData());
        throw BodyFileWriteError{path, reason};
    }
    return true;
}

QString AttachmentFileName(const QString& attachmentName) {
    const qsizetype lastSeparator = qMax(attachmentName.lastIndexOf('/'), attachmentName.lastIndexOf('\\'));
    QString name;
    for (QChar c : attachmentName.mid(lastSeparator + 1)) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || RESERVED_FILE_NAME_CHARACTERS.contains(c))
            continue;
        name += c;
    }
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return ATTACHMENT_FALLBACK_FILE_NAME;
    return name;
}

QString AttachmentDisplayName(const QString& attachmentName) {
    QString name = attachmentName;
    name.replace('\r', ' ').replace('\n', ' ').replace('\t', ' ');
    return name;
}

bool CAttachmentFileNames::IsFree(const QString& fileName) const {
    if (m_taken.contains(fileName))
        return false;
    for (const QString* own : OWN_FILE_NAMES)
        if (fileName == *own)
            return false;
    // A dangling link counts as taken too: writing through it would leave the folder.
    const QFileInfo info(m_folder + fileName);
    return !info.exists() && !info.isSymLink();
}

QString CAttachmentFileNames::Take(const QString& attachmentName) {
    const QString base = AttachmentFileName(attachmentName);
    QString fileName = Numbered(base, 1);
    for (int number = 2; !IsFree(fileName); ++number)
        fileName = Numbered(base, number);
    m_taken.insert(fileName);
    return fileName;
}

BodyFileChoice ChooseBodyFileByLength(const QString& rtfText, const QString& plainText) {
    if (rtfText.size() > plainText.size())
        return {BODY_TEXT_FILE_RTF, true};
    return {BODY_TEXT_FILE_TXT, false};
}

BodyFileChoice ChooseMailBodyFile(int isRtf) {
    if (isRtf == 1)
        return {BODY_TEXT_FILE_NAME_RTF, true};
    return {BODY_TEXT_FILE_NAME_TXT, false};
}
