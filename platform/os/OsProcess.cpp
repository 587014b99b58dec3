#include "OsProcess.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QThread>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr int kMaxKillRounds = 64;
constexpr int kWaitStepMs = 10;
constexpr int kWaitRounds = 200; // two seconds for one process to vanish

QString ExecutableOf(const QString& procEntry) {
    QString target = QFile::symLinkTarget(procEntry + QStringLiteral("/exe"));
    // A program file that was replaced while it runs still names the same path.
    const QString deleted = QStringLiteral(" (deleted)");
    if (target.endsWith(deleted))
        target.chop(deleted.size());
    return target;
}

bool IsZombieOrGone(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    const int close = line.lastIndexOf(')');
    return close < 0 || close + 2 >= line.size() || line.at(close + 2) == 'Z' || line.at(close + 2) == 'X';
}
} // namespace

bool StartDetachedProcess(const QString& program, const QStringList& arguments, qint64* pid,
                          const QStringList& environment) {
    if (environment.isEmpty())
        return QProcess::startDetached(program, arguments, QString(), pid);
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& entry : environment) {
        const qsizetype equals = entry.indexOf('=');
        if (equals > 0)
            env.insert(entry.left(equals), entry.mid(equals + 1));
    }
    process.setProcessEnvironment(env);
    process.setProgram(program);
    process.setArguments(arguments);
    return process.startDetached(pid);
}

bool IsProcessAlive(qint64 pid) {
    if (pid <= 0)
        return false;
    if (::kill(pid_t(pid), 0) != 0 && errno != EPERM)
        return false;
    return !IsZombieOrGone(pid);
}

qint64 FindProcessByExePath(const QString& exePath) {
    const QString wanted = QFileInfo(exePath).canonicalFilePath().isEmpty()
                               ? QFileInfo(exePath).absoluteFilePath()
                               : QFileInfo(exePath).canonicalFilePath();
    const uid_t self = ::getuid();
    const qint64 ownPid = ::getpid();
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool numeric = false;
        const qint64 pid = entry.toLongLong(&numeric);
        if (!numeric || pid == ownPid)
            continue;
        const QString path = QStringLiteral("/proc/") + entry;
        struct stat st {};
        if (::stat(QFile::encodeName(path).constData(), &st) != 0 || st.st_uid != self)
            continue;
        if (ExecutableOf(path) == wanted && !IsZombieOrGone(pid))
            return pid;
    }
    return 0;
}

int KillProcessesByExePath(const QString& exePath) {
    int ended = 0;
    QSet<qint64> tried;
    for (int round = 0; round < kMaxKillRounds; ++round) {
        const qint64 pid = FindProcessByExePath(exePath);
        if (pid == 0)
            break;
        if (tried.contains(pid))
            break; // it survived a kill and its wait: give up rather than loop
        tried.insert(pid);
        if (::kill(pid_t(pid), SIGKILL) != 0)
            continue;
        for (int i = 0; i < kWaitRounds && IsProcessAlive(pid); ++i)
            QThread::msleep(kWaitStepMs);
        if (!IsProcessAlive(pid))
            ++ended;
    }
    return ended;
}
