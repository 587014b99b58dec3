#include "UiThread.h"

#include <QMessageLogger>

#include <cstdlib>

namespace {
const char* const UI_THREAD_LOG_CATEGORY = "pavrel.wizard";
}

void FailOffUiThread(const char* method) {
    const QByteArray thread = QThread::currentThread()->objectName().toUtf8();
    QMessageLogger(nullptr, 0, nullptr, UI_THREAD_LOG_CATEGORY)
        .fatal("%s ran off the user-interface thread (on thread \"%s\"); widgets are touched on that thread "
               "only, a worker reaches them through RunOnUiThread",
               method, thread.constData());
    std::abort(); // fatal() does not return; this keeps the promise for the compiler
}

bool UiThreadChecksEnabled() {
#if defined(PAVREL_UI_THREAD_CHECKS)
    return true;
#else
    return false;
#endif
}
