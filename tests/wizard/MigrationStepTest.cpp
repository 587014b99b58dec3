// The real main window through whole migrations: databases added through the database dialog,
// Export through the options sheet, the run with the real engine to its end, and what the migration
// step shows; a failed engine start, Stop answered No and Yes, an engine killed during the run, and
// Next and Back afterwards.
#include "1QuenlyWelcomeView.h"
#include "3QuenlySaveNsfToPst.h"
#include "AccountChecks.h"
#include "DlgAdvanceSettings.h"
#include "DlgDominoServerFiles.h"
#include "DlgSelectDatabaseFiles.h"
#include "FileChooser.h"
#include "FileListGrid.h"
#include "FilterAndMigrationPropertySheet.h"
#include "GroupWiseMailBoxDestination.h"
#include "MailboxNameCombo.h"
#include "MainFrame.h"
#include "MigrationCompleteDlg.h"
#include "MigrationStepFixture.h"
#include "OptionsDialogSupport.h"
#include "OsProcess.h"
#include "PavrelEmlConverterGuiView.h"
#include "PercentProgressCtrl.h"
#include "ProfileKeys.h"
#include "RunLog.h"
#include "EngineReplies.h"
#include "TestSupport.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QTreeWidget>

#include <signal.h>

namespace {
void Click(QAbstractButton* button) {
    if (qobject_cast<QCheckBox*>(button))
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
    else
        QTest::mouseClick(button, Qt::LeftButton);
}

// The status column after a run that ended early: `done` rows "Save Done...", then `last` (when
// given; a text that ends in "*" stands for any row that begins with it), then `rest` for the rows the
// run never reached (no row stays "Pending..." after a run).
// Where the run stood when it was stopped depends on how far the worker had got beyond what the window
// showed, so the test reads `done` from the rows.
int RowsDoneBefore(const QStringList& rows, const QString& last, const QString& rest) {
    int done = 0;
    while (done < rows.size() && rows[done] == STATUS_SAVE_DONE)
        ++done;
    QStringList expected = QStringList(done, STATUS_SAVE_DONE);
    if (!last.isEmpty() && done < rows.size())
        expected << (last.endsWith('*') && rows[done].startsWith(last.chopped(1)) ? rows[done] : last);
    while (expected.size() < rows.size())
        expected << rest;
    EXPECT_EQ(rows, expected);
    return done;
}

bool EngineRunning() {
    return FindProcessByExeName(GetExeFolder() + "Pavrel Engine") != 0;
}
} // namespace

class MigrationStepTest : public MigrationStepFixture {
protected:
    void SetUp() override {
        BuildInstallation(mails);
        frame = std::make_unique<CMainFrame>();
        ASSERT_TRUE(frame->Create());
        frame->resize(1000, 700);
        frame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
        sourceStep = qobject_cast<C1QuenlyWelcomeView*>(frame->m_pMainView->GetStepView(TAB_SELECT_FILES));
        saveStep = qobject_cast<C3QuenlySaveNsfToPst*>(frame->m_pMainView->GetStepView(TAB_MIGRATE));
        ASSERT_TRUE(sourceStep && saveStep);
        boxes.onBox = [this](const QString& text) {
            if (onBox)
                onBox(text);
        };
    }
    void TearDown() override {
        SetOpenFilesChooser({});
        if (frame) {
            frame->StopAllWork();
            frame.reset();
        }
        MigrationStepFixture::TearDown();
    }

    QString LocalPath(const QString& database) const { return notesDir() + "/data/" + database; }
    // A file that is no database, "mail/broken.nsf", listed before a database that migrates whole.
    void AddABrokenDatabaseAndAGoodOne() {
        QDir().mkpath(notesDir() + "/data/mail");
        QFile broken(LocalPath("mail/broken.nsf"));
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        broken.write("not a database at all");
        broken.close();
        AddThroughTheDialog({"mail/broken.nsf", DefaultDatabases()[0]}, QString());
    }

    // One Add File(s): the dialog takes `databases` from the file chooser, under `group` (the default
    // group when empty).
    void AddThroughTheDialog(const QStringList& databases, const QString& group) {
        QStringList paths;
        for (const QString& database : databases)
            paths << LocalPath(database);
        SetOpenFilesChooser(
            [paths](QWidget*, const QString&, const QString&, const QString&) { return paths; });
        WhenModalWhile<CDlgSelectDatabaseFiles>(&watches, [group](CDlgSelectDatabaseFiles* dialog) {
            Click(dialog->m_buttonAddLocal);
            if (!group.isEmpty()) {
                Click(dialog->m_checkMailboxName);
                dialog->m_comboMailboxName->setEditText(group);
            }
            Click(dialog->m_buttonOk);
        });
        Click(sourceStep->GetCommandButton(IDC_ADD_FILES));
    }
    // One Add Domino File(s): the server's databases, listed and all checked, under `group`.
    void AddThroughTheDominoDialog(const QString& server, const QString& group) {
        WhenModalWhile<CDlgDominoServerFiles>(&watches, [server, group](CDlgDominoServerFiles* dialog) {
            dialog->m_editServer->setText(server);
            Click(dialog->m_buttonAddServer);
            const QList<QTreeWidgetItem*> rows =
                dialog->m_listServers->findItems(server, Qt::MatchFixedString);
            ASSERT_EQ(rows.size(), 1);
            QTest::mouseClick(dialog->m_listServers->viewport(), Qt::LeftButton, {},
                              dialog->m_listServers->visualItemRect(rows[0]).center());
            ASSERT_TRUE(WaitFor([dialog] { return !dialog->IsBusy(); }, 20000));
            Click(dialog->m_checkMailboxName);
            dialog->m_comboMailboxName->setEditText(group);
            Click(dialog->m_buttonAdd);
            Click(dialog->m_buttonFinish);
        });
        Click(sourceStep->GetCommandButton(IDC_ADD_DOMINO_FILES));
    }
    void AddAllDatabases() {
        AddThroughTheDialog(DefaultDatabases(), QString());
        AddThroughTheDominoDialog(SalesServer(), "Sales");
        ASSERT_EQ(sourceStep->m_pFileList->GetRowCount(), 4);
        boxes.Take(); // the Domino dialog's note that the files were added
    }
    // Export with the sheet filled: the destination, then the defaults of the other pages.
    void Export() {
        WhenModalWhile<CFilterAndMigrationPropertySheet>(&watches,
                                                         [this](CFilterAndMigrationPropertySheet* sheet) {
                                                             FinishOptionsSheet(sheet, destination + "/");
                                                         });
        WhenModalWhile<CMigrationCompleteDlg>(&watches, [this](CMigrationCompleteDlg* dialog) {
            ++completionDialogs;
            EXPECT_EQ(dialog->windowTitle(), MIGRATION_COMPLETE_CAPTION);
            auto* shortfall = dialog->findChild<QLabel*>("MigrationShortfallText");
            completionShortfall = shortfall ? shortfall->text() : QString();
            dialog->accept();
        });
        Click(sourceStep->GetButton(IDC_STEP_NEXT));
        ASSERT_EQ(frame->m_pMainView->GetCurrentTab(), TAB_MIGRATE);
    }
    // Waits for the run's end as the user sees it: Next is back.
    void WaitForTheEnd() {
        ASSERT_TRUE(WaitFor(
            [this] { return !saveStep->IsRunning() && saveStep->GetButton(IDC_STEP_NEXT)->isVisible(); },
            120000));
        QTest::qWait(50); // a completion dialog armed above gets its turn
    }
    QStringList RowTexts(int column) const {
        QStringList texts;
        for (int row = 0; row < saveStep->m_statusList->topLevelItemCount(); ++row)
            texts << saveStep->m_statusList->topLevelItem(row)->text(column);
        return texts;
    }
    QString OverallText() const { return saveStep->m_overallProgress->GetWindowText(); }
    // True once the window shows a big folder's items being migrated (the bar may skip texts when
    // the window lags behind the worker, so any item from the fifth on counts).
    bool InABigFolder() const {
        const QStringList words = OverallText().split(' ');
        return words.size() >= 5 && words[0] == "Migrating" && words[2].toInt() >= 5 &&
               words[4].toInt() >= 50;
    }

