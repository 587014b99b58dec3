// Speed of the folder selection step where a user waits for it: from the step's activation to the
// folder tree shown, and from the click on a folder of 10,000 documents to its item list shown and
// painted (target under 1 s), in the real main window with its worker threads. The folder holds every
// kind the way a mail file does: mostly mail with rich-text bodies, one in fifty with an attachment,
// and calendar entries, tasks, journal entries and contacts in between. Runs on Qt's offscreen
// platform unless a display is set.
//
//     folder_step_bench [SAMPLES]        (default 5)
#include "2QuenlyFolderTreeView.h"
#include "BenchNotesData.h"
#include "FolderTreeCtrl.h"
#include "ItemListWnd.h"
#include "MainFrame.h"
#include "NotesInstallation.h"
#include "PavrelEmlConverterGuiView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {
constexpr int DOCUMENTS = 10000;
const QString FOLDER = QStringLiteral("Big Folder");

bool BuildDatabase(const QString& notesDir) {
    if (NotesInstallation::Create(notesDir, nullptr) != LNNOERROR)
        return false;
    NotesInstallation::SetLocationOverride(notesDir);
    LNNotesSession session;
    if (session.Initialize() != LNNOERROR)
        return false;
    LNDatabase db;
    session.CreateDatabase("mail.nsf", &db);
    LNViewFolder folder;
    db.CreateFolder(LNString(FOLDER.toUtf8()), &folder);
    LNViewFolder inbox;
    db.CreateFolder("($Inbox)", &inbox);
    for (int i = 0; i < DOCUMENTS; ++i) {
        LNDocument doc;
        db.CreateDocument(&doc);
        FillMixedKindDocument(doc, i, false);
        AddBodyAndSave(doc, i);
        folder.AppendDocument(doc);
        if (i % 10 == 0)
            inbox.AppendDocument(doc);
    }
    db.Close();
    session.Term();
    return true;
}

void WaitIdle(C2QuenlyFolderTreeView* step) {
    while (step->IsWorking())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}
} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const int samples = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    QTemporaryDir dir;
    // The splitters store their places in the profile: a profile of the run's own, not the user's.
    qputenv("XDG_CONFIG_HOME", dir.filePath("config").toUtf8());
    QApplication app(argc, argv);
    std::printf("building a database with a folder of %d documents...\n", DOCUMENTS);
    if (!BuildDatabase(dir.filePath("notes"))) {
        std::fprintf(stderr, "could not build the database\n");
        return 1;
    }

    CMainFrame frame;
    if (!frame.Create())
        return 1;
    frame.resize(1280, 800);
    frame.show();
    auto* step = qobject_cast<C2QuenlyFolderTreeView*>(frame.m_pMainView->GetStepView(TAB_SELECT_FOLDERS));
    frame.SetNsfPath("mail.nsf");

    std::vector<double> treeMs, listMs;
    for (int i = 0; i < samples; ++i) {
        // The tree: from the step's activation to its nodes shown.
        QElapsedTimer timer;
        timer.start();
        frame.GoToNextStep(TAB_SELECT_FILES);
        WaitIdle(step);
        step->GetFolderTree()->viewport()->repaint();
        treeMs.push_back(double(timer.nsecsElapsed()) / 1e6);

        CFolderTreeCtrl* tree = step->GetFolderTree();
        QTreeWidgetItem* folder = nullptr;
        for (int c = 0; tree->GetRootItem() && c < tree->GetRootItem()->childCount(); ++c)
            if (tree->GetRootItem()->child(c)->text(0) == FOLDER)
                folder = tree->GetRootItem()->child(c);
        if (!folder) {
            std::fprintf(stderr, "the folder is not in the tree\n");
            return 1;
        }
        // The list: from the click on the folder to every row in the grid and the grid painted.
        const QPoint at = tree->LabelRect(folder).center();
        timer.restart();
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
        WaitIdle(step);
        step->GetItemList()->GetGrid()->viewport()->repaint();
        listMs.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (step->GetItemList()->GetModel()->rowCount() != DOCUMENTS) {
            std::fprintf(stderr, "listed %d rows\n", step->GetItemList()->GetModel()->rowCount());
            return 1;
        }
        frame.GoToPreviousStep(TAB_SELECT_FOLDERS);
    }
    std::printf("folder tree shown after activation:      median %.0f ms, max %.0f ms (%d samples)\n",
                Median(treeMs), *std::max_element(treeMs.begin(), treeMs.end()), samples);
    std::printf("item list of %d documents after the click: median %.0f ms, max %.0f ms (target < 1000 ms)\n",
                DOCUMENTS, Median(listMs), *std::max_element(listMs.begin(), listMs.end()));
    frame.StopAllWork();
    NotesInstallation::SetLocationOverride(QString());
    return Median(listMs) < 1000 ? 0 : 2;
}
