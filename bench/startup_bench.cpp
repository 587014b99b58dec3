// Startup time of the main program: from starting a process to its main window shown and painted, on
// the sample Notes installation. Each sample is a fresh process (this program started again with
// --child), which builds the application, the main frame with its Notes session, image list and
// three steps, shows the frame maximised and reports once the first step has painted; the parent
// measures from the process start to that report. Runs on Qt's offscreen platform unless a display
// is set.
//
//     startup_bench [SAMPLES]        (default 15)
#include "MainFrame.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {
class PaintWatch : public QObject {
public:
    bool painted = false;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            painted = true;
        return QObject::eventFilter(watched, event);
    }
};

int RunChild(int argc, char** argv) {
    QApplication app(argc, argv);
    CMainFrame frame;
    if (!frame.Create())
        return 1;
    PaintWatch watch;
    QWidget* firstStep = frame.findChild<QWidget*>(QStringLiteral("step0"));
    if (!firstStep)
        return 1;
    firstStep->installEventFilter(&watch);
    frame.showMaximized();
    while (!watch.painted)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    std::printf("shown\n");
    std::fflush(stdout);
    return 0;
}
} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "--child")
        return RunChild(argc, argv);
    const int samples = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString bin = QCoreApplication::applicationDirPath();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PAVREL_NOTES_DIR", dir.filePath("notes"));
    if (!env.contains("DISPLAY") && !env.contains("QT_QPA_PLATFORM"))
        env.insert("QT_QPA_PLATFORM", "offscreen");
    QProcess sample;
    sample.setProcessEnvironment(env);
    sample.start(bin + "/pavrel-notesdata", {"--sample"});
    if (!sample.waitForFinished(120000) || sample.exitCode() != 0) {
        std::fprintf(stderr, "cannot build the sample installation\n");
        return 1;
    }
    std::vector<double> times;
    for (int i = 0; i < samples; ++i) {
        QProcess child;
        child.setProcessEnvironment(env);
        child.setWorkingDirectory(bin);
        QElapsedTimer timer;
        timer.start();
        child.start(QCoreApplication::applicationFilePath(), {"--child"});
        while (!child.canReadLine() && child.state() != QProcess::NotRunning)
            child.waitForReadyRead(10);
        const double ms = timer.nsecsElapsed() / 1e6;
        if (!child.readLine().startsWith("shown")) {
            std::fprintf(stderr, "the window was not shown: %s\n", child.readAllStandardError().constData());
            return 1;
        }
        child.waitForFinished(10000);
        times.push_back(ms);
    }
    std::sort(times.begin(), times.end());
    std::printf("start to main window shown, %d samples: median %.0f ms, best %.0f ms, worst %.0f ms "
                "(target under 1000 ms)\n",
                samples, times[times.size() / 2], times.front(), times.back());
    return 0;
}