    int mails = 4;
    std::unique_ptr<CMainFrame> frame;
    C1QuenlyWelcomeView* sourceStep = nullptr;
    C3QuenlySaveNsfToPst* saveStep = nullptr;
    MessageBoxRecorder boxes;
    std::function<void(const QString&)> onBox;
    int completionDialogs = 0;
    QString completionShortfall; // what the last completion dialog said was not migrated
    QObject watches;             // declared last: gone before anything its watches touch
};

TEST_F(MigrationStepTest, AWholeRunFromTheDialogsToTheCompletionDialog) {
    AddAllDatabases();
    Export();
    WaitForTheEnd();

    EXPECT_EQ(saveStep->GetEngineStarts(), 3) << "one per default-group file, one for SALES";
    EXPECT_EQ(RowTexts(0), (QStringList{DEFAULT_GROUP_NAME, DEFAULT_GROUP_NAME, "SALES", "SALES"}));
    // The server's databases in the order the Domino dialog listed them, with the server of each.
    EXPECT_EQ(RowTexts(1), (QStringList{LocalPath("mail/alpha.nsf"), LocalPath("mail/beta.nsf"),
                                        "mail/gamma.nsf", "mail/delta.nsf"}));
    EXPECT_EQ(RowTexts(2), (QStringList{"", "", SalesServer().toUpper(), SalesServer().toUpper()}));
    EXPECT_EQ(RowTexts(3), QStringList(4, STATUS_SAVE_DONE));
    const QColor colours[] = {Qt::white, Qt::white, QColor(200, 200, 200), QColor(200, 200, 200)};
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            EXPECT_EQ(saveStep->m_statusList->topLevelItem(row)->background(column).color(), colours[row])
                << row;
    EXPECT_EQ(saveStep->m_statusCaption->text(), CAPTION_COMPLETE);
    EXPECT_TRUE(saveStep->m_statusList->isVisible()) << "the rows stay to be read after the run";
    EXPECT_FALSE(saveStep->m_overallProgress->isVisible());
    EXPECT_EQ(boxes.Take(), QStringList{MSG_CLOSE_GROUPWISE});
    EXPECT_EQ(completionDialogs, 1);
    EXPECT_FALSE(saveStep->GetButton(IDC_STEP_STOP)->isVisible());
    EXPECT_TRUE(saveStep->GetButton(IDC_STEP_BACK)->isVisible());
    EXPECT_TRUE(saveStep->GetButton(IDC_STEP_EXIT)->isVisible());
    EXPECT_FALSE(EngineRunning());
    ExpectMailboxesAsTheDriverWrites();

    // Next starts again with an empty list.
    Click(saveStep->GetButton(IDC_STEP_NEXT));
    EXPECT_EQ(frame->m_pMainView->GetCurrentTab(), TAB_SELECT_FILES);
    EXPECT_EQ(sourceStep->m_pFileList->GetRowCount(), 0);
    EXPECT_FALSE(frame->m_bRestart);
}

TEST_F(MigrationStepTest, ARunStartsOnlyAfterOtherNotesWorkHasEnded) {
    AddThroughTheDialog({DefaultDatabases()[0]}, QString());
    // Other Notes work that takes longer than the pause to notice its stop.
    std::atomic<bool> engineSeenWhileWorking{false};
    const StopToken otherStop = frame->NewReaderStop();
    QThread* other = QThread::create([&] {
        while (!otherStop->IsStopped())
            QThread::msleep(10);
        QThread::msleep(MigrationStartPause() + 1000);
        engineSeenWhileWorking = EngineRunning();
    });
    frame->RegisterWorker(other);
    other->start();
    Export();
    WaitForTheEnd();
    EXPECT_TRUE(other->isFinished());
    EXPECT_FALSE(engineSeenWhileWorking) << "the run's engine started while other work still ran";
    EXPECT_EQ(RowTexts(3), QStringList{STATUS_SAVE_DONE});
    EXPECT_EQ(completionDialogs, 1);
    delete other;
}

TEST_F(MigrationStepTest, AFailedSecondEngineStartFailsTheLaterRowsAndSaysSo) {
    AddAllDatabases();
    UseEngineThatFailsAfter(1);
    Export();
    WaitForTheEnd();

    EXPECT_EQ(RowTexts(3),
              (QStringList{STATUS_SAVE_DONE, STATUS_SAVE_FAILED, STATUS_SAVE_FAILED, STATUS_SAVE_FAILED}));
    // The fixed texts, then what the run did not migrate and where its log is.
    const QString outcome = RunOutcomeText(saveStep->GetLastAccount());
    EXPECT_TRUE(outcome.contains("3 of 4 databases could not be migrated")) << outcome.toStdString();
    EXPECT_TRUE(outcome.contains(saveStep->GetLastAccount().logPath)) << outcome.toStdString();
    EXPECT_EQ(saveStep->m_statusCaption->text(), CAPTION_NOT_INSTALLED + "\r\n" + outcome);
    EXPECT_EQ(boxes.Take(), (QStringList{MSG_CLOSE_GROUPWISE, MSG_NOT_INSTALLED + "\r\n" + outcome}));
    EXPECT_EQ(completionDialogs, 0);

    // Exit asks the frame's question: No keeps the window, Yes closes it.
    boxes.questionReply = IDNO;
    Click(saveStep->GetButton(IDC_STEP_EXIT));
    EXPECT_EQ(boxes.Take(), QStringList{MSG_CLOSE_QUESTION});
    EXPECT_TRUE(frame->isVisible());

    // Back after a run of every database returns to the first step.
    Click(saveStep->GetButton(IDC_STEP_BACK));
    EXPECT_EQ(frame->m_pMainView->GetCurrentTab(), TAB_SELECT_FILES);
}

