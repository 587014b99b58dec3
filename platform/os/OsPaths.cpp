#include "OsPaths.h"

#include "OsProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QMutex g_overrideMutex;
QString g_exeFolderOverride;

QString WithTrailingSeparator(QString folder) {
    if (!folder.endsWith('/'))
        folder += '/';
    return folder;
}
} // namespace

QString GetExeFolder() {
    {
        QMutexLocker lock(&g_overrideMutex);
        if (!g_exeFolderOverride.isEmpty())
            return WithTrailingSeparator(g_exeFolderOverride);
    }
    return WithTrailingSeparator(QCoreApplication::applicationDirPath());
}

void SetExeFolderOverride(const QString& folder) {
    QMutexLocker lock(&g_overrideMutex);
    g_exeFolderOverride = folder;
}

bool EnsurePrivateFolder(const QString& path, QString* error) {
    const QByteArray native = QFile::encodeName(path);
    QDir().mkpath(path);
    struct stat st {};
    if (::lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        if (error)
            *error = QStringLiteral("The private folder %1 cannot be created.").arg(path);
        return false;
    }
    if (st.st_uid != ::getuid()) {
        if (error)
            *error = QStringLiteral("The folder %1 belongs to another user; refusing to use it.").arg(path);
        return false;
    }
    if ((st.st_mode & 0077) != 0 && ::chmod(native.constData(), 0700) != 0) {
        if (error)
            *error = QStringLiteral("The folder %1 cannot be made private.").arg(path);
        return false;
    }
    return true;
}

namespace {
// The temporary folder. QDir::tempPath() resolves it, and gives an empty path for one that is not
// there (TMPDIR naming a missing folder): it is then named as it was given, so that what cannot be
// made there says which folder it is, and nothing is ever made at the top of the file system.
QString TempFolderPath() {
    const QString resolved = QDir::tempPath();
    if (!resolved.isEmpty())
        return resolved;
    QString given = qEnvironmentVariable("TMPDIR");
    while (given.size() > 1 && given.endsWith('/'))
        given.chop(1);
    return given;
}
} // namespace

QString GetPrivateTempFolder(QString* error) {
    if (QDir::tempPath().isEmpty()) {
        if (error)
            *error =
                QStringLiteral("The private folder cannot be made: the temporary folder %1 is not there.")
                    .arg(TempFolderPath());
        return QString();
    }
    const QString folder = QDir::tempPath() + QStringLiteral("/pavrel-%1").arg(::getuid());
    if (!EnsurePrivateFolder(folder, error))
        return QString();
    return WithTrailingSeparator(folder);
}

namespace {
QString ModeText(mode_t mode) {
    return QStringLiteral("0%1").arg(unsigned(mode & 07777), 3, 8, QLatin1Char('0'));
}

QString ErrnoText() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Nobody but this user may be able to rename, replace or redirect the runtime folder, so every folder
// above it must be writable by its owner only (or sticky), and owned by root or this user. The walk
// follows the resolved path and stops at the first such folder that this user owns or at a sticky one
// of root's (a shared temporary folder): what lies above those cannot reach the runtime folder.
bool CheckFoldersAbove(const QString& resolvedParent, QString* reason) {
    const uid_t me = ::geteuid();
    QString dir = resolvedParent;
    for (;;) {
        struct stat st {};
        if (::lstat(QFile::encodeName(dir).constData(), &st) != 0) {
            *reason = QStringLiteral("the folder %1 above it cannot be read (%2)").arg(dir, ErrnoText());
            return false;
        }
        if (st.st_uid != me && st.st_uid != 0) {
            *reason = QStringLiteral("the folder %1 above it belongs to user %2").arg(dir).arg(st.st_uid);
            return false;
        }
        const bool sticky = (st.st_mode & S_ISVTX) != 0;
        if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0 && !sticky) {
            *reason = QStringLiteral("the folder %1 above it can be written by other users (mode %2)")
                          .arg(dir, ModeText(st.st_mode));
            return false;
        }
        if (st.st_uid == me || sticky || dir == QStringLiteral("/"))
            return true;
        dir = QFileInfo(dir).path();
    }
}

