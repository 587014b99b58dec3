#include "OsPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>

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

QString GetRuntimeFolder(QString* error) {
    QString folder = qEnvironmentVariable("PAVREL_RUNTIME_DIR");
    if (folder.isEmpty()) {
        const QString xdg = qEnvironmentVariable("XDG_RUNTIME_DIR");
        folder = !xdg.isEmpty() && QFileInfo(xdg).isDir() ? xdg + QStringLiteral("/pavrel")
                                                          : QStringLiteral("/tmp/pavrel-run-%1").arg(::getuid());
    }
    // Every send looks its window up here, so a folder once found private is not checked again
    // while it stays the one configured.
    static QMutex verifiedMutex;
    static QString verified;
    {
        QMutexLocker lock(&verifiedMutex);
        if (folder == verified)
            return WithTrailingSeparator(folder);
    }
    if (!EnsurePrivateFolder(folder, error))
        return QString();
    QMutexLocker lock(&verifiedMutex);
    verified = folder;
    return WithTrailingSeparator(folder);
}
