#include "OsPaths.h"

#include "OsProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <utility>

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

QString GetPrivateTempFolder(QString* error) {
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

namespace {
QString RunFolderPrefix() {
    return QStringLiteral("pavrel-%1-").arg(::geteuid());
}

QString PreviewFolderPrefix() {
    return QStringLiteral("pavrel-preview-%1-").arg(::geteuid());
}

// The owner a run folder is marked with, as written: "<pid>:<start time>"; empty when the folder has
// no mark that is a regular file in that form.
QString ReadRunFolderOwner(const QString& folder) {
    const QByteArray path = QFile::encodeName(folder + QLatin1Char('/') + RUN_FOLDER_OWNER_FILE);
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return QString();
    struct stat st {};
    char text[64] = {};
    ssize_t length = -1;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
        length = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (length <= 0)
        return QString();
    const QString owner = QString::fromLatin1(text, int(length));
    static const QRegularExpression form(QStringLiteral("^[1-9][0-9]*:[0-9]+$"));
    return form.match(owner).hasMatch() ? owner : QString();
}

// Marks a new run folder with this process. Written under another name and renamed into place, so
// a run looking for abandoned folders meanwhile sees either no mark or the whole one.
void MarkRunFolderOwner(const QString& folder) {
    const QByteArray identity = ProcessIdentity(::getpid()).toLatin1();
    const QByteArray partial = QFile::encodeName(folder + QLatin1Char('/') + RUN_FOLDER_OWNER_FILE + ".new");
    const QByteArray mark = QFile::encodeName(folder + QLatin1Char('/') + RUN_FOLDER_OWNER_FILE);
    const int fd = ::open(partial.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    const bool written = ::write(fd, identity.constData(), size_t(identity.size())) == identity.size();
    ::close(fd);
    if (!written || ::rename(partial.constData(), mark.constData()) != 0)
        ::unlink(partial.constData());
}
} // namespace

int RemoveAbandonedRunFolders() {
    const QString temp = QDir::tempPath();
    int removed = 0;
    // A run's exchange folders and a program's preview folders are marked alike.
    for (const QString& prefix : {RunFolderPrefix(), PreviewFolderPrefix()}) {
        const QStringList names =
            QDir(temp).entryList({prefix + QStringLiteral("??????")},
                                 QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QString& name : names) {
            const QString folder = temp + QLatin1Char('/') + name;
            // Only our own private folders, judged without following a link.
            if (!IsPrivateExchangeFolder(folder, nullptr))
                continue;
            const QString owner = ReadRunFolderOwner(folder);
            if (owner.isEmpty())
                continue;
            if (ProcessIdentity(owner.section(QLatin1Char(':'), 0, 0).toLongLong()) == owner)
                continue; // its program is still going
            if (QDir(folder).removeRecursively())
                ++removed;
        }
    }
    return removed;
}

namespace {
// A new folder of this user only (mode 0700) from `prefix` and six random characters in the temporary
// folder; `what` names it in the error. Empty when it cannot be had.
QString MakePrivateTempFolder(const QString& prefix, const QString& what, QString* error) {
    const QString pattern = QDir::tempPath() + QLatin1Char('/') + prefix + QStringLiteral("XXXXXX");
    QByteArray native = QFile::encodeName(pattern);
    if (!::mkdtemp(native.data())) {
        const int code = errno;
        if (error)
            *error = QStringLiteral("The %1 %2 cannot be made: %3.")
                         .arg(what, pattern, QString::fromLocal8Bit(std::strerror(code)));
        return QString();
    }
    const QString folder = QFile::decodeName(native);
    if (!IsPrivateExchangeFolder(folder, error)) {
        ::rmdir(native.constData());
        return QString();
    }
    return WithTrailingSeparator(folder);
}
} // namespace

QString CreateRunExchangeFolder(QString* error) {
    // A run that was killed removed neither its folder nor its files (bodies, attachments): the next
    // run of the user does.
    RemoveAbandonedRunFolders();
    const QString folder = MakePrivateTempFolder(RunFolderPrefix(), QStringLiteral("exchange folder"), error);
    if (!folder.isEmpty())
        MarkRunFolderOwner(folder);
    return folder;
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

QString CreatePreviewFolder(QString* error) {
    return MakePrivateTempFolder(QStringLiteral("pavrel-preview-%1-").arg(::geteuid()),
                                 QStringLiteral("preview folder"), error);
}

void RemovePreviewFolder(const QString& path) {
    const QString name = QDir(path).dirName();
    if (!name.startsWith(PreviewFolderPrefix()) || !IsPrivateExchangeFolder(path, nullptr))
        return;
    QDir(path).removeRecursively();
}
