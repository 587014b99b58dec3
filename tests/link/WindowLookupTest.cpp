// The link finds the engine's window when the engine starts and keeps it: later sends go to that
// window without looking for it, and only a failed send looks again.
#include "EngineLink.h"
#include "OsPaths.h"
#include "OsProcess.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

namespace {
// Removes the description file by which the window with this title is found; its socket stays, so
// the window still answers whoever knows it.
bool HideWindow(const QString& title) {
    const QString folder = GetRuntimeFolder();
    for (const QString& name : QDir(folder).entryList({"*.win"}, QDir::Files)) {
        QFile file(folder + name);
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(title.toUtf8()))
            return QFile::remove(folder + name);
    }
    return false;
}
} // namespace

TEST(EngineLinkWindow, IsFoundOnceAndLookedForAgainOnlyAfterAFailedSend) {
    QTemporaryDir dir;
    CEngineLink link;
    ASSERT_TRUE(link.StartEngine(4, "", "", "", "", "", "", dir.filePath("Box"), "", "", "", 0, "", 0, 0))
        << link.GetErrorText();
    ASSERT_TRUE(HideWindow(link.GetWindowTitle()));
    ASSERT_TRUE(FindEngineWindow(link.GetWindowTitle()).isNull()) << "no look-up can find it now";

    // Sends go to the window found at the start.
    EXPECT_TRUE(link.SendFolderName("Mailbox\\"));
    auto mail = std::make_unique<CEngineMailRecord>();
    mail->Header.Size = int32_t(ENGINE_RECORD_MAIL_SIZE);
    mail->Subject.Set("kept window");
    EXPECT_TRUE(link.SendRecord(&mail->Header, ENGINE_RECORD_MAIL));
    EXPECT_EQ(link.GetItemRecordsDelivered(), 1);

    // A send that fails looks again: the engine is gone, so the run is told so.
    ::kill(pid_t(link.GetEnginePid()), SIGKILL);
    ASSERT_TRUE(WaitFor([&] { return !IsProcessAlive(link.GetEnginePid()); }));
    EXPECT_FALSE(link.SendRecord(&mail->Header, ENGINE_RECORD_MAIL));
    EXPECT_EQ(link.GetErrorText(), ENGINE_ERROR_NO_WINDOW);
    EXPECT_TRUE(link.IsEngineGone());
    link.StopEngine();
    CloseThreadConnections();
}
