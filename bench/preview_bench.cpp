// Speed of the item preview where a user waits for it: a click on an item with a large body until
// the pane has read it whole and painted it. Bodies:
// - a mail's 1 MB rich-text body read by the Notes reader (the large-body question answered "show
//   it" beforehand) and shown as plain text (target under 200 ms);
// - a 1 MB RTF document as our Notes library exports it (fonts, colours, sizes and styles changing
//   every few words) read by the pane's RTF reader (target under 200 ms);
// - a 1.5 MB RTF document that is one paragraph changing its style at every word (target under 1 s;
//   the reader's cost once grew with the square of a paragraph's runs: 30 s for 700 KB);
// - a plain body of 1 MB without any blank, one word to break anywhere (target under 200 ms);
// - an RTF document whose font and colour tables hold 20,000 entries each, every font used (target
//   under 1 s, the window never waiting more than 100 ms at a time).
// The pane reads long texts in slices from the event loop, so each iteration runs the loop until the
// reading is done and the pane has painted the body; the view lays out the rest of a long body a step
// at a time from the event loop afterwards. "first_shown_ms" is the longest ShowItem kept the window
// waiting (its first slice); "longest_wait_ms" the longest turn of the event loop from ShowItem
// until half a second after the reading, layout steps included.
//
// Measured 2026-12-13 on the development machine (RelWithDebInfo, machine otherwise quiet, medians of
// three repetitions): mail body 31 ms; 1 MB RTF 25 ms (the window answers after 2.6 ms, then waits at
// most 23 ms at a time); 1.5 MB one-paragraph RTF 225 ms (answers after 5.7 ms, waits at most 44 ms);
// 1 MB without a blank 14 ms (answers after 1.3 ms, waits at most 26 ms); the 20,000 fonts 54 ms
// (answers after 1.1 ms, waits at most 15 ms). The reader before ran through the whole body before
// the window answered: 18.6 s for only 200 KB of the one-paragraph body, growing with the square of
// its runs, and 0.57 s for the body without a blank, which it showed as one line.
#include "BenchNotesData.h"
#include "DlgRichTextPreview.h"
#include "ItemPreviewPane.h"
#include "LNNotes.h"
#include "LotusNotesReader.h"
#include "NotesInstallation.h"
#include "RichText.h"

#include <QApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

namespace {

constexpr int BODY_BYTES = 1 << 20;

// Shows the body through the pane as the folder step does and runs the event loop until the pane has
// read it whole; the pane is then painted. Gives the time until the pane first answered, in ms.
double ShowAndPaint(CItemPreviewPane& pane, const QString& body, PreviewKind kind,
                    const QStringList* names = nullptr, const QStringList* sizes = nullptr) {
    QElapsedTimer clock;
    clock.start();
    pane.m_kind = kind;
    pane.SetBodyText(body);
    pane.ShowItem(body, names, sizes);
    const double firstShown = double(clock.nsecsElapsed()) / 1e6;
    while (pane.m_bodyDialog->m_richText->IsReading())
        QCoreApplication::processEvents();
    benchmark::DoNotOptimize(pane.grab());
    return firstShown;
}

// The longest the window waits between two turns of its event loop while it shows the body and for
// half a second after, as the view lays out the rest of the text a step at a time: ShowItem's own
// first slice included. In ms.
double LongestWait(CItemPreviewPane& pane, const QString& body, PreviewKind kind) {
    QElapsedTimer clock;
    clock.start();
    pane.m_kind = kind;
    pane.SetBodyText(body);
    pane.ShowItem(body, nullptr, nullptr);
    qint64 previous = clock.nsecsElapsed();
    qint64 longest = previous;
    QElapsedTimer settled;
    for (;;) {
        QCoreApplication::processEvents();
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - previous);
        previous = now;
        if (!settled.isValid() && !pane.m_bodyDialog->m_richText->IsReading())
            settled.start();
        if (settled.isValid() && settled.elapsed() >= 500)
            break;
    }
    return double(longest) / 1e6;
}

