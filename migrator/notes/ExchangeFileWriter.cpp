#include "ExchangeFileWriter.h"

#include "ExchangeFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <utility>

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

bool WriteUnicodeFile(const QString& path, const QString& text) {
    // Written as a new file, never into the previous item's: cutting an existing file to length 0
    // makes the file system write its old pages out when it is closed, and the next item's open
    // would wait for that write. A file that lives for one item is then never written to disk at all.
    QFile::remove(path);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    // QString holds UTF-16 in the machine's order; the file wants little-endian.
    QByteArray bytes(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    if (QSysInfo::ByteOrder == QSysInfo::BigEndian)
        for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
            std::swap(bytes[i], bytes[i + 1]);
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        const QString reason = file.errorString();
        file.close();
        file.remove();
        throw BodyFileWriteError{path, reason};
    }
    file.close();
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
