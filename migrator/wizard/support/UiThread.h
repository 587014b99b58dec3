#pragma once
// The wizard's thread rules in one place. Widgets belong to the user-interface thread. A worker that
// changes what a widget shows hands the change to RunOnUiThread; a widget method that a worker could
// reach and that is not such a queued entry starts with ASSERT_UI_THREAD(), so that a direct call
// from a worker fails at once in the tests rather than corrupting the window now and then.
//
// ASSERT_UI_THREAD() is compiled in where PAVREL_UI_THREAD_CHECKS is defined (the CMake option of
// the same name, on by default and in debug builds; scripts/run.sh builds the program without it);
// elsewhere it is nothing. The definition is private to the wizard's library, so the macro belongs in
// the wizard's .cpp files only, never in an inline function of a header that other targets include.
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

// True when this build checks the thread of widget methods (ASSERT_UI_THREAD does something).
bool UiThreadChecksEnabled();

#if defined(PAVREL_UI_THREAD_CHECKS)
#define ASSERT_UI_THREAD()                                                                                   \
    do {                                                                                                     \
        if (!IsUiThread())                                                                                   \
            FailOffUiThread(Q_FUNC_INFO);                                                                    \
    } while (false)
#else
#define ASSERT_UI_THREAD()                                                                                   \
    do {                                                                                                     \
    } while (false)
#endif
