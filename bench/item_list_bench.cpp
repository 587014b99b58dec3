// Speed of the item list where a user waits for it: OpenFolder filling the list for a folder of
// 10,000 documents (target under 1 s). The folder holds every kind the way a mail file does: mostly
// mail with rich-text bodies, one in fifty with an attachment, and calendar entries, tasks, journal
// entries and contacts in between.
#include "LotusNotesReader.h"

#include <QTemporaryDir>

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

LNDatetime DateOf(int i) {
    LNDatetime value;
    value.SetDate(1 + i % 12, 1 + i % 28, 2020 + i % 5);
    value.SetTime(i % 24, i % 60, 0, 0);
    return value;
}

void SetDate(LNDocument& doc, const char* item, int i) {
    LNDatetimes dates;
    dates.Append(DateOf(i));
    doc.CreateItem(item, dates);
}

void BuildDatabase(LNNotesSession& session, const QString& path) {
    LNDatabase db;
    session.CreateDatabase(LNString(path.toUtf8()), &db);
    LNViewFolder folder;
    db.CreateFolder("($All)", &folder);
    const QByteArray paragraph =
        QByteArray("Lorem ipsum dolor sit amet, consectetur adipiscing elit. ").repeated(7);
    const QByteArray attachment(20 * 1024, 'x');
    for (int i = 0; i < DOCUMENTS; ++i) {
        LNDocument doc;
        db.CreateDocument(&doc);
        doc.CreateItem("Subject", LNText(LNString("Item number " + QByteArray::number(i))));
        doc.CreateItem("From", LNText("CN=Ann Lee/OU=Sales/O=Pavrel"), LNITEMFLAGS_NAMES);
        switch (i % 20) {
        case 0:
            doc.CreateItem("Form", LNText("Appointment"));
            doc.CreateItem("Location", LNText("Room 4"));
            SetDate(doc, "STARTDATETIME", i);
            break;
        case 1:
            doc.CreateItem("Form", LNText("Task"));
            SetDate(doc, "STARTDATETIME", i);
            SetDate(doc, "DueDate", i + 1);
            break;
        case 2:
            SetDate(doc, "DiaryDate", i);
            break;
        case 3:
            doc.CreateItem("Form", LNText("Person"));
            doc.CreateItem("FullName", LNText("Quinn Public"));
            doc.CreateItem("MiddleInitial", LNText("Q"));
            doc.CreateItem("OfficePhoneNumber", LNText("+1 555 0100"));
            break;
        default:
            doc.CreateItem("Form", LNText("Memo"));
            doc.CreateItem("SendTo", LNText("CN=Bob Martin/O=Pavrel"), LNITEMFLAGS_NAMES);
            SetDate(doc, "PostedDate", i);
            break;
        }
        LNRichText body;
        for (int p = 0; p < 5; ++p)
            body.Append(LNString(paragraph + "\n"));
        doc.CreateItem("Body", body);
        if (i % 50 == 0)
            doc.CreateAttachment("report.dat", attachment);
        doc.Save();
        folder.AppendDocument(doc);
    }
    db.Close();
}

void BM_FillItemListOf10000Documents(benchmark::State& state) {
    QTemporaryDir dir;
    NotesInstallation::Create(dir.filePath("notes"), nullptr);
    NotesInstallation::SetLocationOverride(dir.filePath("notes"));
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
    NotesInstallation::SetLocationOverride(QString());
}
BENCHMARK(BM_FillItemListOf10000Documents)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
