#pragma once
// Small helpers shared by the test programs.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QString>

#include <atomic>
#include <functional>
#include <ostream>
#include <thread>

// Lets test assertions print QStrings.
inline std::ostream& operator<<(std::ostream& out, const QString& text) {
    return out << text.toStdString();
}

// Runs `work` on a thread of its own while this thread keeps handling events (windows of this
// process answer the messages that `work` sends, directly or through another process). Returns when
// `work` has finished.
inline void RunOffThread(const std::function<void()>& work) {
    std::atomic<bool> done{false};
    std::thread worker([&] {
        work();
        done = true;
    });
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    worker.join();
}

// Handles events until `condition` holds or `timeoutMs` has passed; returns the condition's value.
inline bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 5000) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// True while the process `pid` stands stopped (SIGSTOP, or an engine held through
// ENGINE_HOLD_AFTER_ITEM_ENV): the state /proc gives it after its name is "T".
inline bool IsProcessHeld(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (pid <= 0 || !stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    const qsizetype nameEnd = line.lastIndexOf(')');
    return nameEnd >= 0 && line.size() > nameEnd + 2 && (line[nameEnd + 2] == 'T' || line[nameEnd + 2] == 't');
}
