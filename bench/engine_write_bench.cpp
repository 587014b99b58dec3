// Writes mail items with a 2 KB body through a real engine process into a real mailbox and reports
// items per second: the link's send, the engine's record handling, the body file read and every
// GroupWise call of the mail writer down to the mailbox store.
#include "EngineDlg.h"
#include "EngineLink.h"
#include "ExchangeFiles.h"
#include "GWStoreView.h"
#include "OsPaths.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {
CEngineLink* g_link = nullptr;
QString g_bodyPath;

std::unique_ptr<CEngineMailRecord> BenchMail() {
    auto mail = std::make_unique<CEngineMailRecord>();
    mail->Header.Size = int32_t(ENGINE_RECORD_MAIL_SIZE);
    mail->TextBodyPath.Set(g_bodyPath);
    mail->Subject.Set(QString(120, QChar('s')));
    mail->FromName.Set("Ann Example");
    mail->SendTo.Set("bob@example.com;carl@example.com");
    mail->SendToNames.Set("bob@example.com;carl@example.com");
    mail->CopyTo.Set("dora@example.com");
    mail->CopyToNames.Set("dora@example.com");
    mail->Created = 40300.5;
    mail->Importance.Set("2");
    return mail;
}

void BM_MailItemsWrittenByTheEngine(benchmark::State& state) {
    const auto mail = BenchMail();
    for (auto _ : state) {
        if (!g_link->SendRecord(&mail->Header, ENGINE_RECORD_MAIL)) {
            state.SkipWithError("the engine did not answer");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MailItemsWrittenByTheEngine)->Unit(benchmark::kMicrosecond)->MinTime(3.0)->UseRealTime();

// The same items handed to an engine dialog inside this process: the engine's own share of the time
// (record copy, body file, GroupWise calls, store), without the transport between the processes.
void BM_MailItemsWrittenInProcess(benchmark::State& state) {
    QTemporaryDir destination;
    CEngineDlg engine;
    CEngineSettingsRecord settings;
    settings.Mode = 4;
    settings.RemoteMailboxPath.Set(destination.path() + "/Box");
    if (engine.DispatchRecord(ENGINE_RECORD_SETTINGS,
                              QByteArray(reinterpret_cast<const char*>(&settings), sizeof settings)) != 1) {
        state.SkipWithError("no login");
        return;
    }
    CEngineFolderRecord folder;
    folder.FolderPath.Set("Bench\\");
    engine.DispatchRecord(ENGINE_RECORD_FOLDER,
                          QByteArray(reinterpret_cast<const char*>(&folder), sizeof folder));
    const auto mail = BenchMail();
    const QByteArray bytes(reinterpret_cast<const char*>(mail.get()), sizeof *mail);
    for (auto _ : state)
        engine.DispatchRecord(ENGINE_RECORD_MAIL, bytes);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MailItemsWrittenInProcess)->Unit(benchmark::kMicrosecond)->MinTime(3.0)->UseRealTime();
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir destination;
    const QString exchange = GetPrivateTempFolder();
    g_bodyPath = exchange + BODY_TEXT_FILE_NAME_TXT;
    QFile body(g_bodyPath);
    if (exchange.isEmpty() || !body.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        fprintf(stderr, "cannot write the body file\n");
        return 1;
    }
    const QString text = QString("Body line of a migrated mail, repeated to 2 KB. ").repeated(22).left(1024);
    body.write(reinterpret_cast<const char*>(text.utf16()), text.size() * 2); // 2,048 bytes
    body.close();

    CEngineLink link;
    if (!link.StartEngine(4, "", "", "", "", "", "", destination.path() + "/Box", "", "", "", 0, "", 0, 0) ||
        !link.SendFolderName("($Inbox)\\Bench\\")) {
        fprintf(stderr, "cannot start the engine or log in: %s\n", qPrintable(link.GetErrorText()));
        return 1;
    }
    g_link = &link;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();

    CEngineRecord finish{};
    finish.Format = int16_t(ENGINE_RECORD_FORMAT);
    link.SendRecord(&finish, ENGINE_RECORD_FINISH);
    CloseThreadConnections();
    CGWStoreView view;
    if (view.Open(destination.path() + "/Box"))
        fprintf(stderr, "mail items in the mailbox: %lld\n", static_cast<long long>(view.MessageCount()));
    QFile::remove(g_bodyPath);
    return 0;
}
