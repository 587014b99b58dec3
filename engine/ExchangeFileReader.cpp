#include "ExchangeFileReader.h"

#include "ExchangeFiles.h"
#include "OsPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Opens a file for reading only when it is a regular file. Opened without blocking and checked on
// the open descriptor, so a pipe or device put in its place is never waited on.
int OpenRegularFile(const QString& path, bool followLinks) {
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(),
                          O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | (followLinks ? 0 : O_NOFOLLOW));
    if (fd < 0)
        return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool ReadAll(int fd, QByteArray* bytes) {
    char buffer[65536];
    for (;;) {
        const qsizetype n = ReadFromFile(fd, buffer, sizeof buffer);
        bytes->append(buffer, n);
        if (n < qsizetype(sizeof buffer))
            return true;
    }
}

bool StartsWithTag(const QByteArray& line, const char* tag) {
    return line.size() >= 4 && qstrnicmp(line.constData(), tag, 4) == 0;
}

// What the mode bits say about reading a file of this status (what access(R_OK) answers, without a
// second look-up of the path).
bool ReadableByMe(const struct stat& st) {
    const uid_t me = ::geteuid();
    if (me == 0)
        return true;
    if (st.st_uid == me)
        return (st.st_mode & S_IRUSR) != 0;
    if (st.st_gid == ::getegid())
        return (st.st_mode & S_IRGRP) != 0;
    return (st.st_mode & S_IROTH) != 0;
}

// The exchange folder of this run, found and checked once: it is this user's with mode 0700 inside
// folders nobody else can rename, so it stays what it was for the whole run. Looked for again only
// when the folder handed over (or the temporary folder it falls back to) is another.
struct ExchangeFolderOfRun {
    QString handed;
    QString tempPath;
    QString folder;    // with its trailing separator; empty when it cannot be had
    QString canonical; // the folder with every link resolved
    bool known = false;
};

const ExchangeFolderOfRun& RunExchangeFolder() {
    static ExchangeFolderOfRun run;
    const QString handed = qEnvironmentVariable(EXCHANGE_FOLDER_ENV);
    const QString tempPath = handed.isEmpty() ? QDir::tempPath() : QString();
    if (run.known && run.handed == handed && run.tempPath == tempPath)
        return run;
    run.handed = handed;
    run.tempPath = tempPath;
    if (handed.isEmpty())
        run.folder = GetPrivateTempFolder();
    else if (IsPrivateExchangeFolder(handed, nullptr))
        run.folder = handed.endsWith('/') ? handed : handed + '/';
    else
        run.folder.clear();
    run.canonical = run.folder.isEmpty() ? QString() : QDir(run.folder).canonicalPath();
    run.known = true;
    return run;
}
} // namespace

QString GetExchangeFolder() {
    return RunExchangeFolder().folder;
}

bool CheckHandedExchangeFolder(QString* error) {
    const QString handed = qEnvironmentVariable(EXCHANGE_FOLDER_ENV);
    return handed.isEmpty() || IsPrivateExchangeFolder(handed, error);
}

bool IsReadableRegularFile(const QString& path) {
    if (path.isEmpty())
        return false;
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode) && ReadableByMe(st);
}

bool IsExchangeFile(const QString& path, const QString& folder) {
    if (path.isEmpty() || folder.isEmpty())
        return false;
    const QFileInfo info(path);
    if (!info.isAbsolute())
        return false;
    // The folder the file lies in, with every link and ".." resolved, must be the exchange folder.
    // A path written as the exchange folder's own path plus a name lies there by its spelling; only
    // another spelling needs its folder resolved.
    const QString parent = QDir::cleanPath(info.path());
    if (parent != QDir::cleanPath(folder)) {
        const ExchangeFolderOfRun& run = RunExchangeFolder();
        const QString canonicalFolder = folder == run.folder ? run.canonical : QDir(folder).canonicalPath();
        const QString canonicalParent = QDir(parent).canonicalPath();
        if (canonicalParent.isEmpty() || canonicalParent != canonicalFolder)
            return false;
    }
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode) && ReadableByMe(st);
}

