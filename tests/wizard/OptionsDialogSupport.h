#pragma once
// What the tests of the options sheet and the database dialogs share: message boxes answered and
// recorded through the message-box seam, and a way to act on a modal dialog that the code under test
// runs with its own event loop.
#include "OsMessageBox.h"
#include "TestSupport.h"

#include <QApplication>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <utility>

// Records every box and answers it with `reply` (or, for a question, `questionReply`).
class MessageBoxRecorder {
public:
    MessageBoxRecorder() {
        m_previous = SetMessageBoxHandler([this](const QString& text, const QString&, unsigned flags) {
            texts.append(text);
            if (onBox)
                onBox(text);
            return (flags & 0xF) == MB_YESNO ? questionReply : IDOK;
        });
    }
    ~MessageBoxRecorder() { SetMessageBoxHandler(m_previous); }
    MessageBoxRecorder(const MessageBoxRecorder&) = delete;
    MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

    QStringList Take() { return std::exchange(texts, {}); }

    QStringList texts;
    int questionReply = IDYES;
    std::function<void(const QString&)> onBox;

private:
    MessageBoxHandler m_previous;
};

// Once a modal dialog of type T is up, runs `act` on it (from the dialog's own event loop). Polls,
// so it can be armed before the call that opens the dialog.
template <class T> void WhenModal(std::function<void(T*)> act) {
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            act(dialog);
        }
    });
    timer->start();
}