// A destination whose path the engine cannot take ends the run before any engine starts, and the
// window names that cause rather than a missing GroupWise.
TEST_F(MigrationStepTest, ADestinationTheEngineCannotTakeIsNamedAsTheCause) {
    AddThroughTheDialog(DefaultDatabases(), QString());
    destination += "/Quoted \"mail\"";
    ASSERT_TRUE(QDir().mkpath(destination));
    Export();
    WaitForTheEnd();

    ASSERT_FALSE(saveStep->GetLastAccount().databases.isEmpty());
    const QString cause = saveStep->GetLastAccount().databases[0].error;
    EXPECT_TRUE(cause.startsWith(ENGINE_ERROR_QUOTE_IN_PATH.section('%', 0, 0))) << cause.toStdString();
    const QString outcome = RunOutcomeText(saveStep->GetLastAccount());
    EXPECT_EQ(saveStep->m_statusCaption->text(), cause + "\r\n" + outcome);
    EXPECT_EQ(boxes.Take(),
              (QStringList{MSG_CLOSE_GROUPWISE, cause + " \r\n" + MSG_NEXT_OR_EXIT + "\r\n" + outcome}));
    EXPECT_EQ(RowTexts(3), (QStringList{STATUS_SAVE_FAILED, STATUS_SAVE_FAILED})) << "no row stays pending";
    EXPECT_EQ(completionDialogs, 0);
    // Only the run's log is there: no mailbox was made.
    EXPECT_EQ(QDir(destination).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{QFileInfo(saveStep->GetLastAccount().logPath).fileName()});
}

// A contacts folder before the mail: every folder of the database arrives, as the driver writes it.
TEST_F(MigrationStepTest, AContactsFolderBeforeTheMailLeavesNoFolderOut) {
    QJsonArray documents;
    documents.append(QJsonObject{{"in", QJsonArray{"Kontakte", "($All)"}},
                                 {"items", QJsonObject{{"Form", "Person"},
                                                       {"FullName", "First Contact"},
                                                       {"LastName", "Contact"},
                                                       {"MailAddress", "first@example.com"},
                                                       {"MiddleInitial", "F"}}}});
    for (const QString folder : {"($Inbox)", "Projekte", "Reisen"})
        documents.append(QJsonObject{
            {"in", QJsonArray{folder, "($All)"}},
            {"items", QJsonObject{{"Form", "Memo"}, {"Subject", "Mail in " + folder}, {"Body", "text"}}}});
    BuildNotes(QJsonObject{{"databases", QJsonArray{QJsonObject{{"path", "mail/book.nsf"},
                                                                {"views", QJsonArray{"($All)"}},
                                                                {"folders", QJsonArray{"Kontakte", "($Inbox)",
                                                                                       "Projekte", "Reisen"}},
                                                                {"documents", documents}}}}});
    AddThroughTheDialog({"mail/book.nsf"}, QString());
    Export();
    WaitForTheEnd();

    EXPECT_EQ(RowTexts(3), QStringList{STATUS_SAVE_DONE});
    EXPECT_EQ(saveStep->m_statusCaption->text(), CAPTION_COMPLETE);
    EXPECT_EQ(completionDialogs, 1);
    EXPECT_TRUE(completionShortfall.isEmpty()) << completionShortfall.toStdString();
    MailboxContents mailbox;
    ASSERT_TRUE(ReadMailbox(destination + "/book/", &mailbox));
    const MailboxContents expected{{"#contacts", {"First Contact"}},
                                   {"Inbox", {"Mail in ($Inbox)"}},
                                   {"Projekte", {"Mail in Projekte"}},
                                   {"Reisen", {"Mail in Reisen"}}};
    EXPECT_EQ(mailbox, expected);
    EXPECT_EQ(mailbox, DriverMailbox("mail/book.nsf"));
    const RunAccount& account = saveStep->GetLastAccount();
    ExpectAccountAddsUp(account);
    EXPECT_EQ(account.Totals().written, StoredItems(destination + "/book/"));
    EXPECT_EQ(saveStep->m_runLogLabel->text(), RUN_LOG_LABEL_FORMAT.arg(account.logPath));
    EXPECT_TRUE(QFileInfo(account.logPath).isFile());
}

