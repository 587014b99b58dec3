// Pavrel Migrator. Until the wizard's steps are built, the program opens its main window empty.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pavrel Migrator"));
    QMainWindow frame;
    frame.setWindowTitle(QStringLiteral("Pavrel Migrator"));
    frame.showMaximized();
    return app.exec();
}
