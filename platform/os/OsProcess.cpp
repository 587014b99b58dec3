#include "OsProcess.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <memory>

#include <fcntl.h>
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

// What a process's /proc entry says of it: its state letter and its start time (as the system counts
// it since boot). `missing` when no process has the ID; neither `read` nor `missing` when the entry
// is there but cannot be read or understood.
struct ProcessStat {
    bool read = false;
    bool missing = false;
    char state = 0;
    QByteArray startTime;
};

ProcessStat ReadProcessStat(qint64 pid) {
    ProcessStat result;
    if (pid <= 0)
        return result;
    const QByteArray path = "/proc/" + QByteArray::number(pid) + "/stat";
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        result.missing = errno == ENOENT || errno == ESRCH;
        return result;
    }
    char buffer[4096];
    ssize_t length;
    do
        length = ::read(fd, buffer, sizeof buffer);
    while (length < 0 && errno == EINTR);
    const int readError = errno;
    ::close(fd);
    if (length <= 0) {
        // A process that ends between the open and the read leaves an empty entry behind.
        result.missing = length == 0 || readError == ESRCH;
        return result;
    }
    const QByteArray line(buffer, int(length));
    // After the name in parentheses (which may itself hold blanks): the state is the first field
    // and the start time the twentieth.
    const int close = line.lastIndexOf(')');
    if (close < 0)
        return result;
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    if (fields.size() < 20 || fields[0].size() != 1)
        return result;
    result.read = true;
    result.state = fields[0].at(0);
    result.startTime = fields[19];
    return result;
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
    const ProcessStat stat = ReadProcessStat(pid);
    if (!stat.read || stat.state == 'Z' || stat.state == 'X')
        return QString();
    return QStringLiteral("%1:%2").arg(pid).arg(QString::fromLatin1(stat.startTime));
}

QString CurrentPidNamespace() {
    // /proc mounted for another namespace would name other processes by the IDs this process knows.
    char self[32];
    const ssize_t selfLength = ::readlink("/proc/self", self, sizeof self);
    if (selfLength <= 0 || QByteArray(self, int(selfLength)) != QByteArray::number(qint64(::getpid())))
        return QString();
    char name[64];
    const ssize_t length = ::readlink("/proc/self/ns/pid", name, sizeof name);
    if (length <= 0 || length == ssize_t(sizeof name))
        return QString();
    const QByteArray text(name, int(length));
    const QByteArray number = text.mid(5, text.size() - 6);
    const bool digits =
        !number.isEmpty() && number.size() <= 20 &&
        std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; });
    return text.startsWith("pid:[") && text.endsWith(']') && digits ? QString::fromLatin1(text) : QString();
}

ProcessLife LifeOfProcess(const QString& identity) {
    const qsizetype colon = identity.indexOf(QLatin1Char(':'));
    bool numeric = false;
    const qint64 pid = identity.left(colon).toLongLong(&numeric);
    if (colon <= 0 || !numeric || pid <= 0)
        return ProcessLife::Unknown;
    const ProcessStat stat = ReadProcessStat(pid);
    if (stat.missing)
        return ProcessLife::Gone;
    if (!stat.read)
        return ProcessLife::Unknown;
    if (stat.state == 'Z' || stat.state == 'X' || stat.startTime != identity.mid(colon + 1).toLatin1())
        return ProcessLife::Gone;
    return ProcessLife::Running;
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

bool KillProcessByIdentity(const QString& identity, int waitMs) {
    const qint64 pid = identity.section(QLatin1Char(':'), 0, 0).toLongLong();
    if (pid <= 0 || pid == ::getpid())
        return false;
    int pidFd = -1;
#ifdef SYS_pidfd_open
    pidFd = int(::syscall(SYS_pidfd_open, pid_t(pid), 0));
#endif
    // Checked once the descriptor is held: the signal then goes to the process that was checked,
    // even if it ends and its ID is taken meanwhile.
    const ProcessLife life = LifeOfProcess(identity);
    if (life != ProcessLife::Running) {
        if (pidFd >= 0)
            ::close(pidFd);
        return life == ProcessLife::Gone;
    }
    bool signalled = false;
    bool sentThroughDescriptor = false;
#ifdef SYS_pidfd_send_signal
    if (pidFd >= 0) {
        signalled = ::syscall(SYS_pidfd_send_signal, pidFd, SIGKILL, nullptr, 0) == 0;
        sentThroughDescriptor = signalled || errno != ENOSYS;
    }
#endif
    if (pidFd >= 0)
        ::close(pidFd);
    // A system without process descriptors: the ID was checked a moment ago.
    if (!sentThroughDescriptor)
        signalled = ::kill(pid_t(pid), SIGKILL) == 0;
    if (!signalled)
        return LifeOfProcess(identity) == ProcessLife::Gone;
    for (int waited = 0; waited < waitMs && LifeOfProcess(identity) == ProcessLife::Running;
         waited += kWaitStepMs)
        QThread::msleep(kWaitStepMs);
    return LifeOfProcess(identity) == ProcessLife::Gone;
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
