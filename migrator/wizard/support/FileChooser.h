#pragma once
// The file and folder choosers of the wizard's dialogs. Every chooser goes through here so that tests
// can answer it without a screen: a test installs a handler and the dialog gets the handler's answer
// as if the user had picked it.
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

// Asks for one existing folder; "" when the user cancels.
using FolderChooser = std::function<QString(QWidget* parent, const QString& title)>;
// Asks for files to open (several may be chosen), starting in `folder` (empty: the working
// directory); an empty list when the user cancels. `filter` is in the form Qt's file dialog takes
// ("NSF File(*.nsf)").
using OpenFilesChooser = std::function<QStringList(QWidget* parent, const QString& title,
                                                   const QString& folder, const QString& filter)>;

QString ChooseFolder(QWidget* parent, const QString& title);
QStringList ChooseOpenFiles(QWidget* parent, const QString& title, const QString& folder,
                            const QString& filter);

// Replace the chooser (tests); each returns the previous one. Empty restores the system's dialog.
FolderChooser SetFolderChooser(FolderChooser chooser);
OpenFilesChooser SetOpenFilesChooser(OpenFilesChooser chooser);
