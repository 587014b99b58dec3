/*
 * Sends each folder or open-files request to a handler installed by a setter, or to Qt's own file
 * dialogs when none is installed. The two handlers are file-level globals that the setters swap
 * and the choosers read without a lock.
 */
#include "FileChooser.h"

#include <QDir>
#include <QFileDialog>

#include <utility>

namespace {
// An empty std::function tests false, which is what sends a chooser to the Qt dialog.
FolderChooser g_folderChooser;
OpenFilesChooser g_openFilesChooser;
} // namespace

QString ChooseFolder(QWidget* parent, const QString& title) {
    if (g_folderChooser)
        return g_folderChooser(parent, title);
    // Rooted at the user's desktop, as the shell's folder browser is; only folders can be chosen.
    return QFileDialog::getExistingDirectory(parent, title, QDir::homePath() + QStringLiteral("/Desktop"),
                                             QFileDialog::ShowDirsOnly);
}

QStringList ChooseOpenFiles(QWidget* parent, const QString& title, const QString& folder,
                            const QString& filter) {
    if (g_openFilesChooser)
        return g_openFilesChooser(parent, title, folder, filter);
    return QFileDialog::getOpenFileNames(parent, title, folder, filter);
}

FolderChooser SetFolderChooser(FolderChooser chooser) {
    // std::exchange returns the old handler, so a test can restore it by passing the return value
    // back to the same setter.
    return std::exchange(g_folderChooser, std::move(chooser));
}

OpenFilesChooser SetOpenFilesChooser(OpenFilesChooser chooser) {
    return std::exchange(g_openFilesChooser, std::move(chooser));
}
