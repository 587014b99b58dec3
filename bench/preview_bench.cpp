// Speed of the item preview where a user waits for it: a click on an item with a 1 MB body until the
// pane shows it (target under 200 ms). Two bodies: a mail's 1 MB rich-text body read by the reader
// (the large-body question answered "show it" beforehand) and shown as plain text, and a 1 MB RTF
// document as our Notes library exports it (fonts, colours, sizes and styles changing every few
// words) read by the pane's RTF reader; and a body that is one unbroken word of 1 MB. Each iteration
// ends with the pane painted.
#include "BenchNotesData.h"
#include "DlgRichTextPreview.h"
#include "ItemPreviewPane.h"
#include "LNNotes.h"
#include "LotusNotesReader.h"
#include "NotesInstallation.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace {

constexpr int BODY_BYTES = 1 << 20;

QByteArray Sentence(int i) {
    return "Item " + QByteArray::number(i) +
           ": the quarterly figures are attached, please check the totals before Friday. ";
}

void BM_PreviewOf1MBMailBody(benchmark::State& state) {
    BenchNotesInstallation installation;
    CLotusNotesReader reader;
    if (!reader.InitSession()) {
        state.SkipWithError("no Notes installation");
        return;
    }
    LNNOTEID id = 0;
    {
        LNDatabase db;
        reader.m_session.CreateDatabase("preview.nsf", &db);
        LNDocument doc;
        db.CreateDocument(&doc);
        doc.CreateItem("Form", LNText("Memo"));
        doc.CreateItem("Subject", LNText("Large body"));
        LNRichText body;
        QByteArray paragraph;
        for (int i = 0, size = 0; size < BODY_BYTES; ++i) {
            paragraph += Sentence(i);
            if (paragraph.size() > 400) {
                body.Append(LNString(paragraph + "\n"));
                size += int(paragraph.size()) + 2;
                paragraph.clear();
            }
        }
        doc.CreateItem("Body", body);
        doc.Save();
        id = doc.GetNoteID();
        db.Close();
    }
    QStringList folders;
    if (!reader.OpenDatabase("preview.nsf", "", &folders, true)) {
        state.SkipWithError(reader.GetErrorText().toUtf8().constData());
        return;
    }
    // The user has answered the large-body question with "show it" and ticked the box.
    reader.m_bAskBeforeLargePreview = false;
    reader.m_bPreviewLargeBodies = true;
    CItemPreviewPane pane;
    pane.resize(900, 500);
    pane.show();
    qsizetype shown = 0;
    for (auto _ : state) {
        PreviewKind kind = PREVIEW_KIND_NONE;
        QStringList names, sizes;
        const QString text = reader.GetItemPreview(id, &kind, &names, &sizes);
        pane.m_kind = kind;
        pane.SetBodyText(text);
        pane.ShowItem(text, &names, &sizes);
        benchmark::DoNotOptimize(pane.grab());
        shown = text.size();
    }
    if (shown < BODY_BYTES)
        state.SkipWithError("the body was not previewed whole");
    state.counters["chars"] = double(shown);
    reader.CloseSession();
}
BENCHMARK(BM_PreviewOf1MBMailBody)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_ShowRtfOf1MBBody(benchmark::State& state) {
    std::vector<LNRTParagraph> paragraphs;
    const char* const faces[] = {"Arial", "Times New Roman", "Courier New"};
    qsizetype words = 0;
    for (int i = 0; i % 50 != 0 || i == 0 || LNWriteRtf(paragraphs, 0, 1 << 30, true).size() < BODY_BYTES;
         ++i) {
        LNRTParagraph paragraph;
        for (int r = 0; r < 6; ++r, ++words) {
            LNRTRun run;
            run.text = LNString(Sentence(i * 6 + r));
            run.style.bold = r % 2;
            run.style.italic = r % 3 == 0;
            run.style.underline = r == 5;
            run.style.face = faces[r % 3];
            run.style.pointSize = 8 + r * 2;
            run.style.color = r * 0x203040;
            paragraph.runs.push_back(run);
        }
        paragraphs.push_back(paragraph);
    }
    const QString rtf = QString::fromLatin1(LNWriteRtf(paragraphs, 0, 1 << 30, true));
    CItemPreviewPane pane;
    pane.resize(900, 500);
    pane.show();
    for (auto _ : state) {
        pane.m_kind = PREVIEW_KIND_MAIL;
        pane.SetBodyText(rtf);
        pane.ShowItem(rtf, nullptr, nullptr);
        benchmark::DoNotOptimize(pane.grab());
    }
    state.counters["rtf_bytes"] = double(rtf.size());
    state.counters["runs"] = double(words);
}
BENCHMARK(BM_ShowRtfOf1MBBody)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// A body that is one word of 1 MB (an encoded blob pasted as text): the view must not spend its
// layout searching for places to break it.
void BM_ShowUnbroken1MBBody(benchmark::State& state) {
    const QString body(BODY_BYTES, QLatin1Char('L'));
    CItemPreviewPane pane;
    pane.resize(900, 500);
    pane.show();
    for (auto _ : state) {
        pane.SetBodyText(body);
        pane.ShowItem(body, nullptr, nullptr);
        benchmark::DoNotOptimize(pane.grab());
    }
}
BENCHMARK(BM_ShowUnbroken1MBBody)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
