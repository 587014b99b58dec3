// The main frame and the step framework: commands by step, step changes and their activation hooks,
// the relays of the private messages, the close question and the stopping of work, help, the
// advanced settings switch, the Notes check and the engine start.
#include "DlgPleaseWait.h"
#include "EngineLink.h"
#include "MailboxRun.h"
#include "MigrationSession.h"
#include "OsProcess.h"
#include "OsWindow.h"
#include "ProfileKeys.h"
#include "WizardFixture.h"
#include "WizardSeams.h"

#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>

#include <atomic>

namespace {
struct CommandState {
    bool addFiles, addDomino, exportFiles, fileOpen, advance;
};

CommandState Commands(CMainFrame* frame) {
    return {frame->GetCommand(ID_ADD_FILES)->isEnabled(), frame->GetCommand(ID_ADD_DOMINO_FILES)->isEnabled(),
            frame->GetCommand(ID_EXPORT)->isEnabled(), frame->GetCommand(ID_FILE_OPEN)->isEnabled(),
            frame->GetCommand(ID_ADVANCE_SETTINGS)->isEnabled()};
}
} // namespace

using FrameTest = WizardFixture;

TEST_F(FrameTest, StepChangesActivateTheNewStepBeforeReturningAndSetTheCommands) {
    CMainFrame* frame = MakeFrame();
    EXPECT_EQ(m_journal.Take(), QStringList({"0:activate"})); // the first page activates at start
    EXPECT_EQ(frame->m_nWizardStep.load(), STEP_SELECT_FILES);
    // The shared images: 14 folder and item images, then the strip's two (15 marks attachments).
    EXPECT_EQ(frame->m_imageList.GetImageCount(), 16);

    const struct {
        bool next;
        int from;
        int tab;
        int step;
        CommandState commands;
    } moves[] = {
        {true, 0, 1, STEP_SELECT_FOLDERS, {false, false, true, false, false}},
        {true, 1, 2, STEP_MIGRATE, {false, false, false, false, false}},
        {false, 2, 1, STEP_SELECT_FOLDERS, {false, false, true, false, false}},
        {false, 1, 0, STEP_SELECT_FILES, {true, true, true, true, true}},
    };
    for (const auto& m : moves) {
        SCOPED_TRACE(m.tab);
        m.next ? frame->GoToNextStep(m.from) : frame->GoToPreviousStep(m.from);
        // The hook ran once, inside the call.
        EXPECT_EQ(m_journal.Take(), QStringList({QString::number(m.tab) + ":activate"}));
        EXPECT_EQ(frame->m_pMainView->GetCurrentTab(), m.tab);
        EXPECT_EQ(frame->m_nWizardStep.load(), m.step);
        const CommandState c = Commands(frame);
        EXPECT_EQ(c.addFiles, m.commands.addFiles);
        EXPECT_EQ(c.addDomino, m.commands.addDomino);
        EXPECT_EQ(c.exportFiles, m.commands.exportFiles);
        EXPECT_EQ(c.fileOpen, m.commands.fileOpen);
        EXPECT_EQ(c.advance, m.commands.advance);
    }
}

TEST_F(FrameTest, GotoStepClampsToTheTabs) {
    CMainFrame* frame = MakeFrame();
    const struct {
        qint64 wParam;
        int tab;
    } cases[] = {{5, 2}, {-1, 0}, {2, 2}, {-7, 0}, {1, 1}};
    for (const auto& c : cases) {
        frame->m_pMainView->SendMessage(WM_GOTO_STEP, quint64(c.wParam));
        EXPECT_EQ(frame->m_pMainView->GetCurrentTab(), c.tab) << c.wParam;
    }
}

