#include "PavrelEmlConverterGuiApp.h"

#include "MainFrame.h"
#include "OsMessageBox.h"
#include "OsPaths.h"

#include <QApplication>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>

QString SingleInstanceLockPath() {
    QString error;
    const QString folder = GetRuntimeFolder(&error);
    if (folder.isEmpty())
        return QString();
    QString name = SINGLE_INSTANCE_NAME;
    name.replace(QLatin1Char('\\'), QLatin1Char('_'));
    return folder + (folder.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/")) + name +
           QStringLiteral(".lock");
}

std::unique_ptr<QLockFile> TakeSingleInstanceLock() {
    const QString path = SingleInstanceLockPath();
    if (path.isEmpty())
        return nullptr;
    auto lock = std::make_unique<QLockFile>(path);
    // Only a dead owner makes a lock stale, however old it is.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0))
        return nullptr;
    return lock;
}

bool HasDisplay() {
    for (const char* variable : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(variable);
        if (value && *value)
            return true;
    }
    return false;
}

namespace {
// Quotes `text` for a POSIX shell: in single quotes, each quote inside closed, escaped and reopened.
QString ShellQuoted(QString text) {
    return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QLatin1String("'\\''")) + QLatin1Char('\'');
}

// The one line printed when there is no display: a command that starts this program in its own
// folder under a virtual display. The program runs in its own folder (Help looks for the guide in
// the folder it starts in) and the user may be anywhere, so the command names that folder whole. It
// is read from /proc, since Qt tells it only once an application object stands.
QString NoDisplayHint() {
    const QFileInfo program(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath());
    return QStringLiteral(
               "Pavrel Migrator needs a display and none is set (DISPLAY is empty); run it under a "
               "virtual display: cd %1 && xvfb-run -a %2")
        .arg(ShellQuoted(program.absolutePath()), ShellQuoted(QStringLiteral("./") + program.fileName()));
}
} // namespace

bool CPavrelEmlConverterGuiApp::InitInstance() {
    m_instanceLock = TakeSingleInstanceLock();
    if (!m_instanceLock) {
        OsMessageBox(MSG_ANOTHER_INSTANCE, APP_TITLE, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    return true;
}

int CPavrelEmlConverterGuiApp::Run() {
    if (!InitInstance())
        return 1;
    auto frame = std::make_unique<CMainFrame>();
    if (!frame->Create())
        return 1;
    frame->showMaximized();
    return QApplication::exec();
}

int PavrelMigratorMain(int argc, char** argv) {
    if (!HasDisplay()) {
        std::fprintf(stderr, "%s\n", NoDisplayHint().toLocal8Bit().constData());
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(APP_TITLE);
    CPavrelEmlConverterGuiApp theApp;
    return theApp.Run();
}