// The window and pavrel-migrate take the same items from the same database with the same view
// setting, switched in the advanced settings of the Tools menu: off, the entry only a calendar view
// lists is named with that view and what would take it, in the window's account as in the driver's
// output; on, both migrate it.
TEST_F(MigrationStepTest, TheWindowAndTheDriverTakeTheSameItemsWithTheViewSettingOffAndOn) {
    const QString now = QDateTime::currentDateTime().addDays(-2).toString(Qt::ISODate);
    const QJsonArray documents{
        QJsonObject{{"in", QJsonArray{"($Inbox)", "($All)"}},
                    {"items", QJsonObject{{"Form", "Memo"}, {"Subject", "Filed"}, {"Body", "text"}}}},
        QJsonObject{{"in", QJsonArray{"($Calendar)"}},
                    {"items", QJsonObject{{"Form", "Appointment"},
                                          {"Subject", "Only the calendar view"},
                                          {"STARTDATETIME", QJsonObject{{"datetime", now}}},
                                          {"EndDateTime", QJsonObject{{"datetime", now}}}}}}};
    BuildNotes(
        QJsonObject{{"databases", QJsonArray{QJsonObject{{"path", "mail/views.nsf"},
                                                         {"views", QJsonArray{"($All)", "($Calendar)"}},
                                                         {"folders", QJsonArray{"($Inbox)"}},
                                                         {"documents", documents}}}}});
    const QString reason = "only the view \"($Calendar)\" lists it; " + REASON_VIEWS_NOT_LISTED_HINT;
    struct ProfileReset {
        ~ProfileReset() { OpenProfile()->remove(PROFILE_SECTION_ADVANCED_SETTINGS); }
    } profileReset;

    for (const bool on : {false, true}) {
        if (on) {
            WhenModalWhile<CDlgAdvanceSettings>(&watches, [](CDlgAdvanceSettings* settings) {
                Click(settings->m_checkListAllViews);
                Click(settings->m_buttonOK);
            });
            frame->GetCommand(ID_ADVANCE_SETTINGS)->trigger();
        }
        AddThroughTheDialog({"mail/views.nsf"}, QString());
        Export();
        WaitForTheEnd();
        const RunAccount& account = saveStep->GetLastAccount();
        ExpectAccountAddsUp(account);
        ASSERT_EQ(account.databases.size(), 1);
        const DatabaseAccount& database = account.databases[0];
        MailboxContents window;
        ASSERT_TRUE(ReadMailbox(database.mailboxFolder + "/", &window));

        const QString out = dir.path() + (on ? "/driver-on" : "/driver-off");
        QDir().mkpath(out);
        const DriverOutcome driver = ParseDriver(
            RunTool("pavrel-migrate", {"--program-folder", GetExeFolder(), "mail/views.nsf", out, "Box"},
                    notesDir()));
        MailboxContents driven;
        ASSERT_TRUE(ReadMailbox(out + "/Box/", &driven)) << driver.run.err.toStdString();
        EXPECT_EQ(window, driven) << "setting " << on;
        EXPECT_EQ(database.documentsWritten, driver.documentsWritten) << "setting " << on;
        EXPECT_EQ(database.documentsNotMigrated, driver.documentsNotMigrated) << "setting " << on;
        EXPECT_EQ(account.Totals().written, StoredItems(database.mailboxFolder + "/"));
        EXPECT_EQ(account.IsWhole(), on) << RunLogText(account).toStdString();
        EXPECT_EQ(driver.run.exitCode, on ? 0 : 1) << driver.run.err.toStdString();
        QStringList subjects;
        for (const QStringList& folder : window)
            subjects += folder;
        EXPECT_EQ(subjects.contains("Only the calendar view"), on) << "setting " << on;
        if (!on) {
            ASSERT_EQ(database.inNoFolder.size(), 1);
            EXPECT_TRUE(database.inNoFolder[0].reason.endsWith(reason))
                << database.inNoFolder[0].reason.toStdString();
            EXPECT_TRUE(driver.run.err.contains(reason)) << driver.run.err.toStdString();
        }
        Click(saveStep->GetButton(IDC_STEP_NEXT)); // back to the first step, its list emptied
        ASSERT_EQ(frame->m_pMainView->GetCurrentTab(), TAB_SELECT_FILES);
    }
}

// A second Export into the same destination makes a new mailbox with a number; the account and its log
// name that mailbox, not the one of the first run.
TEST_F(MigrationStepTest, ASecondExportIntoOneDestinationNamesTheMailboxItMade) {
    AddThroughTheDialog({DefaultDatabases()[0]}, QString());
    Export();
    WaitForTheEnd();
    EXPECT_EQ(saveStep->GetLastAccount().databases.value(0).mailboxFolder, destination + "/alpha");
    Click(saveStep->GetButton(IDC_STEP_NEXT)); // back to the first step, its list emptied
    ASSERT_EQ(frame->m_pMainView->GetCurrentTab(), TAB_SELECT_FILES);

    AddThroughTheDialog({DefaultDatabases()[0]}, QString());
    Export();
    WaitForTheEnd();
    const RunAccount& second = saveStep->GetLastAccount();
    ASSERT_EQ(second.databases.size(), 1);
    EXPECT_EQ(second.databases[0].mailboxFolder, destination + "/alpha1");
    QFile log(second.logPath);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains("mailbox \"" + destination + "/alpha1\""));
    EXPECT_EQ(second.databases[0].Totals().written, StoredItems(destination + "/alpha1/"));
    EXPECT_EQ(completionDialogs, 2);
}

// A database that fails among others that arrive: its row, the caption and the completion dialog say
// so, with the run log's place.
TEST_F(MigrationStepTest, ADatabaseThatFailsIsSaidInTheCaptionAndTheCompletionDialog) {
    ASSERT_NO_FATAL_FAILURE(AddABrokenDatabaseAndAGoodOne());
    Export();
    WaitForTheEnd();

    EXPECT_EQ(RowTexts(3), (QStringList{STATUS_SAVE_FAILED, STATUS_SAVE_DONE}));
    EXPECT_FALSE(QFileInfo::exists(destination + "/broken")) << "no mailbox for a database not opened";
    const QString tip = saveStep->m_statusList->topLevelItem(0)->toolTip(3);
    EXPECT_TRUE(tip.startsWith("The database could not be opened")) << tip.toStdString();
    const RunAccount& account = saveStep->GetLastAccount();
    const QString outcome = RunOutcomeText(account);
    EXPECT_TRUE(outcome.contains("1 of 2 databases could not be migrated")) << outcome.toStdString();
    EXPECT_TRUE(outcome.contains(account.logPath)) << outcome.toStdString();
    EXPECT_EQ(saveStep->m_statusCaption->text(), CAPTION_COMPLETE + "\r\n" + outcome);
    EXPECT_EQ(completionDialogs, 1);
    EXPECT_EQ(completionShortfall, outcome);
    ExpectAccountAddsUp(account);
    EXPECT_EQ(account.databases[1].Totals().written, StoredItems(destination + "/alpha/"));
}

