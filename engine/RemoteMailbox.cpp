// A new, empty remote mailbox on disk: a uniquely named folder under the path the settings record
// names, with its fixed directory tree and the seven template files. The login then opens it.
#include "EngineDlg.h"
#include "MailboxTemplates.h"
#include "OsPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
bool IsUncPath(const QString& path) {
    return path.startsWith(QStringLiteral("//"));
}

// Length of the "//server/share" part of a network path, or 0 when the path does not name both.
int ShareRootLength(const QString& path) {
    if (!IsUncPath(path))
        return 0;
    const int serverEnd = path.indexOf('/', 2);
    if (serverEnd <= 2)
        return 0;
    int shareEnd = path.indexOf('/', serverEnd + 1);
    if (shareEnd < 0)
        shareEnd = int(path.size());
    return shareEnd > serverEnd + 1 ? shareEnd : 0;
}

// Removes everything inside the open folder `dirFd` without ever following a link: each entry is
// opened relative to its folder with O_NOFOLLOW, so a link met anywhere is removed as a link, and a
// folder swapped for a link while we work is never entered.
void DeleteFolderContents(int dirFd) {
    DIR* listing = ::fdopendir(dirFd);
    if (!listing) {
        ::close(dirFd);
        return;
    }
    while (const dirent* entry = ::readdir(listing)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        const int childFd = ::openat(::dirfd(listing), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (childFd >= 0) {
            DeleteFolderContents(childFd);
            ::unlinkat(::dirfd(listing), name, AT_REMOVEDIR);
        } else {
            // Not a folder (a file, a link of any kind, a pipe): the entry itself goes.
            ::unlinkat(::dirfd(listing), name, 0);
        }
    }
    ::closedir(listing); // closes dirFd as well
}

QString ErrorText(int code) {
    return QString::fromLocal8Bit(std::strerror(code));
}

// The folder a path lies in: where a write failed when the path could not be made.
QString FolderOf(const QString& path) {
    const qsizetype separator = path.lastIndexOf('/');
    return separator > 0 ? path.left(separator) : QStringLiteral("/");
}

// Keeps the first fault of a mailbox's creation; later ones follow from it.
void NoteFault(QString* fault, const QString& text) {
    if (fault && fault->isEmpty())
        *fault = text;
}

void MakeFolder(const QString& path, QString* fault) {
    // Failures (a folder that exists, a level that cannot be made) do not stop the chain: the login
    // notices a mailbox that is not complete. The first real one is kept as the reason.
    if (::mkdir(QFile::encodeName(path).constData(), 0777) == 0)
        return;
    const int code = errno;
    if (code != EEXIST)
        NoteFault(fault, ENGINE_ERROR_CANNOT_WRITE.arg(FolderOf(path), ErrorText(code)));
    else if (!QFileInfo(path).isDir()) // a file in a folder's place: nothing can be made in it
        NoteFault(fault, ENGINE_ERROR_CANNOT_WRITE.arg(path, ErrorText(ENOTDIR)));
}

bool MakeChain(const QString& path, QString* fault) {
    if (!path.contains('/'))
        return false;
    // The root "/" stands where a drive would: it is kept, so an absolute path stays absolute.
    QString built = path.startsWith('/') ? QStringLiteral("/") : QString();
    const QStringList parts = path.split('/', Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        if (!built.isEmpty() && !built.endsWith('/'))
            built += '/';
        built += part;
        MakeFolder(built, fault);
    }
    return true;
}

bool MakeChainUnc(const QString& path, QString* fault) {
    if (!path.contains('/'))
        return false;
    // The server and share levels are a mounted share or nothing: they are never made on the local
    // disk (where "//server/share" would become "/server/share"), and nothing goes below a share
    // that is not there.
    const int shareRoot = ShareRootLength(path);
    if (shareRoot == 0 || !QFileInfo(path.left(shareRoot)).isDir())
        return false;
    for (int i = shareRoot + 1; i < path.size(); ++i)
        if (path.at(i) == '/')
            MakeFolder(path.left(i), fault);
    if (!path.endsWith('/') && path.size() > shareRoot)
        MakeFolder(path, fault);
    return true;
}

bool MakeChainByForm(const QString& path, QString* fault) {
    return IsUncPath(path) ? MakeChainUnc(path, fault) : MakeChain(path, fault);
}

// Writes the whole of `content` into a new file; the system's reason when it cannot.
QString WriteWholeFile(const QString& path, const QByteArray& content, bool* created) {
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    *created = fd >= 0;
    if (fd < 0)
        return ErrorText(errno);
    qsizetype written = 0;
    int code = 0;
    while (written < content.size()) {
        const ssize_t n = ::write(fd, content.constData() + written, size_t(content.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            code = n < 0 ? errno : ENOSPC;
            break;
        }
        written += n;
    }
    if (::close(fd) != 0 && code == 0)
        code = errno;
    return code == 0 ? QString() : ErrorText(code);
}
} // namespace

bool CreateDirectoryChain(const QString& path) {
    return MakeChain(path, nullptr);
}

bool CreateDirectoryChainUnc(const QString& path) {
    return MakeChainUnc(path, nullptr);
}

bool CreateDirectoryChainByForm(const QString& path) {
    return MakeChainByForm(path, nullptr);
}

bool DeleteDirectoryTree(const QString& folder) {
    QString path = folder;
    // "link/" would name the folder the link points at; the folder's own name is what is checked.
    while (path.size() > 1 && path.endsWith('/'))
        path.chop(1);
    if (path.isEmpty())
        return false;
    const QByteArray native = QFile::encodeName(path);
    // A link in the folder's place is not the folder: it is neither followed nor removed.
    const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    DeleteFolderContents(fd);
    return ::rmdir(native.constData()) == 0;
}

QString GetEngineTempFolder() {
    const QString folder = GetExeFolder() + QStringLiteral("Temp/");
    CreateDirectoryChainByForm(folder);
    return folder;
}

QString MailboxPathFault(const QString& basePath) {
    // The path goes into the client switch between double quotes: one inside it would end the path
    // early, and the client would open whatever mailbox the text before it names.
    if (basePath.contains('"'))
        return QStringLiteral(
                   "The mailbox path \"%1\" holds a double quote, which would end the path early in "
                   "the client switch and open another mailbox; no mailbox is made.")
            .arg(basePath);
    QString stem = basePath;
    while (stem.endsWith('/'))
        stem.chop(1);
    if (!IsUncPath(basePath))
        return QString();
    const int shareRoot = ShareRootLength(stem);
    if (shareRoot == 0 || stem.size() <= shareRoot)
        return QStringLiteral("The network path \"%1\" names no folder inside a share; no mailbox is made.")
            .arg(basePath);
    if (!QFileInfo(stem.left(shareRoot)).isDir())
        return QStringLiteral(
                   "The network share \"%1\" of the mailbox path \"%2\" is not mounted; no mailbox "
                   "is made.")
            .arg(stem.left(shareRoot), basePath);
    return QString();
}

QString MailboxNameFault(const QString& basePath) {
    if (basePath.isEmpty())
        return QString();
    const QString name = basePath.mid(basePath.lastIndexOf('/') + 1);
    // A path ending in a separator names no mailbox: the folder before it would be taken as the
    // mailbox's name, and the mailbox made beside the destination instead of in it.
    if (name.isEmpty())
        return QStringLiteral("The mailbox path \"%1\" ends without a mailbox name; no mailbox is made.")
            .arg(basePath);
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return QStringLiteral("The mailbox name \"%1\" of the mailbox path \"%2\" names a folder, not a "
                              "mailbox; no mailbox is made.")
            .arg(name, basePath);
    if (name.contains('\\'))
        return QStringLiteral("The mailbox name \"%1\" of the mailbox path \"%2\" holds a path separator; no "
                              "mailbox is made.")
            .arg(name, basePath);
    return QString();
}

void CEngineDlg::NoteMailboxFault(const QString& fault) {
    NoteFault(&m_strMailboxFault, fault);
}

bool CEngineDlg::CreateRemoteMailbox(const QString& basePath) {
    m_bMailboxFolderMade = false;
    m_strMailboxFault.clear();
    QString stem = basePath;
    while (stem.endsWith('/'))
        stem.chop(1);
    // Nothing to name a mailbox after (an empty path, or the root alone, would put the mailbox's
    // folders into the root of the file system), or a path that cannot hold one: nothing is made and
    // the login fails.
    if (stem.isEmpty() || !MailboxPathFault(basePath).isEmpty()) {
        m_strRemoteMailboxPath.clear();
        return false;
    }
    // The levels above first, so that making the mailbox folder itself is the one step that claims a
    // name: a folder this run made is the only one it may remove again (see OnSettingsReceived).
    const int lastSeparator = int(stem.lastIndexOf('/'));
    if (lastSeparator > 0)
        MakeChainByForm(stem.left(lastSeparator), &m_strMailboxFault);
    // Unique by existence only: a file (or a link) of the same name takes the name as a folder would.
    QString candidate = stem;
    for (int number = 1;; ++number) {
        const bool taken = QFileInfo::exists(candidate) || QFileInfo(candidate).isSymLink();
        if (!taken) {
            if (::mkdir(QFile::encodeName(candidate).constData(), 0777) == 0) {
                m_bMailboxFolderMade = true;
                break;
            }
            const int code = errno;
            // Not made and still not there: the name cannot be made at all, and the directories fail.
            if (!QFileInfo::exists(candidate) && !QFileInfo(candidate).isSymLink()) {
                NoteMailboxFault(ENGINE_ERROR_CANNOT_WRITE.arg(FolderOf(candidate), ErrorText(code)));
                break;
            }
        }
        candidate = stem + QString::number(number);
    }
    const QString mailboxFolder = candidate + '/';
    bool result = CreateMailboxDirectories(mailboxFolder);
    if (result)
        result = WriteMailboxTemplates(mailboxFolder);
    m_strRemoteMailboxPath = mailboxFolder;
    return result;
}

bool CEngineDlg::CreateMailboxDirectories(const QString& mailboxFolder) {
    if (m_pMailboxDirs.isEmpty())
        return false;
    for (QString entry : m_pMailboxDirs) {
        while (entry.startsWith('/'))
            entry.remove(0, 1);
        const QString path = mailboxFolder + entry;
        if (!MakeChainByForm(path, &m_strMailboxFault))
            return false;
    }
    return true;
}

bool CEngineDlg::WriteMailboxTemplates(const QString& mailboxFolder) {
    bool first = true;
    for (const MailboxTemplateFile& file : MailboxTemplateFiles()) {
        const QString path = mailboxFolder + file.relativePath;
        bool created = false;
        // A file cut short (a full disk) does not change the result; the login refuses the mailbox,
        // and the reason is kept for it.
        const QString failure = WriteWholeFile(path, MailboxTemplateContent(file), &created);
        if (!failure.isEmpty())
            NoteMailboxFault(ENGINE_ERROR_CANNOT_WRITE.arg(path, failure));
        if (!created) {
            if (first)
                return false;
            continue;
        }
        first = false;
    }
    return true;
}
