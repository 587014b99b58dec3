// Speed of our Notes library where a user waits for it: building a database of 10,000 documents
// (the sample tool and test fixtures; target under 10 s) and OpenDatabase listing the views and
// folders of such a database into the folder tree (target under 1 s).
#include "BenchNotesData.h"
#include "LotusNotesReader.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int DOCUMENTS = 10000;

const char* const FOLDERS[] = {"($Inbox)",        "($Drafts)", "($Trash)",   "Projects",
                               "Projects\\Alpha", "Travel",    "Newsletters"};
const char* const VIEWS[] = {"($All)",  "($Sent)",    "($Meetings)", "($Calendar)",
                             "($ToDo)", "($Journal)", "My Contacts", "By Category"};

struct Tree : IFolderTreeCtrl {
    int inserted = 0;
    bool HasWindow() const override { return true; }
    FolderTreeNode InsertFolderPath(const QString&, int, quintptr) override {
        return FolderTreeNode(++inserted);
    }
    void SetItemData(FolderTreeNode, quintptr) override {}
    void Expand(FolderTreeNode) override {}
    void SetCheck(FolderTreeNode, bool) override {}
};

struct Wait : IDlgPleaseWait {
    bool HasWindow() const override { return true; }
    void SetProgressPos(int) override {}
    void UpdateScanStatus(int, int, const QString&) override {}
};

// A mail database like a busy user's: every document in ($All), most in the inbox or sent view, the
// rest in user folders, the calendar and the to-do view; 2 KB rich-text bodies, one in fifty with
// an attachment of 20 KB.
void BuildDatabase(LNNotesSession& session, const QString& path) {
    LNDatabase db;
    session.CreateDatabase(LNString(path.toUtf8()), &db);
    std::vector<LNViewFolder> folders, views;
    for (const char* name : FOLDERS) {
        folders.emplace_back();
        db.CreateFolder(name, &folders.back());
    }
    for (const char* name : VIEWS) {
        views.emplace_back();
        db.CreateView(name, &views.back());
    }
    for (int i = 0; i < DOCUMENTS; ++i) {
        LNDocument doc;
        db.CreateDocument(&doc);
        doc.CreateItem("Form", LNText("Memo"));
        doc.CreateItem("Subject", LNText(LNString("Message number " + QByteArray::number(i))));
        doc.CreateItem("From", LNText("CN=Ann Lee/OU=Sales/O=Pavrel"), LNITEMFLAGS_NAMES);
        doc.CreateItem("SendTo", LNText("CN=Bob Martin/O=Pavrel"), LNITEMFLAGS_NAMES);
        SetBenchDate(doc, "PostedDate", i);
        AddBodyAndSave(doc, i);
        views[0].AppendDocument(doc);
        const int slot = i % 20;
        if (slot < 12)
            folders[0].AppendDocument(doc);
        else if (slot < 15)
            views[1].AppendDocument(doc);
        else if (slot < 17)
            folders[size_t(3 + i % 4)].AppendDocument(doc);
        else if (slot < 18)
            views[3].AppendDocument(doc);
        else
            views[4].AppendDocument(doc);
    }
    db.Close();
}

void BM_BuildDatabaseOf10000Documents(benchmark::State& state) {
    BenchNotesInstallation installation;
    LNSetThrowAllErrorsGlobal(TRUE);
    LNNotesSession session;
    session.Initialize();
    int run = 0;
    for (auto _ : state)
        BuildDatabase(session, QString("build%1.nsf").arg(run++));
    state.counters["documents/s"] =
        benchmark::Counter(double(DOCUMENTS) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BuildDatabaseOf10000Documents)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_OpenDatabaseListsFoldersOf10000Documents(benchmark::State& state) {
    BenchNotesInstallation installation;
    {
        LNSetThrowAllErrorsGlobal(TRUE);
        LNNotesSession session;
        session.Initialize();
        BuildDatabase(session, "mail.nsf");
    }
    CLotusNotesReader reader;
    reader.InitSession();
    Tree tree;
    Wait wait;
    reader.m_pFolderTree = &tree;
    reader.m_pWaitDialog = &wait;
    for (auto _ : state) {
        QStringList paths;
        if (!reader.OpenDatabase("mail.nsf", "", &paths, false))
            state.SkipWithError(reader.GetErrorText().toUtf8().constData());
        benchmark::DoNotOptimize(paths);
    }
}
BENCHMARK(BM_OpenDatabaseListsFoldersOf10000Documents)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
