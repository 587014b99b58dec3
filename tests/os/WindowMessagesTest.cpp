// Cross-process windows and messages, exercised inside one process: a window created on this thread
// answers sends made from another thread, exactly as the engine answers the main program's worker.
#include "OsPaths.h"
#include "OsWindow.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include <sys/eventfd.h>
#include <unistd.h>

TEST(WindowMessages, FindsByClassOrTitleAndNotAfterDestroy) {
    COsWindow window;
    ASSERT_TRUE(window.Create("ClassA", "<GUID>{title-1}")) << window.ErrorText().toStdString();
    EXPECT_EQ(FindWindow("ClassA", ""), window.Handle());
    EXPECT_EQ(FindWindow("", "<GUID>{title-1}"), window.Handle());
    EXPECT_EQ(FindWindow("ClassA", "<GUID>{title-1}"), window.Handle());
    EXPECT_TRUE(FindWindow("ClassB", "").isNull());
    EXPECT_TRUE(FindWindow("", "<GUID>{title").isNull()) << "titles match exactly";

    window.SetTitle("renamed");
    EXPECT_TRUE(FindWindow("", "<GUID>{title-1}").isNull());
    EXPECT_EQ(FindWindow("", "renamed"), window.Handle());

    window.Destroy();
    EXPECT_TRUE(FindWindow("ClassA", "").isNull());
}

TEST(WindowMessages, StaleWindowOfAProcessThatIsGoneIsNotFound) {
    // What a crashed process leaves: a description naming a process that no longer exists.
    const QString folder = GetRuntimeFolder();
    QFile info(folder + "w999999999-1.win");
    ASSERT_TRUE(info.open(QIODevice::WriteOnly));
    info.write(R"({"pid":999999999,"class":"Dead","title":"dead"})");
    info.close();
    EXPECT_TRUE(FindWindow("Dead", "").isNull());
    EXPECT_FALSE(QFile::exists(info.fileName())) << "the stale description is cleaned up";
}

TEST(WindowMessages, CopyDataArrivesWholeAndTheHandlersResultComesBack) {
    COsWindow window;
    ASSERT_TRUE(window.Create("Receiver", "copydata"));
    std::vector<OsMessage> received;
    window.SetHandler([&](const OsMessage& message) {
        received.push_back(message);
        return qint32(message.data.size() + 7);
    });

    QByteArray big(923218, '\0');
    for (int i = 0; i < big.size(); ++i)
        big[i] = char(i * 31 + 7);
    qint32 bigResult = 0, closeResult = -1;
    bool bigSent = false, closeSent = false;
    RunOffThread([&] {
        const OsWindowHandle target = FindWindow("", "copydata");
        bigSent = SendCopyData(target, 0x1234, 105, big.constData(), quint32(big.size()), &bigResult);
        closeSent = SendMessage(target, WM_CLOSE, 0, &closeResult);
        CloseThreadConnections();
    });

    ASSERT_TRUE(bigSent);
    EXPECT_EQ(bigResult, 923218 + 7);
    ASSERT_TRUE(closeSent);
    EXPECT_EQ(closeResult, 7);
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].message, quint32(WM_COPYDATA));
    EXPECT_EQ(received[0].wParam, 0x1234u);
    EXPECT_EQ(received[0].dwData, 105u);
    EXPECT_TRUE(received[0].data == big);
    EXPECT_EQ(received[1].message, quint32(WM_CLOSE));
    EXPECT_TRUE(received[1].data.isEmpty());
}