bool AttachmentListExists() {
    const QString folder = GetExchangeFolder();
    return !folder.isEmpty() && IsExchangeFile(folder + ATTACHMENT_LIST_FILE, folder);
}

bool ReadAttachmentList(std::vector<AttachmentListEntry>* entries, QStringList* refused) {
    entries->clear();
    const QString folder = GetExchangeFolder();
    if (folder.isEmpty())
        return false;
    const QString listPath = folder + ATTACHMENT_LIST_FILE;
    if (!IsExchangeFile(listPath, folder))
        return false;
    const int fd = OpenRegularFile(listPath, false);
    if (fd < 0)
        return false;
    QByteArray content;
    ReadAll(fd, &content);
    ::ftruncate(fd, 0);
    ::close(fd);
    QFile::remove(listPath);

    // 8-bit text in the system code page (UTF-8 here), one entry per line; a line is tagged when its
    // first ">" is its fourth character.
    bool lastPathAccepted = false;
    for (QByteArray line : content.split('\n')) {
        while (line.endsWith('\r'))
            line.chop(1);
        if (line.indexOf('>') != 3)
            continue;
        const QString value = QString::fromUtf8(line.mid(4));
        if (StartsWithTag(line, "<FP>")) {
            lastPathAccepted = IsExchangeFile(value, folder);
            if (lastPathAccepted)
                entries->push_back({value, QString()});
            else if (refused)
                refused->append(value);
        } else if (StartsWithTag(line, "<DN>")) {
            // The name belongs to the path before it; a second name for one path is passed over.
            if (lastPathAccepted && entries->back().name.isNull())
                entries->back().name = value.isNull() ? QStringLiteral("") : value;
        }
    }
    return true;
}

void DeleteAttachmentFile(const QString& path) {
    // unlink removes a link itself, never what it points to.
    ::unlink(QFile::encodeName(path).constData());
}

void DiscardAttachments() {
    std::vector<AttachmentListEntry> entries;
    if (!ReadAttachmentList(&entries))
        return;
    for (const AttachmentListEntry& entry : entries)
        DeleteAttachmentFile(entry.path);
}

bool ReadBodyFile(const QString& path, QString* text) {
    const int fd = OpenRegularFile(path, true);
    if (fd < 0)
        return false;
    text->clear();
    QByteArray buffer(BODY_FILE_CHUNK_BYTES, '\0');
    for (;;) {
        const qsizetype n = ReadFromFile(fd, buffer.data(), BODY_FILE_CHUNK_BYTES);
        const qsizetype characters = n / 2;
        const auto* chars = reinterpret_cast<const char16_t*>(buffer.constData());
        qsizetype length = 0;
        while (length < characters && chars[length] != 0)
            ++length;
        text->append(QString(reinterpret_cast<const QChar*>(chars), length));
        if (n < BODY_FILE_CHUNK_BYTES)
            break;
    }
    ::close(fd);
    return true;
}

bool ReadUtf16File(const QString& path, QString* text) {
    const int fd = OpenRegularFile(path, true);
    if (fd < 0)
        return false;
    QByteArray bytes;
    ReadAll(fd, &bytes);
    ::close(fd);
    *text = QString(reinterpret_cast<const QChar*>(bytes.constData()), bytes.size() / 2);
    return true;
}

bool ChooseBodyFile(const QString& bodyPath, const QString& rtfBodyPath, const QString& textBodyPath,
                    QString* chosen, bool* isRtf) {
    if (IsReadableRegularFile(rtfBodyPath)) {
        *chosen = rtfBodyPath;
        *isRtf = true;
        return true;
    }
    for (const QString& path : {bodyPath, textBodyPath}) {
        if (IsReadableRegularFile(path)) {
            *chosen = path;
            *isRtf = false;
            return true;
        }
    }
    return false;
}