// Shows `body` in a pane of its own at every turn of the benchmark: the slowest first showing and the
// longest the window had to wait go into the counters.
void MeasureShowing(benchmark::State& state, const QString& body, PreviewKind kind) {
    CItemPreviewPane pane;
    pane.resize(900, 500);
    pane.show();
    double firstShown = 0;
    for (auto _ : state)
        firstShown = std::max(firstShown, ShowAndPaint(pane, body, kind));
    state.counters["first_shown_ms"] = firstShown;
    state.counters["longest_wait_ms"] = LongestWait(pane, body, kind);
}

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
        ShowAndPaint(pane, text, kind, &names, &sizes);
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
    // Mail previews are plain text; the field lists of calendar entries are the RTF previews.
    MeasureShowing(state, rtf, PREVIEW_KIND_CALENDAR);
    state.counters["rtf_bytes"] = double(rtf.size());
    state.counters["runs"] = double(words);
}
BENCHMARK(BM_ShowRtfOf1MBBody)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// One paragraph of 1.5 MB whose style changes at every word: bold, italic, underlined, another font,
// size or colour in turn, each word a group of its own.
void BM_ShowRtfOf1_5MBParagraph(benchmark::State& state) {
    constexpr int PARAGRAPH_BYTES = 3 << 19;
    QString rtf = QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}"
                                 "{\\f1\\froman Times New Roman;}{\\f2\\fmodern Courier New;}}\r\n"
                                 "{\\colortbl ;\\red192\\green0\\blue0;\\red0\\green96\\blue0;}\r\n"
                                 "\\pard\\plain\\f0\\fs20 ");
    const char* const styles[] = {"\\b", "\\i", "\\ul", "\\f1", "\\fs28", "\\cf1", "\\f2\\cf2", "\\strike"};
    int words = 0;
    while (rtf.size() < PARAGRAPH_BYTES) {
        rtf += QStringLiteral("{%1 word%2 }").arg(QLatin1String(styles[words % 8])).arg(words);
        if (++words % 20 == 0)
            rtf += QStringLiteral("\r\n");
    }
    rtf += QStringLiteral("\\par}");
    MeasureShowing(state, rtf, PREVIEW_KIND_JOURNAL);
    state.counters["rtf_bytes"] = double(rtf.size());
    state.counters["runs"] = double(words);
}
BENCHMARK(BM_ShowRtfOf1_5MBParagraph)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// A document whose font table names 20,000 fonts and whose colour table 20,000 colours, as a writer
// that gives every run a font of its own leaves them: 400 paragraphs of 50 words, each word in the
// next font of the table and one of the first eight colours (target under 1 s, the window never
// waiting more than 100 ms; the reader before handed the view every face and took 1.65 s, the
// window waiting up to 1.2 s, 3.8 s with three colours).
void BM_ShowRtfWith20000Fonts(benchmark::State& state) {
    constexpr int FONTS = 20000;
    QString rtf = QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl");
    for (int f = 0; f < FONTS; ++f)
        rtf += QStringLiteral("{\\f%1\\fnil\\fcharset0 Font Face %1;}").arg(f);
    rtf += QStringLiteral("}\r\n{\\colortbl ;");
    for (int c = 1; c < FONTS; ++c)
        rtf += QStringLiteral("\\red%1\\green%2\\blue%3;").arg(c % 256).arg(c / 256 % 256).arg(c * 7 % 256);
    rtf += QStringLiteral("}\r\n\\pard\\plain ");
    int words = 0;
    for (int paragraph = 0; paragraph < 400; ++paragraph) {
        for (int w = 0; w < 50; ++w, ++words)
            rtf += QStringLiteral("\\f%1\\cf%2 word%3 ").arg(words).arg(1 + words % 8).arg(words);
        rtf += QStringLiteral("\\par\r\n");
    }
    rtf += QStringLiteral("}");
    MeasureShowing(state, rtf, PREVIEW_KIND_JOURNAL);
    state.counters["rtf_bytes"] = double(rtf.size());
    state.counters["fonts"] = FONTS;
}
BENCHMARK(BM_ShowRtfWith20000Fonts)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// A body that is one word of 1 MB (an encoded blob pasted as text): broken anywhere at the line's
// end, as a word processor does, without the layout searching the whole word for each line.
void BM_ShowUnbroken1MBBody(benchmark::State& state) {
    const QString body(BODY_BYTES, QLatin1Char('L'));
    MeasureShowing(state, body, PREVIEW_KIND_MAIL);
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
