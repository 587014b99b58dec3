// Pavrel Engine: a windowless program that the main program starts once per migration run.
#include "EngineApp.h"
#include "OsMessageBox.h"

#include <QApplication>
#include <QGuiApplication>
#include <QStringList>

#include <cstdlib>

int main(int argc, char** argv) {
    // The title is looked for in the whole command line as it was given, program path included: it
    // is read before QApplication takes out the options it knows (such as "-reverse" or "-style").
    QStringList given;
    for (int i = 0; i < argc; ++i)
        given << QString::fromLocal8Bit(argv[i]);
    const QString commandLine = given.join(' ');
    // The engine shows nothing but an occasional question; without a display it must still run.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The engine's event loop wakes for every record; Qt's own loop costs a fraction of the GLib one
    // there, and the engine needs nothing that only GLib gives.
    if (!std::getenv("QT_NO_GLIB"))
        ::setenv("QT_NO_GLIB", "1", 1);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pavrel Engine"));
    QApplication::setQuitOnLastWindowClosed(false);
    // Without a display nobody can answer the logout's question about a client still open on the
    // mailbox: the engine takes the box's default answer (Yes, close it) rather than keep the record
    // unanswered, and its sender waiting, for good.
    const QString platform = QGuiApplication::platformName();
    SetMessageBoxesUnseen(platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"));
    CEngineApp engine;
    return engine.InitInstance(commandLine);
}
