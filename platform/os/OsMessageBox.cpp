/*
 * Routes every message box through one replaceable handler, taking Win32-style button and icon
 * flags and answering with Win32 reply codes. The default handler tries three outlets in order:
 * the test log named by the environment, standard error when there is no QApplication or boxes are
 * set unseen, and otherwise a QMessageBox on the application's thread, which a worker thread
 * reaches through a blocking queued call. The handler and the unseen flag are the shared state,
 * set through SetMessageBoxHandler and SetMessageBoxesUnseen.
 */
#include "OsMessageBox.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QMutex>
#include <QThread>

#include <atomic>
#include <cstdio>

namespace {
QMutex g_handlerMutex;
MessageBoxHandler g_handler;
std::atomic<bool> g_bUnseen{false};

// The answer when no person can answer: Yes for the two yes/no sets, OK for every other set,
// OK/Cancel included.
int FirstButton(unsigned flags) {
    switch (flags & 0xF) {
    case MB_YESNO:
    case MB_YESNOCANCEL:
        return IDYES;
    default:
        return IDOK;
    }
}

int ShowQtBox(const QString& text, const QString& caption, unsigned flags) {
    QMessageBox box;
    // A box often quotes a path, a folder name or a subject: shown as it is, never read as markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    // A screen reader reads the text as the label's name: one line, where the box shows several.
    for (QLabel* label : box.findChildren<QLabel*>())
        if (label->text() == text)
            label->setAccessibleName(text.simplified());
    box.setWindowTitle(caption.isEmpty() ? QCoreApplication::applicationName() : caption);
    // The second nibble picks the icon; MB_ICONEXCLAMATION and any unlisted value fall to Warning.
    switch (flags & 0xF0) {
    case MB_ICONERROR:
        box.setIcon(QMessageBox::Critical);
        break;
    case MB_ICONQUESTION:
        box.setIcon(QMessageBox::Question);
        break;
    case MB_ICONINFORMATION:
        box.setIcon(QMessageBox::Information);
        break;
    default:
        box.setIcon(QMessageBox::Warning);
        break;
    }
    switch (flags & 0xF) {
    case MB_YESNO:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    case MB_YESNOCANCEL:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    case MB_OKCANCEL:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    default:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    }
    // The result is mapped back to the Win32 codes; Ok and any result not listed here read as
    // IDOK.
    switch (box.exec()) {
    case QMessageBox::Yes:
        return IDYES;
    case QMessageBox::No:
        return IDNO;
    case QMessageBox::Cancel:
        return IDCANCEL;
    default:
        return IDOK;
    }
}

int DefaultHandler(const QString& text, const QString& caption, unsigned flags) {
    // The test log comes before the unseen and no-application checks, and a reply number is
    // returned as given, even one that is no button of this set.
    const QString logPath = qEnvironmentVariable("PAVREL_MESSAGEBOX_LOG");
    if (!logPath.isEmpty()) {
        QFile log(logPath);
        if (log.open(QIODevice::Append))
            log.write((caption + '|' + text + '\n').toUtf8());
        bool ok = false;
        const int reply = qEnvironmentVariableIntValue("PAVREL_MESSAGEBOX_REPLY", &ok);
        return ok ? reply : FirstButton(flags);
    }
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app || g_bUnseen) {
        std::fprintf(stderr, "%s\n", qPrintable(text));
        return FirstButton(flags);
    }
    // On the application's own thread the box runs at once, because a blocking queued call to that
    // same thread would never return.
    if (QThread::currentThread() == app->thread())
        return ShowQtBox(text, caption, flags);
    // Stays the answer if the queued call is never delivered; capturing by reference holds because
    // the worker blocks until the lambda has run.
    int result = FirstButton(flags);
    QMetaObject::invokeMethod(
        app, [&] { result = ShowQtBox(text, caption, flags); }, Qt::BlockingQueuedConnection);
    return result;
}
} // namespace

int OsMessageBox(const QString& text, const QString& caption, unsigned flags) {
    // Copied under the lock and called outside it, so a handler may itself show a box or replace
    // the handler without deadlocking.
    MessageBoxHandler handler;
    {
        QMutexLocker lock(&g_handlerMutex);
        handler = g_handler;
    }
    return handler ? handler(text, caption, flags) : DefaultHandler(text, caption, flags);
}

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) {
    QMutexLocker lock(&g_handlerMutex);
    // The previous handler is handed back so a test can restore it afterwards.
    MessageBoxHandler previous = std::move(g_handler);
    g_handler = std::move(handler);
    return previous;
}

void SetMessageBoxesUnseen(bool unseen) {
    g_bUnseen = unseen;
}
