#pragma once
// What the tests of the options sheet, the database dialogs and the steps share: message boxes
// answered and recorded through the message-box seam, a way to act on a modal dialog that the code
// under test runs with its own event loop, and the options sheet answered for an Export.
#include "FilterAndMigrationPropertySheet.h"
#include "GroupWiseMailBoxDestination.h"
#include "OsMessageBox.h"
#include "TestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QStringList>
#include <QTest>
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
// so it can be armed before the call that opens the dialog. The watch belongs to `owner` when one is
// given, so a dialog that never came leaves no watch behind once the owner is gone.
template <class T> void WhenModalWhile(QObject* owner, std::function<void(T*)> act) {
    auto* timer = new QTimer(owner);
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

// True once `window` is the active window, so its keys go to its focused control; asks for it again
// while it waits, as a window manager gives it on a click.
inline bool ActivateWindow(QWidget* window) {
    return WaitFor([window] {
        if (QApplication::activeWindow() == window)
            return true;
        window->activateWindow();
        return false;
    });
}

template <class T> void WhenModal(std::function<void(T*)> act) {
    WhenModalWhile<T>(nullptr, std::move(act));
}

// Answers the options sheet of an Export: `destination` on its first page, the other pages as they
// stand, then Finish.
inline void FinishOptionsSheet(CFilterAndMigrationPropertySheet* sheet, const QString& destination) {
    sheet->m_pDestinationPage->m_editDestination->setText(destination);
    for (int page = 0; page < 3; ++page)
        QTest::mouseClick(sheet->button(QWizard::NextButton), Qt::LeftButton);
    QTest::mouseClick(sheet->button(QWizard::FinishButton), Qt::LeftButton);
}
