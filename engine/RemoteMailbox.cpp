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

void MakeFolder(const QString& path) {
    // Failures (a folder that exists, a level that cannot be made) are passed over on purpose: the
    // login notices a mailbox that is not complete.
    QDir().mkdir(path);
}
} // namespace

bool CreateDirectoryChain(const QString& path) {
    if (!path.contains('/'))
        return false;
    // The root "/" stands where a drive would: it is kept, so an absolute path stays absolute.
    QString built = path.startsWith('/') ? QStringLiteral("/") : QString();
    const QStringList parts = path.split('/', Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        if (!built.isEmpty() && !built.endsWith('/'))
            built += '/';
        built += part;
        MakeFolder(built);
    }
    return true;
}

bool CreateDirectoryChainUnc(const QString& path) {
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
            MakeFolder(path.left(i));
    if (!path.endsWith('/') && path.size() > shareRoot)
        MakeFolder(path);
    return true;
}

bool CreateDirectoryChainByForm(const QString& path) {
    return IsUncPath(path) ? CreateDirectoryChainUnc(path) : CreateDirectoryChain(path);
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

bool CEngineDlg::CreateRemoteMailbox(const QString& basePath) {
    m_bMailboxFolderMade = false;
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
        CreateDirectoryChainByForm(stem.left(lastSeparator));
    // Unique by existence only: a file (or a link) of the same name takes the name as a folder would.
    QString candidate = stem;
    for (int number = 1;; ++number) {
        const bool taken = QFileInfo::exists(candidate) || QFileInfo(candidate).isSymLink();
        if (!taken) {
            if (QDir().mkdir(candidate)) {
                m_bMailboxFolderMade = true;
                break;
            }
            // Not made and still not there: the name cannot be made at all, and the directories fail.
            if (!QFileInfo::exists(candidate) && !QFileInfo(candidate).isSymLink())
                break;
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
        if (!CreateDirectoryChainByForm(path))
            return false;
    }
    return true;
}

bool CEngineDlg::WriteMailboxTemplates(const QString& mailboxFolder) {
    bool first = true;
    for (const MailboxTemplateFile& file : MailboxTemplateFiles()) {
        QFile out(mailboxFolder + file.relativePath);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            if (first)
                return false;
            continue;
        }
        first = false;
        out.write(MailboxTemplateContent(file));
    }
    return true;
}