// Creates what is missing of `folder` (each new level private), then takes the folder only when it
// is a real folder of this user with mode 0700 below safe folders. An existing folder is never
// changed into use: a wrong owner or mode is a refusal. Returns the resolved path of the folder.
QString EnsureRuntimeFolder(const QString& configured, QString* error) {
    const QString folder = QDir::cleanPath(QDir::current().absoluteFilePath(configured));
    const auto refuse = [&](const QString& reason) {
        if (error)
            *error = QStringLiteral("The runtime folder %1 cannot be used: %2.").arg(folder, reason);
        return QString();
    };

    QStringList missing;
    QString existing = folder;
    struct stat st {};
    while (::lstat(QFile::encodeName(existing).constData(), &st) != 0) {
        if (errno != ENOENT || existing == QStringLiteral("/"))
            return refuse(QStringLiteral("%1 cannot be read (%2)").arg(existing, ErrnoText()));
        missing.prepend(existing);
        existing = QFileInfo(existing).path();
    }
    for (const QString& level : std::as_const(missing)) {
        const QByteArray native = QFile::encodeName(level);
        if (::mkdir(native.constData(), 0700) != 0) {
            if (errno == EEXIST)
                continue; // made meanwhile by someone else: judged below like any existing folder
            return refuse(QStringLiteral("%1 cannot be created (%2)").arg(level, ErrnoText()));
        }
        // Our own new folder: the umask may have taken more than the others' bits.
        ::chmod(native.constData(), 0700);
    }

    const QByteArray native = QFile::encodeName(folder);
    if (::lstat(native.constData(), &st) != 0)
        return refuse(QStringLiteral("it cannot be read (%1)").arg(ErrnoText()));
    if (S_ISLNK(st.st_mode))
        return refuse(QStringLiteral("it is a symbolic link"));
    if (!S_ISDIR(st.st_mode))
        return refuse(QStringLiteral("it is not a folder"));
    if (st.st_uid != ::geteuid())
        return refuse(QStringLiteral("it belongs to user %1").arg(st.st_uid));
    if ((st.st_mode & 0777) != 0700)
        return refuse(QStringLiteral("its mode is %1, not 0700").arg(ModeText(st.st_mode)));

    const QString parent = QFileInfo(folder).path();
    char resolved[PATH_MAX];
    if (!::realpath(QFile::encodeName(parent).constData(), resolved))
        return refuse(
            QStringLiteral("the folder %1 above it cannot be resolved (%2)").arg(parent, ErrnoText()));
    const QString resolvedParent = QFile::decodeName(resolved);
    QString reason;
    if (!CheckFoldersAbove(resolvedParent, &reason))
        return refuse(reason);
    // The resolved path is the one used from now on, so a link above the folder that is changed later
    // cannot move the windows elsewhere.
    return QDir::cleanPath(resolvedParent + QLatin1Char('/') + QFileInfo(folder).fileName());
}
} // namespace

QString GetRuntimeFolder(QString* error) {
    QString folder = qEnvironmentVariable("PAVREL_RUNTIME_DIR");
    if (folder.isEmpty()) {
        const QString xdg = qEnvironmentVariable("XDG_RUNTIME_DIR");
        folder = !xdg.isEmpty() && QFileInfo(xdg).isDir()
                     ? xdg + QStringLiteral("/pavrel")
                     : QStringLiteral("/tmp/pavrel-run-%1").arg(::geteuid());
    }
    // Every send looks its window up here, so a folder once found safe is not checked again while it
    // stays the one configured.
    static QMutex verifiedMutex;
    static QString verifiedConfigured;
    static QString verifiedResolved;
    {
        QMutexLocker lock(&verifiedMutex);
        if (folder == verifiedConfigured)
            return WithTrailingSeparator(verifiedResolved);
    }
    const QString resolved = EnsureRuntimeFolder(folder, error);
    if (resolved.isEmpty())
        return QString();
    QMutexLocker lock(&verifiedMutex);
    verifiedConfigured = folder;
    verifiedResolved = resolved;
    return WithTrailingSeparator(resolved);
}

bool IsPrivateExchangeFolder(const QString& path, QString* error) {
    QString folder = path;
    while (folder.size() > 1 && folder.endsWith('/'))
        folder.chop(1);
    struct stat st {};
    QString reason;
    if (::lstat(QFile::encodeName(folder).constData(), &st) != 0)
        reason = QString::fromLocal8Bit(std::strerror(errno));
    else if (!S_ISDIR(st.st_mode))
        reason = QStringLiteral("it is not a folder");
    else if (st.st_uid != ::geteuid())
        reason = QStringLiteral("it belongs to another user");
    else if ((st.st_mode & 07777) != 0700)
        reason = QStringLiteral("its mode is %1, not 0700").arg(st.st_mode & 07777, 4, 8, QLatin1Char('0'));
    if (reason.isEmpty())
        return true;
    if (error)
        *error = QStringLiteral("The exchange folder %1 cannot be used: %2.").arg(folder, reason);
    return false;
}

