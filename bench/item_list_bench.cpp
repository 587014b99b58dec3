// Speed of the item list where a user waits for it: OpenFolder filling the list for a folder of
// 10,000 documents (target under 1 s). The folder holds every kind the way a mail file does: mostly
// mail with rich-text bodies, one in fifty with an attachment, and calendar entries, tasks, journal
// entries and contacts in between.
#include "BenchNotesData.h"
#include "LotusNotesReader.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int DOCUMENTS = 10000;

struct List : IItemListWnd {
    int rows = 0;
    qsizetype cellChars = 0;
    void AddItemRow(const QString& text, int) override {
        ++rows;
        cellChars += text.size();
    }
    void SetLastRowText(int, const QString& text) override { cellChars += text.size(); }
    void SetLastRowData(quint32) override {}
};

struct Wait : IDlgPleaseWait {
    int lastPosition = 0;
    bool HasWindow() const override { return true; }
    void SetProgressPos(int position) override { lastPosition = position; }
    void UpdateScanStatus(int, int, const QString&) override {}
};

void BuildDatabase(LNNotesSession& session, const QString& path) {
    LNDatabase db;
    session.CreateDatabase(LNString(path.toUtf8()), &db);
    LNViewFolder folder;
    db.CreateFolder("($All)", &folder);
    for (int i = 0; i < DOCUMENTS; ++i) {
        LNDocument doc;
        db.CreateDocument(&doc);
        FillMixedKindDocument(doc, i, true);
        AddBodyAndSave(doc, i);
        folder.AppendDocument(doc);
    }
    db.Close();
}

void BM_FillItemListOf10000Documents(benchmark::State& state) {
    BenchNotesInstallation installation;
    CLotusNotesReader reader;
    if (!reader.InitSession()) {
        state.SkipWithError("no Notes installation");
        return;
    }
    BuildDatabase(reader.m_session, "mail.nsf");
    QStringList paths;
    if (!reader.OpenDatabase("mail.nsf", "", &paths, true)) {
        state.SkipWithError(reader.GetErrorText().toUtf8().constData());
        return;
    }
    Wait wait;
    reader.m_pWaitDialog = &wait;
    for (auto _ : state) {
        List list;
        reader.OpenFolder(&list, "($All)\\");
        if (list.rows != DOCUMENTS)
            state.SkipWithError("not every document was listed");
        benchmark::DoNotOptimize(list.cellChars);
    }
    state.counters["rows/s"] =
        benchmark::Counter(double(DOCUMENTS) * double(state.iterations()), benchmark::Counter::kIsRate);
    reader.CloseSession();
}
BENCHMARK(BM_FillItemListOf10000Documents)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
