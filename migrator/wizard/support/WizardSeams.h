#pragma once
// The points where the wizard would wait for a person or hand something to the desktop: opening a
// file with the desktop's viewer, running a modal dialog, and making the dialogs that the main
// frame's commands start. Production code uses the real thing; a test swaps one in a line and gets
// the previous one back to restore it.
#include <QString>

#include <functional>

class QDialog;
class QWidget;

// Opens a local file with the desktop's viewer (the help file). True when the desktop took it.
using ShellOpenHandler = std::function<bool(const QString& path)>;
bool ShellOpen(const QString& path);
ShellOpenHandler SetShellOpenHandler(ShellOpenHandler handler);

// Runs a modal dialog and returns its result (QDialog::exec by default).
using ModalDialogRunner = std::function<int(QDialog* dialog)>;
int RunModalDialog(QDialog* dialog);
ModalDialogRunner SetModalDialogRunner(ModalDialogRunner runner);

// The maker of the advanced settings dialog for the Tools command that a test set (empty: the main
// frame makes CDlgAdvanceSettings); a factory may give null for no dialog.
using DialogFactory = std::function<QDialog*(QWidget* parent)>;
DialogFactory AdvanceSettingsDialogFactory();
DialogFactory SetAdvanceSettingsDialogFactory(DialogFactory factory);

// The pause between the migration step's warning and its worker's start, in which other Notes work
// that honours its stop ends.
constexpr int MIGRATION_START_PAUSE_MS = 2000;
// The pause in milliseconds (MIGRATION_START_PAUSE_MS unless a test set another); returns the
// previous one.
int MigrationStartPause();
int SetMigrationStartPause(int milliseconds);