TEST_F(FrameTest, PrivateMessagesReachOnlyTheirStep) {
    CMainFrame* frame = MakeFrame();
    // The first step answers its messages for real: the Domino dialog it opens is declined here.
    const ModalDialogRunner previousRunner = SetModalDialogRunner([&](QDialog* dialog) {
        m_journal.events.append("modal:" + QString::fromLatin1(dialog->metaObject()->className()));
        return int(QDialog::Rejected);
    });
    const quint32 messages[] = {WM_LOCATE_NSF, WM_ADD_DOMINO_FILES, WM_START_EXPORT, WM_FILE_OPEN_NSF,
                                WM_STOP_PROCESS};
    // For each tab, what each message above reaches.
    const QStringList expected[3][5] = {
        {{"0:0x46d", "0:locate"},
         {"0:0x46e", "modal:CDlgDominoServerFiles"},
         {"0:0x46f", "0:next"},
         {"0:locate"},
         {"0:stop"}},
        // Export reaches the folder step's Next hook while its Next button shows.
        {{}, {}, {"1:0x46f", "1:next"}, {}, {"1:stop"}},
        {{}, {}, {}, {}, {"2:stop"}},
    };
    for (int tab = 0; tab < 3; ++tab) {
        frame->m_pMainView->SendMessage(WM_GOTO_STEP, quint64(tab));
        m_journal.Take();
        for (int i = 0; i < 5; ++i) {
            frame->m_pMainView->SendMessage(messages[i]);
            EXPECT_EQ(m_journal.Take(), expected[tab][i]) << "tab " << tab << " message " << messages[i];
        }
    }
    SetModalDialogRunner(previousRunner);
}

