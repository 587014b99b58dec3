// pavrel-screenshot OUTPUT.png
//
// Opens the main window as the program does at start (on the Notes installation the environment
// names), lets it settle and saves a picture of it. Under a real or virtual display the picture is
// the whole screen, window frame included; on Qt's offscreen platform it is the window's own pixels.
// Exit code 0 when the picture was written, 1 when the window could not be made or the file not
// written, 2 for wrong arguments.
#include "MainFrame.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <QScreen>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: pavrel-screenshot OUTPUT.png\n");
        return 2;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(APP_TITLE);
    const QString output = QString::fromLocal8Bit(argv[1]);
    CMainFrame frame;
    if (!frame.Create())
        return 1;
    frame.showMaximized();
    // Give the window manager time to place and maximise the window and the window time to paint.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 1500)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    QPixmap picture;
    if (QApplication::platformName() == QLatin1String("offscreen"))
        picture = frame.grab();
    else if (QScreen* screen = QApplication::primaryScreen())
        picture = screen->grabWindow(0);
    if (picture.isNull() || !picture.save(output, "PNG")) {
        std::fprintf(stderr, "pavrel-screenshot: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
