// Sends mail records through the engine link's send path to a real engine process and reports how
// many records per second (and MB/s) get through. The engine is started bare (no mailbox), so this
// measures the transport and the engine's record handling, not GroupWise writing.
#include "EngineLink.h"
#include "OsGuid.h"
#include "OsPaths.h"
#include "OsProcess.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <memory>

namespace {
QString g_title;

void BM_MailRecordsThroughLink(benchmark::State& state) {
    // Held as the Notes side holds the record it fills for every item.
    EngineRecordBuffer<CEngineMailRecord> buffer;
    CEngineMailRecord* mail = buffer.Get();
    if (!mail) {
        state.SkipWithError("no memory for the record");
        return;
    }
    mail->Header.Size = int32_t(ENGINE_RECORD_MAIL_SIZE);
    mail->Subject.Set(QString(200, QChar('s')));
    mail->SendTo.Set("someone@example.com;other@example.com");
    mail->SendToNames.Set("someone@example.com;other@example.com");
    QString error;
    // The window as the link keeps it: found once, looked for again only after a failed send.
    OsWindowHandle window;
    for (auto _ : state) {
        // A bare engine has no folder to write into and answers 0; a record that reached it counts.
        if (!SendToEngine(g_title, &window, ENGINE_RECORD_MAIL, ENGINE_RECORD_MAIL_SIZE, mail, &error) &&
            window.isNull()) {
            state.SkipWithError("the engine did not answer");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(int64_t(state.iterations()) * ENGINE_RECORD_MAIL_SIZE);
}
BENCHMARK(BM_MailRecordsThroughLink)->Unit(benchmark::kMicrosecond)->MinTime(2.0)->UseRealTime();
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString engine = GetExeFolder() + ENGINE_FILE_NAME;
    g_title = ENGINE_TITLE_PREFIX + NewGuidText();
    if (!StartDetachedProcess(engine, {g_title}) || FindEngineWindow(g_title).isNull()) {
        fprintf(stderr, "cannot start %s\n", qPrintable(engine));
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    SendMessage(FindEngineWindow(g_title), WM_CLOSE, 0);
    CloseThreadConnections();
    return 0;
}