// At the smallest window the end of a run can be read: the caption's sentences and the run log line
// show whole, clear of each other, the status list and the buttons; the failed row's reason reaches
// screen readers. A second run's caption says nothing of the first one's end.
TEST_F(MigrationStepTest, AtTheSmallestWindowARunsEndCanBeReadAndTheNextRunForgetsIt) {
    frame->resize(600, 450);
    ASSERT_NO_FATAL_FAILURE(AddABrokenDatabaseAndAGoodOne());
    Export();
    WaitForTheEnd();
    ASSERT_EQ(RowTexts(3), (QStringList{STATUS_SAVE_FAILED, STATUS_SAVE_DONE}));

    QLabel* caption = saveStep->m_statusCaption;
    QLabel* log = saveStep->m_runLogLabel;
    ASSERT_TRUE(log->isVisible());
    ASSERT_TRUE(log->text().startsWith("Run log: "));
    // Every line of each text fits its label, in width and in height.
    for (QLabel* label : {caption, log}) {
        SCOPED_TRACE(label->objectName().toStdString());
        const QRect needed = label->fontMetrics().boundingRect(QRect(0, 0, label->width(), 10000),
                                                               Qt::TextWordWrap, label->text());
        EXPECT_LE(needed.width(), label->width()) << label->text().toStdString();
        EXPECT_LE(needed.height(), label->height()) << label->text().toStdString();
        EXPECT_GE(needed.height(), 2 * label->fontMetrics().height()) << "long enough to need room";
        EXPECT_TRUE(saveStep->rect().contains(label->geometry()));
    }
    const QRect buttons = saveStep->GetButton(IDC_STEP_NEXT)->geometry();
    for (const QRect& other : {log->geometry(), saveStep->m_statusList->geometry(), buttons})
        EXPECT_FALSE(caption->geometry().intersects(other));
    EXPECT_FALSE(log->geometry().intersects(buttons));
    EXPECT_FALSE(log->geometry().intersects(saveStep->m_statusList->geometry()));
    EXPECT_GE(saveStep->m_statusList->height(), 40) << "the rows stay in view";

    // The failed row's status cell tells a screen reader why, as its tooltip tells the pointer.
    const QString reason = saveStep->m_statusList->topLevelItem(0)->toolTip(3);
    ASSERT_FALSE(reason.isEmpty());
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(saveStep->m_statusList);
    QAccessibleInterface* failed = nullptr;
    for (int i = 0; i < list->childCount() && !failed; ++i)
        if (list->child(i) && list->child(i)->text(QAccessible::Name) == STATUS_SAVE_FAILED)
            failed = list->child(i);
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(failed->text(QAccessible::Description), reason);
    QAccessibleInterface* captionReader = QAccessible::queryAccessibleInterface(caption);
    EXPECT_EQ(captionReader->text(QAccessible::Description), caption->text());
    // Its sentences stand on lines of their own; a screen reader's name for it is one line.
    ASSERT_TRUE(caption->text().contains('\n'));
    EXPECT_EQ(captionReader->text(QAccessible::Name), caption->text().simplified());

    // A second run: while it runs, the caption carries nothing of the first run's end.
    Click(saveStep->GetButton(IDC_STEP_NEXT));
    ASSERT_EQ(frame->m_pMainView->GetCurrentTab(), TAB_SELECT_FILES);
    AddThroughTheDialog({DefaultDatabases()[1]}, QString());
    Export();
    ASSERT_TRUE(saveStep->IsRunning());
    EXPECT_TRUE(caption->toolTip().isEmpty());
    EXPECT_TRUE(captionReader->text(QAccessible::Description).isEmpty());
    EXPECT_FALSE(log->isVisible());
    WaitForTheEnd();
    EXPECT_EQ(RowTexts(3), QStringList{STATUS_SAVE_DONE});
}

// The status list's columns by the rows' width: as designed while the status has what it needs;
// narrower, the file name gives way first, then the server, then the group, each to a few letters,
// and only then is the status cut.
TEST(StatusColumns, TheOtherColumnsGiveWayToTheStatusInTurn) {
    const struct {
        int width, status;
        std::array<int, STATUS_LIST_COLUMNS> widths;
    } cases[] =
        {
            {980, 330, {100, 300, 200, 200}}, // the Status column stretches over the rest
            {800, 200, {100, 300, 200, 200}}, {700, 150, {100, 250, 200, 150}},
            {400, 150, {100, 48, 102, 150}},  {296, 130, {70, 48, 48, 130}},
            {296, 330, {48, 48, 48, 152}}, // a long status is cut only when every other column is narrow
            {100, 80, {48, 48, 48, 48}},   // too narrow for all: the rows scroll
        };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(StatusColumnWidths(c.width, c.status), c.widths);
    }
}

// At the smallest window every row of the status list shows its status whole, in the list's width
// while a run goes on and with every row in sight at its end: the other columns give way, and the
// list takes the room its rows need. Rows of a run that failed a database, and of a run stopped
// before it started.
TEST_F(MigrationStepTest, AtTheSmallestWindowEveryRowShowsItsStatus) {
    frame->resize(600, 450);
    QTreeWidget* list = saveStep->m_statusList;
    const auto expectEveryStatusShown = [&](bool everyRowInSight) {
        const QRect rows = list->viewport()->rect();
        for (int row = 0; row < list->topLevelItemCount(); ++row) {
            QTreeWidgetItem* item = list->topLevelItem(row);
            SCOPED_TRACE(item->text(3).toStdString());
            const QRect line = list->visualItemRect(item);
            const QRect cell(list->header()->sectionViewportPosition(3), line.top(), list->columnWidth(3),
                             line.height());
            EXPECT_GE(cell.left(), rows.left());
            EXPECT_LE(cell.right(), rows.right());
            EXPECT_LE(list->fontMetrics().horizontalAdvance(item->text(3)) + StatusCellMargins(list),
                      cell.width())
                << "the status is cut";
            if (everyRowInSight) {
                EXPECT_TRUE(rows.contains(cell)) << "the row is out of sight";
            }
        }
    };

    ASSERT_NO_FATAL_FAILURE(AddABrokenDatabaseAndAGoodOne());
    AddThroughTheDialog({DefaultDatabases()[1]}, QString());
    Export();
    ASSERT_EQ(RowTexts(3), QStringList(3, STATUS_PENDING));
    expectEveryStatusShown(false);
    WaitForTheEnd();
    ASSERT_EQ(RowTexts(3), (QStringList{STATUS_SAVE_FAILED, STATUS_SAVE_DONE, STATUS_SAVE_DONE}));
    expectEveryStatusShown(true);
    EXPECT_LT(list->columnWidth(1), list->fontMetrics().horizontalAdvance(LocalPath("mail/broken.nsf")))
        << "the file name column gave way";

    Click(saveStep->GetButton(IDC_STEP_NEXT));
    SetMigrationStartPause(2000);
    AddAllDatabases();
    Export();
    boxes.questionReply = IDYES;
    Click(saveStep->GetButton(IDC_STEP_STOP));
    WaitForTheEnd();
    ASSERT_EQ(RowTexts(3), QStringList(4, STATUS_STOPPED_PREFIX + STATUS_NOT_REACHED));
    expectEveryStatusShown(true);
}

