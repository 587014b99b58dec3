/*
 * Holds the out-of-line parts of the thread checks: the fatal report for a call made off the
 * user-interface thread, and the switch that decides, once per process, whether the checks run.
 */
#include "UiThread.h"

#include <QMessageLogger>

#include <cstdlib>

namespace {
const char* const UI_THREAD_LOG_CATEGORY = "pavrel.wizard";
const char* const UI_THREAD_CHECKS_VARIABLE = "PAVREL_UI_THREAD_CHECKS";
} // namespace

void FailOffUiThread(const char* method) {
    const QByteArray thread = QThread::currentThread()->objectName().toUtf8();
    QMessageLogger(nullptr, 0, nullptr, UI_THREAD_LOG_CATEGORY)
        .fatal("%s ran off the user-interface thread (on thread \"%s\"); widgets are touched on that thread "
               "only, a worker reaches them through RunOnUiThread",
               method, thread.constData());
    std::abort(); // fatal() does not return; this keeps the promise for the compiler
}

bool UiThreadChecksEnabled() {
    // A function-local static is set up once and thread-safely, so the environment is read only at
    // the first call and later changes to it are ignored.
    static const bool enabled = [] {
        bool set = false;
        const int value = qEnvironmentVariableIntValue(UI_THREAD_CHECKS_VARIABLE, &set);
#if defined(NDEBUG)
        // Release build: the checks are on only when the variable holds a nonzero integer, so an
        // unset or unreadable value leaves them off.
        return set && value != 0;
#else
        // Debug build: the checks are on unless the variable holds the integer 0.
        return !set || value != 0;
#endif
    }();
    return enabled;
}
