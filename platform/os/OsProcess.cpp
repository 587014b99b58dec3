#include "OsProcess.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <csignal>
#include <memory>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {
constexpr int kMaxKillRounds = 64;
constexpr int kWaitStepMs = 10;
constexpr int kWaitRounds = 200; // two seconds for one process to vanish
constexpr int kStarterPollMs = 500;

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
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& entry : environment) {
        const qsizetype equals = entry.indexOf('=');
        if (equals > 0)
            env.insert(entry.left(equals), entry.mid(equals + 1));
    }
    env.insert(QString::fromLatin1(STARTER_ENVIRONMENT_VARIABLE), ProcessIdentity(::getpid()));
    process.setProcessEnvironment(env);
    process.setProgram(program);
    process.setArguments(arguments);
    return process.startDetached(pid);
}

QString ProcessIdentity(qint64 pid) {
    if (pid <= 0)
        return QString();
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray line = stat.readAll();
    // After the name in parentheses (which may itself hold blanks): the state is the first field
    // and the start time the twentieth.
    const int close = line.lastIndexOf(')');
    if (close < 0)
        return QString();
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    if (fields.size() < 20 || fields[0] == "Z" || fields[0] == "X")
        return QString();
    return QStringLiteral("%1:%2").arg(pid).arg(QString::fromLatin1(fields[19]));
}

bool WatchStarterProcess(QObject* context, const std::function<void()>& onGone) {
    const QString identity = qEnvironmentVariable(STARTER_ENVIRONMENT_VARIABLE);
    if (identity.isEmpty())
        return false;
    const qint64 pid = identity.section(':', 0, 0).toLongLong();
    int pidFd = -1;
#ifdef SYS_pidfd_open
    if (pid > 0)
        pidFd = int(::syscall(SYS_pidfd_open, pid_t(pid), 0));
#endif
    // Checked once the descriptor is held, so the descriptor stands for the process checked.
    if (ProcessIdentity(pid) != identity) {
        if (pidFd >= 0)
            ::close(pidFd);
        onGone();
        return true;
    }
    auto fired = std::make_shared<bool>(false);
    auto once = [onGone, fired] {
        if (*fired)
            return;
        *fired = true;
        onGone();
    };
    if (pidFd >= 0) {
        // A process descriptor becomes readable when its process ends.
        auto* notifier = new QSocketNotifier(qintptr(pidFd), QSocketNotifier::Read, context);
        QObject::connect(notifier, &QSocketNotifier::activated, context, [notifier, once] {
            notifier->setEnabled(false);
            once();
        });
        QObject::connect(notifier, &QObject::destroyed, [pidFd] { ::close(pidFd); });
        return true;
    }
    // A system without process descriptors: look now and then.
    auto* timer = new QTimer(context);
    QObject::connect(timer, &QTimer::timeout, context, [timer, pid, identity, once] {
        if (ProcessIdentity(pid) == identity)
            return;
        timer->stop();
        once();
    });
    timer->start(kStarterPollMs);
    return true;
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
