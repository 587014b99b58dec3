// pavrel-screenshot [--size WIDTHxHEIGHT] [--folder-step DATABASE] OUTPUT.png
//
// Opens the main window as the program does at start (on the Notes installation the environment
// names), maximised or, with --size, at that size, lets it settle and saves a picture of it. With --folder-step it first opens the local
// DATABASE in the folder selection step as Preview does, clicks its inbox (or its first folder) and
// the first item, and pictures the step with that item's preview. Under a real or virtual display the picture
// is the whole screen, window frame included; on Qt's offscreen platform it is the window's own pixels. Exit
// code 0 when the picture was written, 1 when the window could not be made or the file not written, 2 for
// wrong arguments.
#include "2QuenlyFolderTreeView.h"
#include "FolderTreeCtrl.h"
#include "ItemListWnd.h"
#include "MainFrame.h"
#include "PavrelEmlConverterGuiView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <QScreen>
#include <QTableView>
#include <QTest>

#include <cstdio>

namespace {
void Settle(int ms) {
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
}

bool WaitIdle(C2QuenlyFolderTreeView* step) {
    QElapsedTimer timer;
    timer.start();
    while (step->IsWorking() && timer.elapsed() < 60000)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    return !step->IsWorking();
}

// The folder selection step for `database`, with a folder listed and its first item previewed.
bool ShowFolderStep(CMainFrame& frame, const QString& database) {
    auto* step = qobject_cast<C2QuenlyFolderTreeView*>(frame.m_pMainView->GetStepView(TAB_SELECT_FOLDERS));
    if (!step)
        return false;
    frame.SetNsfPath(database);
    frame.SetGroupName(DEFAULT_GROUP_NAME);
    frame.GoToNextStep(TAB_SELECT_FILES);
    if (!WaitIdle(step))
        return false;
    CFolderTreeCtrl* tree = step->GetFolderTree();
    QTreeWidgetItem* root = tree->GetRootItem();
    if (!root || root->childCount() == 0)
        return false;
    QTreeWidgetItem* folder = root->child(0);
    for (int i = 0; i < root->childCount(); ++i)
        if (root->child(i)->text(0) == QLatin1String("($Inbox)"))
            folder = root->child(i);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->LabelRect(folder).center());
    if (!WaitIdle(step))
        return false;
    QTableView* grid = step->GetItemList()->GetGrid();
    if (grid->model()->rowCount() == 0)
        return false;
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(grid->model()->index(0, 1)).center());
    return true;
}
} // namespace

int main(int argc, char** argv) {
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    QString database;
    QSize size;
    while (args.size() > 1 && args.first().startsWith(QLatin1String("--"))) {
        const QString option = args.takeFirst();
        const QString value = args.takeFirst();
        if (option == QLatin1String("--folder-step")) {
            database = value;
        } else if (option == QLatin1String("--size")) {
            const QStringList sides = value.split(QLatin1Char('x'));
            size = sides.size() == 2 ? QSize(sides[0].toInt(), sides[1].toInt()) : QSize();
            if (size.isEmpty())
                args.clear();
        } else {
            args.clear();
        }
    }
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: pavrel-screenshot [--size WIDTHxHEIGHT] [--folder-step DATABASE] OUTPUT.png\n");
        return 2;
    }
    const bool folderStep = !database.isEmpty();
    QApplication app(argc, argv);
    QApplication::setApplicationName(APP_TITLE);
    const QString output = args.first();
    CMainFrame frame;
    if (!frame.Create())
        return 1;
    if (size.isEmpty()) {
        frame.showMaximized();
    } else {
        frame.resize(size);
        frame.show();
    }
    // Give the window manager time to place and maximise the window and the window time to paint.
    Settle(1500);
    if (folderStep) {
        if (!ShowFolderStep(frame, database)) {
            std::fprintf(stderr, "pavrel-screenshot: cannot show the folder step of %s\n", qPrintable(database));
            return 1;
        }
        Settle(500);
    }
    QPixmap picture;
    if (QApplication::platformName() == QLatin1String("offscreen"))
        picture = frame.grab();
    else if (QScreen* screen = QApplication::primaryScreen())
        picture = screen->grabWindow(0);
    if (picture.isNull() || !picture.save(output, "PNG")) {
        std::fprintf(stderr, "pavrel-screenshot: cannot write %s\n", qPrintable(output));
        return 1;
    }
    return 0;
}
