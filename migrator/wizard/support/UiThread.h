#pragma once
// The wizard's thread rules in one place. Widgets belong to the user-interface thread. A worker that
// changes what a widget shows hands the change to RunOnUiThread; a widget method that a worker could
// reach and that is not such a queued entry starts with ASSERT_UI_THREAD(), so that a direct call
// from a worker fails at once in the tests rather than corrupting the window now and then.
//
// ASSERT_UI_THREAD() is in every build and checks where the checks are switched on: by the
// environment variable PAVREL_UI_THREAD_CHECKS=1, which the test programs set for themselves and for
// every program they start (tests/support/TestMain.cpp), and in debug builds unless the variable is 0.
// The program a user runs has them off, so one build serves the program and the tests and neither
// rebuilds the other's work.
#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QThread>

#include <utility>

// True on the thread that runs the application's event loop, the one the widgets live on.
inline bool IsUiThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// Runs `call` at once when called on the user-interface thread. From any other thread it is queued
// to `receiver` (an object of the user-interface thread, usually the widget the call changes) and
// runs there after every call queued to the window before it; a call still queued when `receiver`
// is destroyed is dropped. The calling thread never waits.
template <class F> void RunOnUiThread(QObject* receiver, F&& call) {
    if (IsUiThread())
        std::forward<F>(call)();
    else
        QMetaObject::invokeMethod(receiver, std::forward<F>(call), Qt::QueuedConnection);
}

// Ends the program with a fatal message of the category "pavrel.wizard" naming `method`, which ran
// off the user-interface thread.
[[noreturn]] void FailOffUiThread(const char* method);

// True when widget methods check their thread (ASSERT_UI_THREAD does something). Read once, from the
// environment, at the first call.
bool UiThreadChecksEnabled();

#define ASSERT_UI_THREAD()                                                                                   \
    do {                                                                                                     \
        if (UiThreadChecksEnabled() && !IsUiThread())                                                        \
            FailOffUiThread(Q_FUNC_INFO);                                                                    \
    } while (false)
