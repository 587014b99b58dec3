#pragma once
// Starting and ending programs. Searching and ending act only on processes of this user whose
// executable is exactly the given file, never on processes that merely share its name.
#include <QString>
#include <QStringList>

#include <functional>

class QObject;

// Through this environment variable StartDetachedProcess tells the started program who started it:
// the ProcessIdentity of the starting process. A detached program has no parent of its own to
// watch, and a process ID alone may belong to another process once its own has ended.
inline constexpr char STARTER_ENVIRONMENT_VARIABLE[] = "PAVREL_STARTED_BY";

// Starts `program` detached with `arguments`; true when the process was started. `environment`
// holds "NAME=value" entries set for the started process on top of this process's environment; the
// program also gets STARTER_ENVIRONMENT_VARIABLE naming this process.
bool StartDetachedProcess(const QString& program, const QStringList& arguments, qint64* pid = nullptr,
                          const QStringList& environment = {});

// "<pid>:<start time>" of a running process (the start time as the system counts it since boot),
// which no later process with the same ID shares; empty when no such process runs.
QString ProcessIdentity(qint64 pid);

// The pid namespace this process's IDs belong to, as the system names it ("pid:[4026531836]"): IDs of
// processes, and so ProcessIdentity, mean something only inside one namespace. Empty when it cannot
// be told, also when /proc shows another namespace's processes (it does not list this process under
// its own ID).
QString CurrentPidNamespace();

// Whether the process a ProcessIdentity named (in this process's pid namespace) still runs: Gone when
// no process has that ID, its process is a zombie or the ID now names a process started at another
// time; Unknown when that cannot be told (its entry cannot be read).
enum class ProcessLife { Running, Gone, Unknown };
ProcessLife LifeOfProcess(const QString& identity);

// For a program started through StartDetachedProcess: calls `onGone` once, on the thread of
// `context` (which owns the watch), when the process that started this one has ended; before
// returning when it has ended already or its ID now belongs to another process. False, and nothing
// is watched, when this process was not started that way.
bool WatchStarterProcess(QObject* context, const std::function<void()>& onGone);

// The ID of one process of this user (not this process) running the executable `exePath`, or 0.
qint64 FindProcessByExePath(const QString& exePath);

// Ends every process that FindProcessByExePath finds, with a bounded number of tries; returns how
// many were ended.
int KillProcessesByExePath(const QString& exePath);

// Ends the one process that `identity` (a ProcessIdentity) named, and only while that identity still
// holds: a process that has ended and whose ID now names another process is never touched. Waits up
// to `waitMs` for it to be gone. True when it is gone (also when it was gone already); false when it
// still runs or its life cannot be told.
bool KillProcessByIdentity(const QString& identity, int waitMs = 2000);

// True while a process with this ID exists (zombies count as gone).
bool IsProcessAlive(qint64 pid);