// The sample installation, every database in the default group (one mailbox each): the window writes
// what pavrel-migrate writes for each database, folder by folder, and its account says the same.
TEST_F(MigrationStepTest, TheSampleInstallationArrivesAsTheDriverWritesEachDatabase) {
    const ToolResult sample = RunTool("pavrel-notesdata", {"--install", notesDir(), "--sample"}, notesDir());
    ASSERT_EQ(sample.exitCode, 0) << sample.err.toStdString();
    AddThroughTheDialog({"mail/jweiss.nsf", "archive/jweiss-2022.nsf"}, QString());
    AddThroughTheDominoDialog(SalesServer(), DEFAULT_GROUP_NAME);
    boxes.Take();
    Export();
    WaitForTheEnd();

    const RunAccount& account = saveStep->GetLastAccount();
    ExpectAccountAddsUp(account);
    ASSERT_EQ(account.databases.size(), sourceStep->m_pFileList->GetRowCount());
    ASSERT_GE(account.databases.size(), 7);
    for (const DatabaseAccount& database : account.databases) {
        const QString name = database.mailboxName;
        const QString path =
            database.server.isEmpty() ? database.path.mid(notesDir().size() + 6) : database.path;
        MailboxContents window;
        ASSERT_TRUE(ReadMailbox(destination + "/" + name + "/", &window)) << name.toStdString();
        EXPECT_EQ(window, DriverMailbox(path, database.server)) << name.toStdString();
        EXPECT_EQ(database.Totals().written, StoredItems(destination + "/" + name + "/"))
            << name.toStdString();
        EXPECT_TRUE(database.IsWhole()) << DatabaseShortfallText(database).toStdString();
    }
    EXPECT_EQ(RowTexts(3), QStringList(int(account.databases.size()), STATUS_SAVE_DONE));
    EXPECT_EQ(saveStep->m_statusCaption->text(), CAPTION_COMPLETE);
    EXPECT_EQ(completionDialogs, 1);
}

class MigrationStepStopTest : public MigrationStepTest {
protected:
    void SetUp() override {
        mails = 150; // each database takes long enough to be stopped in
        MigrationStepTest::SetUp();
    }
    void TearDown() override {
        qunsetenv(ENGINE_HOLD_AFTER_ITEM_ENV);
        MigrationStepTest::TearDown();
    }
    // All four databases exported, with the first database's engine held once it has written its
    // 10th item, before it answers for it (as a hung engine would stand; the item is in the store):
    // the held engine, once it stands so, or 0. The engines started after it are not held.
    qint64 ExportWithTheFirstEngineHeld() {
        qputenv(ENGINE_HOLD_AFTER_ITEM_ENV, QByteArray::number(kHeldItem));
        AddAllDatabases();
        Export();
        qint64 engine = 0;
        WaitFor(
            [&engine] {
                engine = FindProcessByExeName(GetExeFolder() + "Pavrel Engine");
                return IsProcessHeld(engine);
            },
            60000);
        qunsetenv(ENGINE_HOLD_AFTER_ITEM_ENV);
        return IsProcessHeld(engine) ? engine : 0;
    }
    // Asks the Stop question while the first database's engine is held at its 10th item; `answer`
    // answers it after checking that the run stands still while it is open.
    void StopInTheFirstDatabase(int answer) {
        AskInTheFirstDatabase(MSG_STOP_QUESTION, answer,
                              [this] { Click(saveStep->GetButton(IDC_STEP_STOP)); });
    }
    // Exports with the first engine held, then `ask` raises `question`. Once it is open the engine
    // goes on: the worker finishes the item in hand and comes to a stand at its next check, and stays
    // there while the question is open; then `answer` answers it.
    void AskInTheFirstDatabase(const QString& question, int answer, const std::function<void()>& ask) {
        const qint64 engine = ExportWithTheFirstEngineHeld();
        ASSERT_NE(engine, 0);
        onBox = [this, engine, question, answer](const QString& text) {
            if (text != question)
                return;
            ::kill(pid_t(engine), SIGCONT);
            ASSERT_TRUE(WaitFor([this] { return saveStep->IsHeld(); }, 60000)) << "the run was not held";
            // What it sent before it was held is shown; then nothing moves.
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            const QString item = OverallText();
            const QString caption = saveStep->m_statusCaption->text();
            const int stored = StoredItems(destination + "/alpha/");
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            EXPECT_TRUE(saveStep->IsHeld());
            EXPECT_EQ(OverallText(), item) << "no item is migrated while the question is open";
            EXPECT_EQ(saveStep->m_statusCaption->text(), caption)
                << "no folder starts while the question is open";
            EXPECT_EQ(StoredItems(destination + "/alpha/"), stored);
            boxes.questionReply = answer;
        };
        ask();
    }
    static constexpr int kHeldItem = 10;
};

TEST_F(MigrationStepStopTest, StopAnsweredNoLetsTheRunGoOn) {
    StopInTheFirstDatabase(IDNO);
    WaitForTheEnd();
    EXPECT_EQ(RowTexts(3), QStringList(4, STATUS_SAVE_DONE));
    EXPECT_EQ(boxes.Take(), (QStringList{MSG_CLOSE_GROUPWISE, MSG_STOP_QUESTION}));
    EXPECT_EQ(completionDialogs, 1);
}

TEST_F(MigrationStepStopTest, StopAnsweredYesFinishesTheDatabaseAndEndsTheRun) {
    StopInTheFirstDatabase(IDYES);
    WaitForTheEnd();
    // The database being migrated is cut short after the item in hand and says how far it got;
    // nothing after it is started.
    EXPECT_EQ(
        RowsDoneBefore(RowTexts(3), STATUS_STOPPED_PREFIX + "*", STATUS_STOPPED_PREFIX + STATUS_NOT_REACHED), 0);
    const RunAccount& account = saveStep->GetLastAccount();
    EXPECT_EQ(account.databases[0].Totals().written, kHeldItem);
    EXPECT_EQ(StoredItems(destination + "/alpha/"), kHeldItem);
    EXPECT_TRUE(RowTexts(3)[0].startsWith(STATUS_STOPPED_PREFIX + QString("%1 of ").arg(kHeldItem)))
        << RowTexts(3)[0].toStdString();
    const QString outcome = RunOutcomeText(saveStep->GetLastAccount());
    EXPECT_FALSE(outcome.isEmpty());
    EXPECT_EQ(saveStep->m_statusCaption->text(), CAPTION_ABORTED + "\r\n" + outcome);
    EXPECT_EQ(boxes.Take(),
              (QStringList{MSG_CLOSE_GROUPWISE, MSG_STOP_QUESTION, MSG_ABORTED + "\r\n" + outcome}));
    EXPECT_EQ(completionDialogs, 0);
    EXPECT_EQ(saveStep->GetEngineStarts(), 1);
    EXPECT_FALSE(EngineRunning()) << "the finish record ended the engine";

    // Back after a run of all files returns to the file list as it was.
    Click(saveStep->GetButton(IDC_STEP_BACK));
    EXPECT_EQ(frame->m_pMainView->GetCurrentTab(), TAB_SELECT_FILES);
    EXPECT_EQ(sourceStep->m_pFileList->GetRowCount(), 4);
}

