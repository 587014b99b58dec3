/*
 * Keeps the replaceable handlers behind the wizard's desktop and modal-dialog calls, and the
 * migration start pause. Each call falls back to Qt's own behaviour when its handler is empty. The
 * three std::function slots share one mutex, so any thread may swap or read them. The pause is a
 * lone atomic integer and needs no lock.
 */
#include "WizardSeams.h"

#include <QDesktopServices>
#include <QDialog>
#include <QUrl>

#include <atomic>
#include <mutex>

namespace {
std::mutex g_seamLock;
ShellOpenHandler g_shellOpen;
ModalDialogRunner g_modalRunner;
DialogFactory g_advanceSettingsFactory;
std::atomic<int> g_migrationStartPause{MIGRATION_START_PAUSE_MS};

// The old handler moves out and the new one in under the lock, so a concurrent Get sees one or the
// other, never a half-assigned slot.
template <class F> F Swap(F& slot, F replacement) {
    std::lock_guard<std::mutex> lock(g_seamLock);
    F previous = std::move(slot);
    slot = std::move(replacement);
    return previous;
}
// Returns a copy that the caller runs after the lock is released, so a handler may itself call a
// setter without deadlocking.
template <class F> F Get(const F& slot) {
    std::lock_guard<std::mutex> lock(g_seamLock);
    return slot;
}
} // namespace

bool ShellOpen(const QString& path) {
    if (const ShellOpenHandler handler = Get(g_shellOpen))
        return handler(path);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

ShellOpenHandler SetShellOpenHandler(ShellOpenHandler handler) {
    return Swap(g_shellOpen, std::move(handler));
}

int RunModalDialog(QDialog* dialog) {
    if (const ModalDialogRunner runner = Get(g_modalRunner))
        return runner(dialog);
    return dialog->exec();
}

ModalDialogRunner SetModalDialogRunner(ModalDialogRunner runner) {
    return Swap(g_modalRunner, std::move(runner));
}

DialogFactory AdvanceSettingsDialogFactory() {
    return Get(g_advanceSettingsFactory);
}

DialogFactory SetAdvanceSettingsDialogFactory(DialogFactory factory) {
    return Swap(g_advanceSettingsFactory, std::move(factory));
}

int MigrationStartPause() {
    return g_migrationStartPause.load();
}

// The former pause comes back: a test that sets 0 first gets 2000 and can restore it afterwards.
int SetMigrationStartPause(int milliseconds) {
    return g_migrationStartPause.exchange(milliseconds);
}