// Run and preview folders: made, marked, and removed through descriptors.
//
// A folder is removed only through a descriptor of the folder that was checked: it is opened once
// from its parent without following a link, judged on that descriptor (owner, mode, mark), emptied
// through it entry by entry (a link inside is removed, never followed), and taken from its parent
// last, only while its name still names that same folder. A name swapped meanwhile for a link or
// another folder therefore costs nothing but the removal. The mark goes last of all, so a folder
// that could not be emptied keeps it and the next sweep tries again.
namespace {
constexpr int kMaxFolderDepth = 64;     // deeper than anything a run writes
constexpr qsizetype kMaxMarkBytes = 96; // "<pid>:<start time> pid:[<number>]" fits with room
const char kMarkFile[] = ".run-owner";
const char kPartialMarkFile[] = ".run-owner.new";

QMutex g_removalHookMutex;
std::function<void(const QString&)> g_removalHook;

QString RunFolderPrefix() {
    return QStringLiteral("pavrel-%1-").arg(::geteuid());
}

QString PreviewFolderPrefix() {
    return QStringLiteral("pavrel-preview-%1-").arg(::geteuid());
}

// A run's or a preview's folder name: the prefix and the six letters or digits mkdtemp adds.
bool IsFolderName(const QString& name, const QString& prefix) {
    if (name.size() != prefix.size() + 6 || !name.startsWith(prefix))
        return false;
    return std::all_of(name.begin() + prefix.size(), name.end(),
                       [](QChar c) { return c.isDigit() || (c.unicode() < 128 && c.isLetter()); });
}

bool IsDecimal(const QByteArray& text, int maxDigits) {
    return !text.isEmpty() && text.size() <= maxDigits &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The mark this process gives the folders it makes: its ProcessIdentity and the pid namespace that
// identity means something in, "<pid>:<start time> pid:[<number>]". Empty when either cannot be
// told; a folder is then not marked, and no other program ever takes it for abandoned.
QByteArray OwnMark() {
    const QString identity = ProcessIdentity(::getpid());
    const QString pidNamespace = CurrentPidNamespace();
    if (identity.isEmpty() || pidNamespace.isEmpty())
        return QByteArray();
    return (identity + QLatin1Char(' ') + pidNamespace).toLatin1();
}

struct FolderMark {
    QString identity;     // "<pid>:<start time>"
    QString pidNamespace; // "pid:[<number>]"
};

// Takes `text` only when it is a mark exactly as OwnMark writes it: nothing before, between or after
// its parts, no line end.
bool ParseMark(const QByteArray& text, FolderMark* mark) {
    const qsizetype blank = text.indexOf(' ');
    const QByteArray identity = text.left(blank);
    const QByteArray pidNamespace = text.mid(blank + 1);
    const qsizetype colon = identity.indexOf(':');
    if (blank < 0 || colon < 0)
        return false;
    const QByteArray pid = identity.left(colon);
    if (!IsDecimal(pid, 10) || pid.startsWith('0') || !IsDecimal(identity.mid(colon + 1), 20))
        return false;
    if (!pidNamespace.startsWith("pid:[") || !pidNamespace.endsWith(']') ||
        !IsDecimal(pidNamespace.mid(5, pidNamespace.size() - 6), 20))
        return false;
    mark->identity = QString::fromLatin1(identity);
    mark->pidNamespace = QString::fromLatin1(pidNamespace);
    return true;
}

// The mark in the folder open as `folderFd`: the text of a regular file of at most kMaxMarkBytes
// (never through a link, never waiting on a pipe); empty otherwise.
QByteArray ReadMarkAt(int folderFd) {
    const int fd = ::openat(folderFd, kMarkFile, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return QByteArray();
    struct stat st {};
    char text[kMaxMarkBytes + 1];
    ssize_t length = -1;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= kMaxMarkBytes) {
        do
            length = ::read(fd, text, sizeof text);
        while (length < 0 && errno == EINTR);
    }
    ::close(fd);
    if (length <= 0 || length > kMaxMarkBytes)
        return QByteArray();
    return QByteArray(text, int(length));
}

// Writes `mark` into the folder open as `folderFd`, under another name first and renamed into place,
// so a sweep meanwhile sees either no mark or the whole one.
bool WriteMarkAt(int folderFd, const QByteArray& mark) {
    ::unlinkat(folderFd, kPartialMarkFile, 0); // a piece an earlier try left behind
    const int fd =
        ::openat(folderFd, kPartialMarkFile, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, mark.constData(), size_t(mark.size())) == mark.size();
    ::close(fd);
    if (written && ::renameat(folderFd, kPartialMarkFile, folderFd, kMarkFile) == 0)
        return true;
    ::unlinkat(folderFd, kPartialMarkFile, 0);
    return false;
}

// Which mount a file open as `fd` lies on: its device and, where the system tells it, the mount's
// own ID (a folder bound onto another place of the same file system has the same device).
struct MountOf {
    dev_t device = 0;
    quint64 mountId = 0;
    bool hasMountId = false;
};

bool ReadMountOf(int fd, MountOf* mount) {
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return false;
    mount->device = st.st_dev;
#ifdef STATX_MNT_ID
    struct statx extended {};
    if (::statx(fd, "", AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW, STATX_MNT_ID, &extended) == 0 &&
        (extended.stx_mask & STATX_MNT_ID)) {
        mount->mountId = extended.stx_mnt_id;
        mount->hasMountId = true;
    }
#endif
    return true;
}

bool IsSameMount(const MountOf& a, const MountOf& b) {
    return a.device == b.device && (!a.hasMountId || !b.hasMountId || a.mountId == b.mountId);
}

// Removes everything in the folder open as `folderFd` (but its mark when `keepMark`), through
// descriptors only: an entry is unlinked as it is, and only one that is a folder itself (opened
// without following a link) on the same mount is entered. Something mounted inside (a folder bound
// there, another file system) is none of the folder's own: it is left whole, and so is the folder.
// True when nothing but the kept mark is left.
bool EmptyFolderAt(int folderFd, int depth, bool keepMark) {
    MountOf here;
    if (!ReadMountOf(folderFd, &here))
        return false;
    const int listFd = ::fcntl(folderFd, F_DUPFD_CLOEXEC, 0);
    DIR* dir = listFd >= 0 ? ::fdopendir(listFd) : nullptr;
    if (!dir) {
        if (listFd >= 0)
            ::close(listFd);
        return false;
    }
    // The copy shares its position with the descriptor, which may have been read before.
    ::rewinddir(dir);
    // The names are taken first: a folder that is changed while it is read may list an entry twice
    // or not at all.
    std::vector<QByteArray> names;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != ".." && !(keepMark && name == kMarkFile))
            names.push_back(name);
    }
    ::closedir(dir);