TEST_F(MigrationStepStopTest, AnEngineKilledDuringTheRunEndsItWithinSeconds) {
    const qint64 engine = ExportWithTheFirstEngineHeld();
    ASSERT_NE(engine, 0);
    ::kill(pid_t(engine), SIGKILL);
    WaitForTheEnd();
    const QString outcome = RunOutcomeText(saveStep->GetLastAccount());
    EXPECT_EQ(saveStep->m_statusCaption->text(), MSG_ENGINE_UNREACHABLE + "\r\n" + outcome);
    EXPECT_EQ(boxes.Take(), (QStringList{MSG_CLOSE_GROUPWISE, MSG_ENGINE_UNREACHABLE + "\r\n" + outcome}));
    EXPECT_EQ(RowsDoneBefore(RowTexts(3), STATUS_SAVE_FAILED, STATUS_SAVE_FAILED), 0);
    EXPECT_EQ(completionDialogs, 0);
    // The item the engine had when it went is named as one that may be in the mailbox (it is).
    const RunAccount& account = saveStep->GetLastAccount();
    EXPECT_EQ(account.databases[0].Totals().written, kHeldItem - 1);
    EXPECT_EQ(StoredItems(destination + "/alpha/"), kHeldItem);
    EXPECT_TRUE(ReadAll(account.logPath)
                    .contains("the engine went away before it answered for it, so it may be in the mailbox"));
}

// Stop answered Yes while the engine does not answer (held, as a hung engine would stand): the run
// ends within seconds as stopped, the engine is ended, and the item it held is named as one that may
// be in the mailbox.
TEST_F(MigrationStepStopTest, StopAnsweredYesWhileTheEngineDoesNotAnswerEndsTheRun) {
    const qint64 engine = ExportWithTheFirstEngineHeld();
    ASSERT_NE(engine, 0);
    boxes.questionReply = IDYES;
    Click(saveStep->GetButton(IDC_STEP_STOP));
    WaitForTheEnd();
    EXPECT_FALSE(IsProcessAlive(engine)) << "the engine that did not answer was ended";
    const RunAccount& account = saveStep->GetLastAccount();
    const QString outcome = RunOutcomeText(account);
    EXPECT_EQ(saveStep->m_statusCaption->text(), CAPTION_ABORTED + "\r\n" + outcome);
    EXPECT_EQ(boxes.Take(),
              (QStringList{MSG_CLOSE_GROUPWISE, MSG_STOP_QUESTION, MSG_ABORTED + "\r\n" + outcome}));
    EXPECT_EQ(RowsDoneBefore(RowTexts(3), STATUS_STOPPED_PREFIX + "*", STATUS_STOPPED_PREFIX + STATUS_NOT_REACHED),
              0);
    EXPECT_EQ(completionDialogs, 0);
    ExpectAccountAddsUp(account);
    EXPECT_EQ(account.databases[0].Totals().written, kHeldItem - 1);
    EXPECT_EQ(StoredItems(destination + "/alpha/"), kHeldItem);
    const QString log = ReadAll(account.logPath);
    EXPECT_TRUE(log.contains("The run ended in this database: the run was stopped.")) << log.toStdString();
    EXPECT_TRUE(log.contains("so it may be in the mailbox")) << log.toStdString();
    EXPECT_FALSE(log.contains(REASON_ENGINE_GONE)) << log.toStdString();
}

// Stop is offered from the first moment. Pressed during the pause before the run, it holds the pause
// while it asks: answered No, the run starts once the question is closed and goes to its end.
TEST_F(MigrationStepTest, StopAnsweredNoInThePauseBeforeTheRunHoldsItThenLetsItStart) {
    SetMigrationStartPause(300);
    AddThroughTheDialog({DefaultDatabases()[0]}, QString());
    Export();
    ASSERT_TRUE(saveStep->GetButton(IDC_STEP_STOP)->isVisible());
    ASSERT_TRUE(saveStep->GetButton(IDC_STEP_STOP)->isEnabled());
    onBox = [this](const QString& text) {
        if (text != MSG_STOP_QUESTION)
            return;
        // The pause stands still with the time it had left: nothing can start while the question is open.
        EXPECT_TRUE(saveStep->IsHeld());
        EXPECT_EQ(saveStep->GetEngineStarts(), 0) << "the run started while the question was open";
        EXPECT_FALSE(EngineRunning());
        EXPECT_TRUE(saveStep->IsRunning());
        boxes.questionReply = IDNO;
    };
    Click(saveStep->GetButton(IDC_STEP_STOP));
    WaitForTheEnd();
    EXPECT_EQ(saveStep->GetLastResult(), MIGRATION_RESULT_COMPLETE);
    EXPECT_EQ(RowTexts(3), QStringList{STATUS_SAVE_DONE});
    EXPECT_EQ(boxes.Take(), (QStringList{MSG_CLOSE_GROUPWISE, MSG_STOP_QUESTION}));
    EXPECT_EQ(completionDialogs, 1);
}

// Stop answered Yes during the pause ends the run before it starts: no engine, no mailbox, no run log;
// the page shows the run as stopped.
TEST_F(MigrationStepTest, StopAnsweredYesInThePauseBeforeTheRunEndsItBeforeAnEngineStarts) {
    SetMigrationStartPause(2000);
    AddAllDatabases();
    Export();
    boxes.questionReply = IDYES;
    Click(saveStep->GetButton(IDC_STEP_STOP));
    WaitForTheEnd(); // no longer running: the pause's timer was stopped, so no run starts after it
    EXPECT_EQ(saveStep->GetLastResult(), MIGRATION_RESULT_ABORTED);
    EXPECT_EQ(saveStep->GetEngineStarts(), 0);
    EXPECT_FALSE(EngineRunning());
    EXPECT_TRUE(QDir(destination).isEmpty()) << "nothing is written: no mailbox, no run log";
    EXPECT_EQ(saveStep->m_statusCaption->text(), CAPTION_ABORTED);
    EXPECT_EQ(boxes.Take(), (QStringList{MSG_CLOSE_GROUPWISE, MSG_STOP_QUESTION, MSG_ABORTED}));
    EXPECT_EQ(RowTexts(3), QStringList(4, STATUS_STOPPED_PREFIX + STATUS_NOT_REACHED));
    EXPECT_EQ(completionDialogs, 0);
    EXPECT_FALSE(saveStep->GetButton(IDC_STEP_STOP)->isVisible());
    EXPECT_TRUE(saveStep->GetButton(IDC_STEP_NEXT)->isVisible());
    EXPECT_TRUE(saveStep->GetButton(IDC_STEP_BACK)->isVisible());
    EXPECT_TRUE(saveStep->GetButton(IDC_STEP_EXIT)->isVisible());
}

