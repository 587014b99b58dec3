// The real engine process killed while it writes: every mail it was given is in the mailbox whole or
// not at all, and every mail it answered is there.
#include "EngineLink.h"
#include "GWStoreView.h"
#include "OsProcess.h"
#include "TestSupport.h"

#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <memory>
#include <thread>

namespace {
constexpr int kRecipients = 1500;

QString RecipientList() {
    QStringList addresses;
    for (int i = 0; i < kRecipients; ++i)
        addresses << QStringLiteral("recipient.%1@example.com").arg(i);
    return addresses.join(';');
}
} // namespace

TEST(EngineCrash, AKilledEngineLeavesEachMailWholeOrAbsent) {
    QTemporaryDir dir;
    const QString recipients = RecipientList();
    // A fixed seed gives the same kill delays on every run, so a failing round can be repeated.
    QRandomGenerator random(4711);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // Each round writes its own mailbox folder. The trailing slash is chopped off for
        // StartEngine and kept for CGWStoreView::Open.
        const QString box = dir.path() + QStringLiteral("/Box%1/").arg(round);
        CEngineLink link;
        ASSERT_TRUE(link.StartEngine(4, "", "", "", "", "", "", box.chopped(1), "", "", "", 0, "", 0, 0))
            << link.GetErrorText();
        ASSERT_TRUE(link.SendFolderName("Mailbox\\"));
        const qint64 engine = FindProcessByExeName(link.GetEnginePath());
        ASSERT_NE(engine, 0);

        // Each mail takes the engine a while (thousands of recipients), so the kill lands inside one.
        std::atomic<int> answered{0};
        std::thread sender([&] {
            // One heap record is reused for each mail. Assigning a fresh CEngineMailRecord clears
            // what the previous mail set before the fields are filled again.
            auto mail = std::make_unique<CEngineMailRecord>();
            for (int i = 0; i < 1000; ++i) {
                *mail = CEngineMailRecord();
                mail->Header.Size = int32_t(ENGINE_RECORD_MAIL_SIZE);
                mail->Subject.Set(QStringLiteral("Mail %1").arg(i));
                mail->SendTo.Set(recipients);
                mail->SendToNames.Set(recipients);
                mail->FromName.Set("Ann Lee");
                if (!link.SendRecord(&mail->Header, ENGINE_RECORD_MAIL))
                    break;
                // Counted only after SendRecord returns true, so answered holds the mails the
                // engine confirmed. Once the engine is killed the send fails and the loop ends.
                ++answered;
            }
            CloseThreadConnections();
        });
        // The kill waits for 2, 3 and then 4 answered mails in rounds 0 to 2, and then for a
        // random 0 to 19999 microseconds.
        const int before = 2 + round;
        while (answered < before)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::this_thread::sleep_for(std::chrono::microseconds(random.bounded(20000)));
        ::kill(pid_t(engine), SIGKILL);
        sender.join();
        // Read after join, so the sender can no longer change it.
        const int confirmed = answered;
        link.StopEngine();

        CGWStoreView view;
        ASSERT_TRUE(view.Open(box));
        const std::vector<GWViewMessage> messages = view.Messages("Mailbox");
        EXPECT_GE(int(messages.size()), confirmed) << "an answered mail is in the store";
        // At most one mail beyond the confirmed ones may be present: the mail in flight at the
        // kill may have been written or not.
        EXPECT_LE(int(messages.size()), confirmed + 1);
        QSet<QString> subjects;
        for (const GWViewMessage& message : messages) {
            subjects << message.subject;
            EXPECT_EQ(message.Property("FromText"), CGWVariant::FromString("Ann Lee")) << message.subject;
            // ASSERT ends the round at the first mail with a cut recipient list. The next check
            // then looks for recipient.1499 as the last entry.
            ASSERT_EQ(message.recipients.size(), size_t(kRecipients)) << message.subject << " is cut";
            EXPECT_EQ(message.recipients.back().displayName,
                      QStringLiteral("recipient.%1@example.com").arg(kRecipients - 1));
        }
        // Mail 0 up to Mail confirmed-1 must each be found by subject.
        for (int i = 0; i < confirmed; ++i)
            EXPECT_TRUE(subjects.contains(QStringLiteral("Mail %1").arg(i)));
    }
}
