#pragma once
// Starting and ending programs. Searching and ending act only on processes of this user whose
// executable is exactly the given file, never on processes that merely share its name.
#include <QString>
#include <QStringList>

// Starts `program` detached with `arguments`; true when the process was started. `environment`
// holds "NAME=value" entries set for the started process on top of this process's environment.
bool StartDetachedProcess(const QString& program, const QStringList& arguments, qint64* pid = nullptr,
                          const QStringList& environment = {});

// The ID of one process of this user (not this process) running the executable `exePath`, or 0.
qint64 FindProcessByExePath(const QString& exePath);

// Ends every process that FindProcessByExePath finds, with a bounded number of tries; returns how
// many were ended.
int KillProcessesByExePath(const QString& exePath);

// True while a process with this ID exists (zombies count as gone).
bool IsProcessAlive(qint64 pid);