TEST(WindowMessages, RequestsWaitWhileAHandlerRunsANestedEventLoop) {
    // A handler that shows a question runs a nested event loop; a second sender must not be served
    // inside it, but after it, in arrival order.
    COsWindow window;
    ASSERT_TRUE(window.Create("Nested", "nested"));
    std::vector<quint64> order;
    std::atomic<bool> firstEntered{false};
    window.SetHandler([&](const OsMessage& message) {
        order.push_back(message.wParam * 10);
        if (message.wParam == 1) {
            firstEntered = true;
            QEventLoop loop;
            QTimer::singleShot(300, &loop, &QEventLoop::quit);
            loop.exec();
        }
        order.push_back(message.wParam * 10 + 1);
        return qint32(message.wParam);
    });

    std::atomic<int> finished{0};
    qint32 r1 = 0, r2 = 0;
    std::thread first([&] {
        SendMessage(FindWindow("", "nested"), WM_USER, 1, &r1);
        CloseThreadConnections();
        ++finished;
    });
    ASSERT_TRUE(WaitFor([&] { return firstEntered.load(); }));
    std::thread second([&] {
        SendMessage(FindWindow("", "nested"), WM_USER, 2, &r2);
        CloseThreadConnections();
        ++finished;
    });
    ASSERT_TRUE(WaitFor([&] { return finished == 2; }));
    first.join();
    second.join();
    EXPECT_EQ(r1, 1);
    EXPECT_EQ(r2, 2);
    EXPECT_EQ(order, (std::vector<quint64>{10, 11, 20, 21}));
}

TEST(WindowMessages, SendFailsWhenTheWindowIsGoneOrGoesAway) {
    EXPECT_FALSE(SendMessage(OsWindowHandle{"w1-nonexistent"}, WM_CLOSE, 0));
    EXPECT_FALSE(SendMessage(OsWindowHandle{}, WM_CLOSE, 0));

    // A receiver that disappears while a sender waits: the sender fails at once instead of hanging.
    auto* window = new COsWindow;
    ASSERT_TRUE(window->Create("Vanishing", "vanishing"));
    window->SetHandler([&](const OsMessage&) {
        window->deleteLater();
        return 1;
    });
    bool firstOk = false, secondOk = true;
    RunOffThread([&] {
        const OsWindowHandle target = FindWindow("", "vanishing");
        firstOk = SendMessage(target, WM_USER, 0);
        // The window is deleted after answering; a kept connection must not make this look alive.
        while (!FindWindow("", "vanishing").isNull())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        secondOk = SendMessage(target, WM_USER, 0);
        CloseThreadConnections();
    });
    EXPECT_TRUE(firstOk);
    EXPECT_FALSE(secondOk);
}

// A send waits for its answer as long as the receiver takes, until the sender's stop is raised: from
// then on it waits only its grace. A receiver that answers within the grace is heard; one that does
// not answer at all (a hung process) is given up, and the sender learns that its request went out.
TEST(WindowMessages, AStoppedSendWaitsOnlyItsGraceForTheAnswer) {
    const struct {
        const char* name;
        bool answersAfterTheStop; // else the receiver holds the request until the sender has given up
    } cases[] = {{"answered within the grace", true}, {"never answered", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        COsWindow window;
        ASSERT_TRUE(window.Create("Slow", "slow"));
        const int stopFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        ASSERT_GE(stopFd, 0);
        std::atomic<bool> entered{false};
        std::atomic<bool> stopped{false};
        std::atomic<bool> senderDone{false};
        window.SetHandler([&](const OsMessage&) {
            entered = true;
            // The handler runs as long as the test wants (the sender waits): until the stop for a
            // receiver that answers after it, until the sender gave up for one that never does.
            WaitFor([&] { return c.answersAfterTheStop ? stopped.load() : senderDone.load(); }, 60000);
            return 7;
        });
        std::thread stopper([&] {
            while (!entered)
                std::this_thread::yield();
            const uint64_t one = 1;
            EXPECT_EQ(::write(stopFd, &one, sizeof one), ssize_t(sizeof one));
            stopped = true;
        });
        bool sent = false;
        qint32 result = 0;
        OsSendTrace trace;
        RunOffThread([&] {
            const OsSendStop stop{stopFd, c.answersAfterTheStop ? 30000 : 200};
            const char bytes[] = "record";
            sent = SendCopyData(FindWindow("", "slow"), 0, 105, bytes, sizeof bytes, &result, &stop, &trace);
            senderDone = true;
            CloseThreadConnections();
        });
        stopper.join();
        ::close(stopFd);
        EXPECT_EQ(sent, c.answersAfterTheStop);
        EXPECT_EQ(result, c.answersAfterTheStop ? 7 : 0);
        EXPECT_TRUE(trace.requestSent);
        EXPECT_EQ(trace.gaveUp, !c.answersAfterTheStop);
    }
}
