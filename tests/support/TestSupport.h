#pragma once
// Small helpers shared by the test programs.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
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
