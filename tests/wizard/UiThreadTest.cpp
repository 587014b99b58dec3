// The wizard's thread rules: the one queued-call helper (order kept, at once on the user-interface
// thread, dropped for a receiver that is gone) and the check that ends the program when a widget
// method runs on a worker.
#include "UiThread.h"
#include "DlgPleaseWait.h"
#include "FolderTreeCtrl.h"
#include "ItemListWnd.h"
#include "ItemPreviewPane.h"
#include "MainFrame.h"
#include "PercentProgressCtrl.h"
#include "QuenlyCommonBaseView.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <vector>

TEST(RunOnUiThread, CallsFromAWorkerRunOnTheUserInterfaceThreadInTheirOrder) {
    QObject receiver;
    std::vector<int> seen;
    bool allOnUiThread = true;
    constexpr int calls = 500;
    std::thread worker([&] {
        for (int i = 0; i < calls; ++i)
            RunOnUiThread(&receiver, [&, i] {
                allOnUiThread = allOnUiThread && IsUiThread();
                seen.push_back(i);
            });
    });
    worker.join(); // the worker never waited for this thread
    EXPECT_TRUE(seen.empty()) << "nothing runs before this thread handles its events";
    ASSERT_TRUE(WaitFor([&] { return seen.size() == size_t(calls); }));
    EXPECT_TRUE(allOnUiThread);
    for (int i = 0; i < calls; ++i)
        ASSERT_EQ(seen[size_t(i)], i);
}

TEST(RunOnUiThread, RunsAtOnceOnTheUserInterfaceThread) {
    QObject receiver;
    int runs = 0;
    RunOnUiThread(&receiver, [&] { ++runs; });
    EXPECT_EQ(runs, 1);
}

TEST(RunOnUiThread, DropsCallsQueuedToAReceiverThatIsGone) {
    auto* gone = new QObject;
    QObject kept;
    int goneRuns = 0;
    int keptRuns = 0;
    std::thread worker([&] {
        RunOnUiThread(gone, [&] { ++goneRuns; });
        RunOnUiThread(&kept, [&] { ++keptRuns; });
        RunOnUiThread(gone, [&] { ++goneRuns; });
    });
    worker.join();
    delete gone;
    ASSERT_TRUE(WaitFor([&] { return keptRuns == 1; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(goneRuns, 0);
}

// A worker moves a bar several times per item: its positions and captions reach the bar through one
// queued call at a time, which shows the latest; a call the worker queues afterwards finds them
// shown. The wait dialog's bar takes its worker's positions the same way.
TEST(ProgressBarFromAWorker, TheLatestPositionAndCaptionAreShownInOrder) {
    CPercentProgressCtrl bar;
    CDlgPleaseWait dialog;
    CPercentProgressCtrl* dialogBar = dialog.GetProgressCtrl();
    int seenPos = -1;
    QString seenText;
    std::thread worker([&] {
        for (int i = 1; i <= 2000; ++i) {
            bar.SetWindowText(QString::number(i));
            bar.SetPos(i % 90);
            dialog.SetProgressPos(i % 90);
        }
        bar.SetPos(95);
        dialog.SetProgressPos(95);
        RunOnUiThread(&bar, [&] {
            seenPos = bar.GetPos();
            seenText = bar.GetWindowText();
        });
        bar.SetPos(96);
    });
    worker.join();
    EXPECT_EQ(bar.GetPos(), 0) << "nothing reaches the bar before this thread handles its events";
    ASSERT_TRUE(WaitFor([&] { return bar.GetPos() == 96 && dialogBar->GetPos() == 95; }));
    EXPECT_GE(seenPos, 95);
    EXPECT_EQ(seenText, "2000");
    EXPECT_EQ(bar.GetWindowText(), "2000");
    bar.SetPos(3); // on this thread, at once
    EXPECT_EQ(bar.GetPos(), 3);
}

namespace {
// Makes the widget on this (the user-interface) thread and calls `method` on it from a worker.
template <class Widget> void CallFromWorker(const std::function<void(Widget&)>& method) {
    Widget widget;
    std::thread worker([&] { method(widget); });
    worker.join();
}
} // namespace

// What a worker would do if it reached a widget without RunOnUiThread: each such method ends the
// program with its name rather than touch the window from the wrong thread.
TEST(UiThreadCheck, AWidgetMethodCalledFromAWorkerEndsTheProgramNamingIt) {
    // Every build has the checks; the test main switches them on, as the program a user runs does not.
    ASSERT_TRUE(UiThreadChecksEnabled()) << "PAVREL_UI_THREAD_CHECKS=1 is set by the test main";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const struct {
        const char* method;
        std::function<void()> call;
    } cases[] = {
        {"CPercentProgressCtrl::SetRange",
         [] { CallFromWorker<CPercentProgressCtrl>([](auto& bar) { bar.SetRange(0, 10); }); }},
        {"CDlgPleaseWait::SetMessage",
         [] { CallFromWorker<CDlgPleaseWait>([](auto& dialog) { dialog.SetMessage("Scanning"); }); }},
        {"CFolderTreeCtrl::GetCheckedFolders",
         [] {
             CallFromWorker<CFolderTreeCtrl>([](auto& tree) {
                 QStringList folders;
                 tree.GetCheckedFolders(&folders);
             });
         }},
        {"CFolderTreeCtrl::FlushPending",
         [] { CallFromWorker<CFolderTreeCtrl>([](auto& tree) { tree.FlushPending(); }); }},
        {"CItemListWnd::FlushPending",
         [] { CallFromWorker<CItemListWnd>([](auto& list) { list.FlushPending(); }); }},
        {"CItemListWnd::GetItemText",
         [] { CallFromWorker<CItemListWnd>([](auto& list) { list.GetItemText(1, 0); }); }},
        {"CItemPreviewPane::GetBodyText",
         [] { CallFromWorker<CItemPreviewPane>([](auto& pane) { pane.GetBodyText(); }); }},
        {"CQuenlyCommonBaseView::HideNextButton",
         [] { CallFromWorker<CQuenlyCommonBaseView>([](auto& step) { step.HideNextButton(); }); }},
        {"CMainFrame::GoToNextStep",
         [] { CallFromWorker<CMainFrame>([](auto& frame) { frame.GoToNextStep(TAB_SELECT_FILES); }); }},
    };
    for (const auto& c : cases)
        EXPECT_DEATH(c.call(), std::string(c.method) + ".*ran off the user-interface thread") << c.method;
}