// The page shows the run at once: bars, caption and a pending row per database during the pause
// before the worker starts, not a blank page with a disabled Stop.
TEST_F(MigrationStepTest, ThePageShowsTheRunFromItsFirstMoment) {
    AddAllDatabases();
    Export();
    ASSERT_TRUE(saveStep->IsRunning());
    for (QWidget* widget : std::initializer_list<QWidget*>{
             saveStep->m_folderProgress, saveStep->m_overallProgress, saveStep->m_itemProgress,
             saveStep->m_statusCaption, saveStep->m_statusList})
        EXPECT_TRUE(widget->isVisible()) << widget->objectName().toStdString();
    EXPECT_EQ(saveStep->m_statusCaption->text(), CAPTION_INITIALIZING);
    EXPECT_EQ(RowTexts(3), QStringList(4, STATUS_PENDING));
    EXPECT_EQ(saveStep->m_overallProgress->Percent(), 0);
    WaitForTheEnd();
}

// What the middle bar and the folder bar write agrees with itself whenever the window paints them:
// the percentage is the one of the caption beside it ("34% Migrating Item 515 of 1500 ...", "71%
// Migrating Folder 5 of 7 ..."), though the worker moves them far faster than the window paints.
TEST_F(MigrationStepStopTest, EachBarsPercentageAgreesWithItsCaptionWheneverItIsPainted) {
    struct PaintWatch : QObject {
        QStringList disagreements;
        int painted = 0;
        bool eventFilter(QObject* watched, QEvent* event) override {
            auto* bar = qobject_cast<CPercentProgressCtrl*>(watched);
            if (bar && event->type() == QEvent::Paint && !bar->GetWindowText().isEmpty()) {
                // "Migrating Item i of n ..." or "Migrating Folder i of n ..."
                const QStringList words = bar->GetWindowText().split(' ');
                const int done = words.value(2).toInt();
                const int count = words.value(4).toInt();
                ++painted;
                if (count < 1 || bar->Percent() != done * 100 / count)
                    disagreements << bar->CaptionText();
            }
            return false;
        }
    } watch;
    saveStep->m_overallProgress->installEventFilter(&watch);
    saveStep->m_folderProgress->installEventFilter(&watch);
    AddAllDatabases();
    Export();
    QStringList seen;
    while (saveStep->IsRunning() || !saveStep->GetButton(IDC_STEP_NEXT)->isVisible()) {
        // What a person reads at a moment the window is idle, painted or not.
        if (saveStep->m_overallProgress->isVisible() && !OverallText().isEmpty())
            seen << saveStep->m_overallProgress->CaptionText();
        QTest::qWait(5);
    }
    EXPECT_EQ(RowTexts(3), QStringList(4, STATUS_SAVE_DONE));
    EXPECT_TRUE(watch.disagreements.isEmpty()) << watch.disagreements.join(" | ").toStdString();
    EXPECT_GT(watch.painted, 20);
    for (const QString& caption : std::as_const(seen)) {
        const QStringList words = caption.split(' ');
        ASSERT_GE(words.size(), 6) << caption.toStdString();
        EXPECT_EQ(words[0], QString("%1%").arg(words[3].toInt() * 100 / words[5].toInt()))
            << caption.toStdString();
    }
    EXPECT_GT(seen.size(), 20);
}

// The window's close question holds the run as Stop's does: nothing more is written while it is open,
// and after No the run goes on to its end.
TEST_F(MigrationStepStopTest, TheCloseQuestionHoldsTheRunAndNoLetsItGoOn) {
    AskInTheFirstDatabase(MSG_CLOSE_QUESTION, IDNO, [this] { frame->close(); });
    EXPECT_TRUE(frame->isVisible());
    WaitForTheEnd();
    EXPECT_EQ(RowTexts(3), QStringList(4, STATUS_SAVE_DONE));
    EXPECT_EQ(boxes.Take(), (QStringList{MSG_CLOSE_GROUPWISE, MSG_CLOSE_QUESTION}));
    EXPECT_EQ(completionDialogs, 1);
    ExpectMailboxesAsTheDriverWrites();
}

// Closing the window during a run ends the run and the program's window without any further box, also
// while the engine does not answer (held, as a hung engine would stand): the window's thread never
// waits on the engine, the engine is ended, and the item it held is named as one that may be in the
// mailbox.
TEST_F(MigrationStepStopTest, ClosingTheWindowDuringARunLeavesNoBoxBehind) {
    const qint64 engine = ExportWithTheFirstEngineHeld();
    ASSERT_NE(engine, 0);
    boxes.questionReply = IDYES;
    frame->close();
    // The run has ended (the close waited for it); what it still had queued gets its turn.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(frame->isVisible());
    EXPECT_EQ(boxes.Take(), (QStringList{MSG_CLOSE_GROUPWISE, MSG_CLOSE_QUESTION}));
    EXPECT_EQ(completionDialogs, 0);
    EXPECT_FALSE(saveStep->IsRunning());
    EXPECT_FALSE(EngineRunning());
    EXPECT_FALSE(IsProcessAlive(engine));
    for (QWidget* widget : QApplication::topLevelWidgets())
        EXPECT_FALSE(widget->isVisible()) << widget->objectName().toStdString();
    // The run still left its account behind, and the databases the close kept from running are
    // stopped, not failed for an engine that went away: the close ended the run.
    const RunAccount& account = saveStep->GetLastAccount();
    EXPECT_TRUE(QFileInfo(account.logPath).isFile());
    const QStringList rows = RowTexts(3);
    ASSERT_EQ(rows.size(), 4);
    EXPECT_TRUE(rows[0].startsWith(STATUS_STOPPED_PREFIX) &&
                rows[0] != STATUS_STOPPED_PREFIX + STATUS_NOT_REACHED)
        << rows[0].toStdString();
    EXPECT_EQ(rows.mid(1), QStringList(3, STATUS_STOPPED_PREFIX + STATUS_NOT_REACHED));
    const QString log = ReadAll(account.logPath);
    EXPECT_FALSE(log.contains(REASON_ENGINE_GONE)) << log.toStdString();
    EXPECT_TRUE(log.contains("The run ended in this database: the run was stopped.")) << log.toStdString();
    EXPECT_EQ(log.count("\n  Not reached: the run was stopped; "), 3) << log.toStdString();
    EXPECT_TRUE(
        log.contains(" documents could not be migrated; 1 of them was sent to the engine without an answer and "
                     "may be in the mailbox all the same; 1 database was stopped and 3 were not reached.\n"))
        << log.toStdString();
    ExpectAccountAddsUp(account);
    EXPECT_EQ(account.databases[0].Totals().written, kHeldItem - 1);
    EXPECT_EQ(StoredItems(destination + "/alpha/"), kHeldItem);
}