TEST_F(FrameTest, ToolbarAndKeyboardCommandsGoThroughTheMainView) {
    CMainFrame* frame = MakeFrame();
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    m_journal.Take();
    frame->GetCommand(ID_ADD_FILES)->trigger();
    frame->GetCommand(ID_EXPORT)->trigger();
    QTest::keyClick(frame, Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(m_journal.Take(), QStringList({"0:0x46d", "0:locate", "0:0x46f", "0:next", "0:locate"}));

    // On the migration step the commands are off and reach nothing.
    frame->GoToNextStep(1);
    m_journal.Take();
    frame->GetCommand(ID_EXPORT)->trigger();
    QTest::keyClick(frame, Qt::Key_O, Qt::ControlModifier);
    EXPECT_TRUE(m_journal.Take().isEmpty());
}

TEST_F(FrameTest, WaitDialogStopReachesTheCurrentStepOnce) {
    CMainFrame* frame = MakeFrame();
    frame->GoToNextStep(0);
    frame->ShowWaitDialog(QStringLiteral("Listing"));
    CDlgPleaseWait* wait = frame->GetWaitDialog();
    ASSERT_TRUE(wait->isVisible());
    EXPECT_EQ(wait->GetMessage(), QStringLiteral("Listing"));
    m_journal.Take();
    QTest::mouseClick(wait->GetStopButton(), Qt::LeftButton);
    EXPECT_EQ(m_journal.Take(), QStringList({"1:stop"}));
    frame->HideWaitDialog();
}

TEST_F(FrameTest, WaitDialogHidesItselfSoonAfterItsWorkerIsDone) {
    CMainFrame* frame = MakeFrame();
    CDlgPleaseWait* wait = frame->GetWaitDialog();
    // Shown from a worker: busy before it is visible, so the timer never hides it under the worker.
    RunOffThread([&] { frame->ShowWaitDialog(QStringLiteral("Scanning")); });
    ASSERT_TRUE(WaitFor([&] { return wait->isVisible(); }));
    EXPECT_TRUE(wait->IsBusy());
    EXPECT_EQ(wait->GetLabel()->text(), WAIT_LABEL_TEXT); // the handed text is kept, not shown
    RunOffThread([&] { wait->UpdateScanStatus(2, 40, QStringLiteral("<b>Inbox</b>\\")); });
    ASSERT_TRUE(
        WaitFor([&] { return wait->GetLabel()->text() == FormatScanStatus(2, 40, "<b>Inbox</b>\\"); }));
    EXPECT_EQ(wait->GetLabel()->textFormat(), Qt::PlainText);
    QTest::qWait(700);
    EXPECT_TRUE(wait->isVisible());

    // The worker clears the flag and never hides the dialog: the timer does, within about 500 ms.
    wait->SetBusy(false);
    QElapsedTimer timer;
    timer.start();
    ASSERT_TRUE(WaitFor([&] { return !wait->isVisible(); }, 2000));
    EXPECT_LE(timer.elapsed(), 800); // one 500 ms period, and time for a busy machine
    EXPECT_EQ(wait->GetLabel()->text(), WAIT_LABEL_TEXT);
}

TEST_F(FrameTest, CloseIsIgnoredWhileTheWaitDialogShows) {
    CMainFrame* frame = MakeFrame();
    frame->ShowWaitDialog(QString());
    EXPECT_FALSE(frame->close());
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_TRUE(frame->isVisible());
    frame->HideWaitDialog();
}

TEST_F(FrameTest, CloseAsksAndNoKeepsTheEngineWhileYesStopsIt) {
    CMainFrame* frame = MakeFrame();
    ASSERT_TRUE(QDir().mkpath(m_dir.filePath("out")));
    bool started = false;
    RunOffThread(
        [&] { started = frame->RunSession().StartEngine(m_dir.filePath("out/SALES"), NewStopToken()); });
    ASSERT_TRUE(started) << frame->RunSession().StartError();
    const QString title = frame->m_pEngineLink.load()->GetWindowTitle();
    const QString enginePath = frame->m_pEngineLink.load()->GetEnginePath();
    ASSERT_FALSE(FindWindow(QString(), title).isNull());

    m_answers = {IDNO};
    EXPECT_FALSE(frame->close());
    EXPECT_EQ(BoxTexts(), QStringList({MSG_CLOSE_QUESTION}));
    EXPECT_EQ(m_boxes[0].flags & 0xF, unsigned(MB_YESNO));
    EXPECT_FALSE(FindWindow(QString(), title).isNull());

    m_answers = {IDYES};
    EXPECT_TRUE(frame->close());
    EXPECT_TRUE(FindWindow(QString(), title).isNull());
    EXPECT_TRUE(WaitFor([&] { return FindProcessByExeName(enginePath) == 0; }));
    EXPECT_EQ(m_boxes.size(), 2u);

    // The run's next send fails at once: the close ended the engine, so the run counts as stopped,
    // not as one whose engine went away.
    CEngineLink* link = frame->m_pEngineLink.load();
    bool sent = true;
    RunOffThread([&] { sent = link->SendFolderName(QStringLiteral("Inbox")); });
    EXPECT_FALSE(sent);
    EXPECT_TRUE(link->IsEngineEnded());
    EXPECT_FALSE(link->IsEngineGone());
    EXPECT_FALSE(frame->RunSession().IsEngineGone());
    EXPECT_EQ(RunStopReason(frame->RunSession()), REASON_RUN_STOPPED);
}

TEST_F(FrameTest, ClosingStopsABusyWorkerAndWaitsForIt) {
    CMainFrame* frame = MakeFrame();
    std::atomic<bool> inside{false};
    // A long Notes operation: it holds the reader, keeps the wait dialog's label busy (queued calls)
    // and ends only when the reader's cancel flag rises.
    QThread* worker = QThread::create([&] {
        frame->WithReader([&](CLotusNotesReader& reader, CFolderMapper&) {
            inside = true;
            for (int i = 0; !reader.m_bCancel; ++i) {
                frame->GetWaitDialog()->UpdateScanStatus(i, i, QStringLiteral("Inbox"));
                QThread::msleep(5);
            }
        });
    });
    frame->RegisterWorker(worker);
    worker->start();
    ASSERT_TRUE(WaitFor([&] { return inside.load(); }));

    m_answers = {IDYES};
    QElapsedTimer timer;
    timer.start();
    EXPECT_TRUE(frame->close());
    EXPECT_LT(timer.elapsed(), 5000);
    EXPECT_TRUE(worker->isFinished());
    m_frame.reset();
    delete worker;
}

TEST_F(FrameTest, HelpOpensTheGuideFromTheStartFolderOrSaysWhyNot) {
    const QString before = QDir::currentPath();
    const QString withHelp = m_dir.filePath("with-help");
    const QString without = m_dir.filePath("without");
    QDir().mkpath(withHelp);
    QDir().mkpath(without);
    const QString guide = withHelp + "/" + HELP_FILE_NAME;
    QFile guideFile(guide);
    ASSERT_TRUE(guideFile.open(QIODevice::WriteOnly));
    guideFile.write("<html></html>");
    guideFile.close();
    QStringList opened;
    bool desktopOpens = true; // false: the desktop has no program for HTML files
    const ShellOpenHandler previous = SetShellOpenHandler([&](const QString& path) {
        opened.append(path);
        return desktopOpens;
    });

    const struct {
        QString startFolder;
        bool desktopOpens;
        QStringList opened;
        QStringList boxes;
    } cases[] = {
        {withHelp, true, {guide}, {}},
        {withHelp, false, {guide}, {MSG_HELP_NOT_OPENED.arg(guide)}},
        {without, true, {}, {"\"Pavrel Migrator.html\" file not exist, please reinstall software."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.startFolder.toStdString() + (c.desktopOpens ? "" : " (no HTML viewer)"));
        QDir::setCurrent(c.startFolder);
        CMainFrame* frame = MakeFrame();
        // Only the folder at start counts, not the working directory when Help is asked for.
        QDir::setCurrent(c.startFolder == withHelp ? without : withHelp);
        desktopOpens = c.desktopOpens;
        m_boxes.clear();
        opened.clear();
        frame->GetCommand(ID_HELP_CONTENTS)->trigger();
        EXPECT_EQ(opened, c.opened);
        EXPECT_EQ(BoxTexts(), c.boxes);
        if (!c.desktopOpens) { // the box names the guide, so the user can open it another way
            EXPECT_TRUE(BoxTexts().value(0).contains(guide));
        }
    }
    QDir::setCurrent(before);
    SetShellOpenHandler(previous);
}

// What the status bar shows in its message part: a command's prompt, else its idle text.
QString StatusText(QStatusBar* bar) {
    if (!bar->currentMessage().isEmpty())
        return bar->currentMessage();
    QStringList shown;
    for (const QLabel* label : bar->findChildren<QLabel*>())
        if (label->isVisible() && label->isEnabled()) // the key indicators are greyed
            shown << label->text();
    return shown.join('|');
}

TEST_F(FrameTest, StatusBarShowsReadyAgainAfterEveryPromptAndDialog) {
    CMainFrame* frame = MakeFrame();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    QStatusBar* bar = frame->m_wndStatusBar;
    EXPECT_EQ(StatusText(bar), STATUS_BAR_IDLE_TEXT);
    int dialogs = 0;
    const ModalDialogRunner previousRunner = SetModalDialogRunner([&](QDialog* dialog) {
        ++dialogs;
        dialog->show();
        dialog->reject();
        return int(QDialog::Rejected);
    });
    // The pointer over the Help button shows its prompt; a dialog opens and closes and the pointer
    // leaves the button: the idle text comes back, every time.
    auto* toolBar = frame->findChild<QToolBar*>();
    ASSERT_NE(toolBar, nullptr);
    QWidget* help = toolBar->widgetForAction(frame->GetCommand(ID_HELP_CONTENTS));
    ASSERT_NE(help, nullptr);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        QTest::mouseMove(help);
        ASSERT_TRUE(WaitFor([&] { return StatusText(bar) == "Click to open software help"; }))
            << StatusText(bar).toStdString();
        frame->GetCommand(ID_APP_ABOUT)->trigger();
        QTest::mouseMove(frame->centralWidget());
        EXPECT_TRUE(WaitFor([&] { return StatusText(bar) == STATUS_BAR_IDLE_TEXT; }))
            << StatusText(bar).toStdString();
    }
    EXPECT_EQ(dialogs, 2);
    SetModalDialogRunner(previousRunner);
}

TEST_F(FrameTest, AdvancedSettingsSwitchIsReadAgainAfterTheDialog) {
    const QString key = PROFILE_SECTION_ADVANCED_SETTINGS + "/" + PROFILE_KEY_ADVANCED_CHECK;
    OpenProfile()->setValue(key, 0);
    CMainFrame* frame = MakeFrame();
    auto listAll = [&] {
        bool value = false;
        frame->WithReader([&](CLotusNotesReader& reader, CFolderMapper&) { value = reader.m_bListAllViews; });
        return value;
    };
    EXPECT_FALSE(listAll());

    int shown = 0;
    const DialogFactory previousFactory =
        SetAdvanceSettingsDialogFactory([](QWidget* parent) { return new QDialog(parent); });
    // The dialog stores the switch and is then cancelled: the frame reads it all the same.
    const ModalDialogRunner previousRunner = SetModalDialogRunner([&](QDialog*) {
        ++shown;
        OpenProfile()->setValue(key, 1);
        return int(QDialog::Rejected);
    });
    frame->GetCommand(ID_ADVANCE_SETTINGS)->trigger();
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(listAll());
    SetModalDialogRunner(previousRunner);
    SetAdvanceSettingsDialogFactory(previousFactory);
}

TEST_F(FrameTest, WithoutNotesTheFrameSaysSoAndIsNotMade) {
    NotesInstallation::SetLocationOverride(m_dir.filePath("nowhere"));
    CMainFrame frame;
    EXPECT_FALSE(frame.Create());
    EXPECT_EQ(BoxTexts(), QStringList({MSG_NOTES_MISSING}));
}

TEST_F(FrameTest, EachEngineStartHandsItsLinkToTheFolderMapper) {
    CMainFrame* frame = MakeFrame();
    EXPECT_EQ(GetDominoServerListing(), static_cast<IDominoServerListing*>(frame)); // the dialogs' listing
    const QString out = m_dir.filePath("out");
    ASSERT_TRUE(QDir().mkpath(out));
    const struct {
        QString group;
        QString nsf;
        QString mailbox;
    } runs[] = {{"pavrel_group", "/data/mail/John.Doe.nsf", "John.Doe"},
                {"SALES", "/data/mail/John.Doe.nsf", "SALES"}};
    QString previousTitle;
    for (const auto& run : runs) {
        // The mailbox a request of chosen folders of that database names: its group's, or the file's.
        const MailboxRequest mailbox = MailboxOfChosenFolders(run.nsf, QString(), run.group, {"($Inbox)\\"});
        EXPECT_EQ(mailbox.mailboxName, run.mailbox);
        bool started = false;
        RunOffThread([&] {
            started = frame->RunSession().StartEngine(out + "/" + mailbox.mailboxName, NewStopToken());
        });
        ASSERT_TRUE(started) << frame->RunSession().StartError();
        CEngineLink* current = frame->m_pEngineLink.load();
        EXPECT_NE(current->GetWindowTitle(), previousTitle); // a new link for a new engine
        frame->WithReader(
            [&](CLotusNotesReader&, CFolderMapper& mapper) { EXPECT_EQ(mapper.m_pEngineLink, current); });
        // The engine made the mailbox the path names, inside the destination, and says so.
        EXPECT_TRUE(QFileInfo(out + "/" + run.mailbox).isDir()) << run.mailbox;
        EXPECT_EQ(frame->RunSession().MailboxFolder(), out + "/" + run.mailbox);
        previousTitle = current->GetWindowTitle();
    }
    const QString enginePath = frame->m_pEngineLink.load()->GetEnginePath();
    m_answers = {IDYES};
    frame->close();
    KillProcessesByExePath(enginePath);
}

TEST_F(FrameTest, StepListShowsDoneCurrentAndLaterSteps) {
    CMainFrame* frame = MakeFrame();
    frame->GoToNextStep(0);
    CQuenlyCommonBaseView* page = frame->m_pMainView->GetStepView(TAB_SELECT_FOLDERS);
    ASSERT_EQ(page->GetCurrentStep(), 1);
    const QImage image = page->grab().toImage();
    auto holds = [&](const QRect& area, QRgb colour) {
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (image.pixel(x, y) == colour)
                    return true;
        return false;
    };
    auto any = [&](const QRect& area, const std::function<bool(QRgb)>& test) {
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (test(image.pixel(x, y)))
                    return true;
        return false;
    };
    auto green = [](QRgb c) { return qGreen(c) > 90 && qRed(c) < 40 && qBlue(c) < 40; };
    auto red = [](QRgb c) { return qRed(c) > 190 && qGreen(c) < 70 && qBlue(c) < 70; };
    const QRgb doneTitle = qRgb(0, 91, 0), later = qRgb(136, 136, 136);
    // Row 0 is done, row 1 current, row 2 later; the rows stand 90 pixels apart from y = 40.
    EXPECT_TRUE(holds(CQuenlyCommonBaseView::StepTitleRect(0), doneTitle));
    EXPECT_TRUE(holds(CQuenlyCommonBaseView::StepDescriptionRect(0), qRgb(0, 0, 0)));
    EXPECT_TRUE(holds(CQuenlyCommonBaseView::StepTitleRect(1), qRgb(255, 0, 0)));
    EXPECT_TRUE(holds(CQuenlyCommonBaseView::StepDescriptionRect(1), qRgb(0, 0, 255)));
    EXPECT_TRUE(holds(CQuenlyCommonBaseView::StepTitleRect(2), later));
    EXPECT_TRUE(holds(CQuenlyCommonBaseView::StepDescriptionRect(2), later));
    EXPECT_EQ(CQuenlyCommonBaseView::StepDescriptionRect(2), QRect(QPoint(50, 240), QPoint(179, 309)));
    // State icons: the finished and the current step have one, the later step none.
    const QRect icon0(20, 44, 16, 16), icon1(20, 134, 16, 16), icon2(20, 224, 16, 16);
    EXPECT_TRUE(any(icon0, green));
    EXPECT_FALSE(any(icon0, red));
    EXPECT_TRUE(any(icon1, red));
    EXPECT_FALSE(any(icon2, red) || any(icon2, green));
}