    bool emptied = true;
    for (const QByteArray& name : names) {
        if (::unlinkat(folderFd, name.constData(), 0) == 0 || errno == ENOENT)
            continue;
        if (errno != EISDIR && errno != EPERM) {
            emptied = false;
            continue;
        }
        if (depth >= kMaxFolderDepth) {
            emptied = false;
            continue;
        }
        const int inner = ::openat(folderFd, name.constData(),
                                   O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (inner < 0) {
            emptied = false;
            continue;
        }
        MountOf there;
        if (!ReadMountOf(inner, &there) || !IsSameMount(here, there)) {
            ::close(inner);
            emptied = false;
            continue;
        }
        const bool innerEmptied = EmptyFolderAt(inner, depth + 1, false);
        ::close(inner);
        if (!innerEmptied || ::unlinkat(folderFd, name.constData(), AT_REMOVEDIR) != 0)
            emptied = false;
    }
    return emptied;
}

enum class Removal { Removed, LeftAlone, Failed };

// Removes the folder `name` in the folder open as `parentFd` when it is a real folder (no link) of
// this user with mode 0700 and `mayRemove` accepts its mark. `path` names it for the test hook.
Removal
RemoveFolderAt(int parentFd, const QByteArray& name, const QString& path,
               const std::function<bool(const QByteArray& mark, const struct stat& folder)>& mayRemove) {
    const int fd =
        ::openat(parentFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return Removal::LeftAlone;
    struct stat folder {};
    MountOf parentMount, folderMount;
    // A folder mounted in the place of one is not the folder that was made there.
    if (::fstat(fd, &folder) != 0 || !S_ISDIR(folder.st_mode) || folder.st_uid != ::geteuid() ||
        (folder.st_mode & 07777) != 0700 || !ReadMountOf(parentFd, &parentMount) ||
        !ReadMountOf(fd, &folderMount) || !IsSameMount(parentMount, folderMount)) {
        ::close(fd);
        return Removal::LeftAlone;
    }
    const QByteArray mark = ReadMarkAt(fd);
    if (!mayRemove(mark, folder)) {
        ::close(fd);
        return Removal::LeftAlone;
    }
    std::function<void(const QString&)> hook;
    {
        QMutexLocker lock(&g_removalHookMutex);
        hook = g_removalHook;
    }
    if (hook)
        hook(path);

    Removal result = Removal::Failed;
    struct stat named {};
    // The mark goes only once the folder is empty and its name still names it: a folder left
    // standing keeps its mark for the next try.
    if (EmptyFolderAt(fd, 0, !mark.isEmpty()) &&
        ::fstatat(parentFd, name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        named.st_dev == folder.st_dev && named.st_ino == folder.st_ino &&
        (mark.isEmpty() || ::unlinkat(fd, kMarkFile, 0) == 0)) {
        if (::unlinkat(parentFd, name.constData(), AT_REMOVEDIR) == 0)
            result = Removal::Removed;
        else if (!mark.isEmpty())
            WriteMarkAt(fd, mark);
    }
    ::close(fd);
    return result;
}

// The temporary folder, open, when nobody but this user and root can rename or replace what lies in
// it: it and every folder above it (up to one of this user's or a sticky one of root's) are owned
// by root or this user and writable by their owner only, or sticky. -1 with *reason otherwise.
int OpenTempFolder(QString* reason) {
    const QString temp = TempFolderPath();
    char resolved[PATH_MAX];
    if (!::realpath(QFile::encodeName(temp).constData(), resolved)) {
        *reason = QStringLiteral("the temporary folder %1 cannot be resolved (%2)").arg(temp, ErrnoText());
        return -1;
    }
    if (!CheckFoldersAbove(QFile::decodeName(resolved), reason))
        return -1;
    const int fd = ::open(resolved, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        *reason = QStringLiteral("the temporary folder %1 cannot be opened (%2)").arg(temp, ErrnoText());
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    // The folder opened is judged again, in case it was replaced after the walk looked at it.
    if ((st.st_uid != ::geteuid() && st.st_uid != 0) ||
        ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (st.st_mode & S_ISVTX) == 0)) {
        *reason = QStringLiteral("the temporary folder %1 changed while it was checked").arg(temp);
        ::close(fd);
        return -1;
    }
    return fd;
}

// The folders this process made, by path, as they were made: only those are removed as its own.
struct MadeFolder {
    dev_t device = 0;
    ino_t inode = 0;
    QByteArray mark; // empty when the folder could not be marked
};
QMutex g_madeFoldersMutex;
QHash<QString, MadeFolder> g_madeFolders;

QString WithoutTrailingSeparators(QString path) {
    while (path.size() > 1 && path.endsWith('/'))
        path.chop(1);
    return path;
}

// A new folder of this user only (mode 0700) from `prefix` and six random characters in the temporary
// folder, marked with this process; `what` names it in the error. Empty when it cannot be had.
QString MakePrivateTempFolder(const QString& prefix, const QString& what, QString* error) {
    const QString pattern = TempFolderPath() + QLatin1Char('/') + prefix + QStringLiteral("XXXXXX");
    const auto refuse = [&](const QString& reason) {
        if (error)
            *error = QStringLiteral("The %1 %2 cannot be made: %3.").arg(what, pattern, reason);
        return QString();
    };
    // In a temporary folder that others may write without the sticky bit, another user could
    // rename the folder or put anything in its place.
    QString reason;
    const int tempFd = OpenTempFolder(&reason);
    if (tempFd < 0)
        return refuse(reason);
    ::close(tempFd);

    // A program that was killed removed neither its folders nor their files (bodies, attachments):
    // the next program of the user does.
    RemoveAbandonedRunFolders();
    QByteArray native = QFile::encodeName(pattern);
    if (!::mkdtemp(native.data()))
        return refuse(ErrnoText());
    const QString folder = QFile::decodeName(native);
    if (!IsPrivateExchangeFolder(folder, error)) {
        ::rmdir(native.constData());
        return QString();
    }
    const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        const QString cause = ErrnoText();
        if (fd >= 0)
            ::close(fd);
        ::rmdir(native.constData());
        return refuse(cause);
    }
    MadeFolder made{st.st_dev, st.st_ino, OwnMark()};
    // Without a mark (this process's namespace cannot be told) the folder works all the same; only
    // nobody else will ever take it for abandoned.
    if (!made.mark.isEmpty() && !WriteMarkAt(fd, made.mark)) {
        const QString cause = ErrnoText();
        ::close(fd);
        ::rmdir(native.constData());
        return refuse(QStringLiteral("it cannot be marked with its program (%1)").arg(cause));
    }
    ::close(fd);
    QMutexLocker lock(&g_madeFoldersMutex);
    g_madeFolders.insert(folder, made);
    return WithTrailingSeparator(folder);
}

// Removes a folder that MakePrivateTempFolder of this process made with `prefix`, when its path
// still names that folder with its mark. True when nothing is left at the path.
bool RemoveOwnFolder(const QString& path, const QString& prefix) {
    const QString folder = WithoutTrailingSeparators(path);
    const QFileInfo info(folder);
    const int parentFd =
        ::open(QFile::encodeName(info.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parentFd < 0)
        return errno == ENOENT;
    const QByteArray name = QFile::encodeName(info.fileName());
    std::optional<MadeFolder> made;
    {
        QMutexLocker lock(&g_madeFoldersMutex);
        const auto found = g_madeFolders.constFind(folder);
        if (found != g_madeFolders.constEnd())
            made = found.value();
    }
    if (made && info.fileName().startsWith(prefix)) {
        const auto ours = [&](const QByteArray& mark, const struct stat& st) {
            return st.st_dev == made->device && st.st_ino == made->inode && mark == made->mark;
        };
        if (RemoveFolderAt(parentFd, name, folder, ours) == Removal::Removed) {
            QMutexLocker lock(&g_madeFoldersMutex);
            g_madeFolders.remove(folder);
        }
    }
    struct stat left {};
    const bool gone =
        ::fstatat(parentFd, name.constData(), &left, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT;
    ::close(parentFd);
    return gone;
}
} // namespace

int RemoveAbandonedRunFolders() {
    QString reason;
    const int tempFd = OpenTempFolder(&reason);
    if (tempFd < 0)
        return 0;
    // Process IDs mean something only in the namespace they were given in: a mark of another (a
    // program in a container sharing this temporary folder), or any mark when this process cannot
    // tell its own namespace, may name a program that is still going.
    const QString pidNamespace = CurrentPidNamespace();
    std::vector<QByteArray> names;
    const int listFd = pidNamespace.isEmpty() ? -1 : ::fcntl(tempFd, F_DUPFD_CLOEXEC, 0);
    if (DIR* dir = listFd >= 0 ? ::fdopendir(listFd) : nullptr) {
        while (const dirent* entry = ::readdir(dir)) {
            const QString name = QFile::decodeName(entry->d_name);
            if (IsFolderName(name, RunFolderPrefix()) || IsFolderName(name, PreviewFolderPrefix()))
                names.push_back(entry->d_name);
        }
        ::closedir(dir);
    } else if (listFd >= 0) {
        ::close(listFd);
    }
    const auto abandoned = [&](const QByteArray& text, const struct stat&) {
        FolderMark mark;
        return ParseMark(text, &mark) && mark.pidNamespace == pidNamespace &&
               LifeOfProcess(mark.identity) == ProcessLife::Gone;
    };
    const QString temp = QDir::tempPath();
    int removed = 0;
    for (const QByteArray& name : names) {
        if (RemoveFolderAt(tempFd, name, temp + QLatin1Char('/') + QFile::decodeName(name), abandoned) ==
            Removal::Removed)
            ++removed;
    }
    ::close(tempFd);
    return removed;
}

QString CreateRunExchangeFolder(QString* error) {
    return MakePrivateTempFolder(RunFolderPrefix(), QStringLiteral("exchange folder"), error);
}

bool RemoveRunExchangeFolder(const QString& path) {
    return RemoveOwnFolder(path, RunFolderPrefix());
}

QString CreatePreviewFolder(QString* error) {
    return MakePrivateTempFolder(PreviewFolderPrefix(), QStringLiteral("preview folder"), error);
}

bool RemovePreviewFolder(const QString& path) {
    return RemoveOwnFolder(path, PreviewFolderPrefix());
}

void SetPrivateFolderRemovalHook(const std::function<void(const QString& folder)>& hook) {
    QMutexLocker lock(&g_removalHookMutex);
    g_removalHook = hook;
}

qsizetype ReadFromFile(int fd, char* buffer, qsizetype size, qint64 offset) {
    qsizetype got = 0;
    while (got < size) {
        const ssize_t n = offset < 0 ? ::read(fd, buffer + got, size_t(size - got))
                                     : ::pread(fd, buffer + got, size_t(size - got), off_t(offset + got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += n;
    }
    return got;
}
