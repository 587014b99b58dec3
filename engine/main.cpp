// Pavrel Engine: a windowless program that the main program starts once per migration run.
#include "EngineApp.h"

#include <QApplication>
#include <QStringList>

#include <cstdlib>

int main(int argc, char** argv) {
    // The engine shows nothing but an occasional question; without a display it must still run.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pavrel Engine"));
    QApplication::setQuitOnLastWindowClosed(false);
    // The whole command line, program path included, as the title is looked for in all of it.
    const QString commandLine = QApplication::arguments().join(' ');
    CEngineApp engine;
    return engine.InitInstance(commandLine);
}
