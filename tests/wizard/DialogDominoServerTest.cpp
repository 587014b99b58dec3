// The Domino server dialog on a Notes installation with servers, driven through its real widgets:
// adding and searching servers, listing a server's databases on the worker, Stop, and handing the
// checked databases to either owner.
#include "OptionsDialogSupport.h"

#include "DlgDominoServerFiles.h"
#include "DlgSelectDatabaseFiles.h"
#include "LotusNotesReader.h"
#include "LotusNotesReaderDomino.h"
#include "MailboxNameCombo.h"
#include "MainFrame.h"
#include "NotesInstallation.h"
#include "WizardTypes.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {
// SetUp gives SERVER three databases and EMPTY_SERVER none. The dialog shows server names
// upper-cased, so the tests look rows up with SERVER.toUpper().
const QString SERVER = QStringLiteral("Mail01/Pavrel");
const QString EMPTY_SERVER = QStringLiteral("Mail02/Pavrel");

// Passes the text to the Notes API as UTF-8 bytes. It is used for both the database path and the
// server name given to CreateDatabase.
LNString L(const QString& text) {
    return LNString(text.toUtf8());
}

// The server and database listing as the main frame offers it: a reader of its own for the server
// search, the main reader (its stop flag cleared first) for a server's databases. `gate`, when set,
// holds a listing after that clearing, so a test can press Stop while it runs.
class ReaderListing : public IDominoServerListing {
public:
    explicit ReaderListing(CLotusNotesReader* reader) : m_reader(reader) {}
    // Each search opens and closes a reader session of its own, so the main reader's m_bCancel is
    // never set or cleared here. The error text is read while that session is still open. searches
    // counts every call, whether the listing succeeded or failed.
    bool EnumerateDominoServers(QStringList* servers) override {
        CLotusNotesReader reader;
        reader.InitSession();
        const bool listed = reader.GetServerList(servers);
        if (!listed)
            m_lastError = reader.GetErrorText();
        reader.CloseSession();
        ++searches;
        return listed;
    }
    bool EnumerateServerFiles(const QString& server, QStringList* paths, QStringList* names,
                              const StopToken& stop) override {
        // The operation lives until the return, so it spans both the gate wait and
        // GetDatabaseList. The tests expect m_bCancel to be false once a listing ends, even after
        // Stop was answered Yes.
        CReaderOperation operation(m_reader->m_bCancel, stop);
        ++listings;
        // This runs on the dialog's worker, not the test thread. Releasing listingStarted tells
        // the test the worker has entered the listing. The worker then blocks on the gate while
        // the GUI stays live for Stop, Escape and the close box. Each held listing takes one
        // permit, so the test releases the gate once for each listing it holds.
        if (gate) {
            listingStarted.release();
            gate->acquire();
        }
        return m_reader->GetDatabaseList(server, paths, names);
    }
    QString GetLastErrorText() override { return m_lastError; }
    QString GetReaderErrorText() override { return m_reader->GetErrorText(); }
    // A fresh token is made on every call.
    StopToken NewReaderStop() override { return NewStopToken(); }

    // The semaphore is not owned. Tests point it at a local semaphore and set it back to null
    // before later listings, so those listings are not held.
    QSemaphore* gate = nullptr;
    QSemaphore listingStarted;
    // The counters are atomic because the worker increments them while the test thread reads them.
    std::atomic<int> searches{0};
    std::atomic<int> listings{0};

private:
    CLotusNotesReader* m_reader;
    QString m_lastError;
};

// Keeps every hand-over in call order, so a test can check the group, server and paths of the n-th
// Add.
struct RecordingOwner : IDominoFileGroupOwner {
    struct Call {
        QString group, server;
        QStringList paths;
    };
    std::vector<Call> calls;
    void AddDominoFileGroup(const QString& group, const QString& server, const QStringList& paths) override {
        calls.push_back({group, server, paths});
    }
};

// Returns column 0 of the top-level rows in display order. The tests compare this order, so it
// also checks that new rows land at the top.
QStringList Texts(const QTreeWidget* list) {
    QStringList texts;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        texts.append(list->topLevelItem(i)->text(0));
    return texts;
}

// QTest clicks the centre of the button by default. Because it is a real mouse event, a disabled
// or hidden button would not react.
void Click(QAbstractButton* button) {
    QTest::mouseClick(button, Qt::LeftButton);
}
} // namespace

class DominoServerDialogTest : public ::testing::Test {
protected:
    // Builds a Notes installation in the temp dir and registers both servers. It points the reader
    // at the installation through the location override before the session starts. An empty server
    // name puts mail/jweiss.nsf on the local computer, the only database listed for it.
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        NotesInstallation installation;
        ASSERT_EQ(NotesInstallation::Create(m_dir.filePath("notes"), &installation), LNNOERROR);
        ASSERT_EQ(installation.AddServer(SERVER), LNNOERROR);
        ASSERT_EQ(installation.AddServer(EMPTY_SERVER), LNNOERROR);
        NotesInstallation::SetLocationOverride(m_dir.filePath("notes"));
        ASSERT_TRUE(m_reader.InitSession());
        for (const char* path : {"mail/alee.nsf", "mail/tyamada.nsf", "names.nsf"})
            NewDatabase(path, SERVER);
        NewDatabase("mail/jweiss.nsf", "");

        // The listing, the group names and the owner are all handed over before show().
        m_dialog.SetListing(&m_listing);
        m_dialog.SetGroupNames(&m_groupNames);
        m_dialog.SetOwner(&m_owner);
        m_dialog.show();
    }
    // Clearing the override keeps the next test from seeing this test's temp installation.
    void TearDown() override {
        m_reader.CloseSession();
        NotesInstallation::SetLocationOverride(QString());
    }
    void NewDatabase(const QString& path, const QString& server) {
        LNDatabase db;
        ASSERT_EQ(m_reader.m_session.CreateDatabase(L(path), &db, L(server)), LNNOERROR);
        db.Close();
    }
    // Types the name into the edit and presses Add Server the way a user would. Any message box it
    // raises lands in m_boxes.
    void AddServer(const QString& name) {
        m_dialog.m_editServer->setText(name);
        Click(m_dialog.m_buttonAddServer);
    }
    // Clicks the server row and waits until its listing has ended.
    void ListServer(const QString& name) {
        const QList<QTreeWidgetItem*> rows = m_dialog.m_listServers->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(rows.size(), 1) << name;
        ClickRow(rows.first());
        // Listing runs on a worker, so the test polls IsBusy for up to 20 s instead of checking
        // right after the click.
        ASSERT_TRUE(WaitFor([&] { return !m_dialog.IsBusy(); }, 20000));
    }
    void ClickRow(QTreeWidgetItem* row) {
        QTreeWidget* list = row->treeWidget();
        // Rows take the mouse on the viewport, so the click goes to the centre of the item's
        // visual rect there.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(row).center());
    }
    // The controls of the busy look are disabled and Stop stands where Search was; the server list
    // stays enabled, so the keyboard stays in it.
    void ExpectBusyLook(bool busy) {
        // These six controls are the ones a running listing disables. Of the controls checked
        // here, only the server list stays enabled.
        for (QWidget* control : std::initializer_list<QWidget*>{
                 m_dialog.m_editServer, m_dialog.m_buttonFinish, m_dialog.m_buttonAdd,
                 m_dialog.m_buttonAddServer, m_dialog.m_buttonSearch, m_dialog.m_listDatabases})
            EXPECT_EQ(control->isEnabled(), !busy);
        EXPECT_TRUE(m_dialog.m_listServers->isEnabled());
        EXPECT_EQ(m_dialog.m_buttonStop->isVisible(), busy);
        EXPECT_EQ(m_dialog.m_buttonSearch->isVisible(), !busy);
    }

    // Members are built in this order and destroyed in reverse. m_reader comes before m_listing,
    // which takes its address. m_dialog is destroyed first, while the listing, reader, recorder
    // and temp dir it uses still exist.
    QTemporaryDir m_dir;
    CLotusNotesReader m_reader;
    ReaderListing m_listing{&m_reader};
    // The list holds two names besides SALES: pavrel_group and an empty one. The tests show
    // pavrel_group only after the drop-down is opened, and the empty name never appears.
    QStringList m_groupNames{"SALES", "pavrel_group", ""};
    RecordingOwner m_owner;
    MessageBoxRecorder m_boxes;
    CDlgDominoServerFiles m_dialog;
};

// Checks the state before any click: the local computer is prefilled, nothing is busy, the status
// is empty, and the mailbox combo is disabled until its check box is ticked.
TEST_F(DominoServerDialogTest, StartsIdleWithTheLocalComputerAndTheGroupNames) {
    EXPECT_EQ(m_dialog.m_editServer->text(), LOCAL_COMPUTER_SERVER_NAME);
    ExpectBusyLook(false);
    EXPECT_EQ(m_dialog.m_labelStatus->text(), "");
    QStringList combo;
    for (int i = 0; i < m_dialog.m_comboMailboxName->count(); ++i)
        combo.append(m_dialog.m_comboMailboxName->itemText(i));
    EXPECT_EQ(combo, (QStringList{MAILBOX_NAME_PLACEHOLDER, "SALES"})); // never the default group
    EXPECT_EQ(m_dialog.m_comboMailboxName->currentText(), MAILBOX_NAME_PLACEHOLDER);
    EXPECT_FALSE(m_dialog.m_checkMailboxName->isChecked());
    EXPECT_TRUE(m_dialog.m_checkMailboxName->isEnabled());
    EXPECT_FALSE(m_dialog.m_comboMailboxName->isEnabled());
}

// An empty name raises only DOMINO_NO_SERVER_NAME. Names are upper-cased before the duplicate
// check, so "mail01/pavrel" and "Mail01/PAVREL" collide and the second raises the already-exist
// box. Each newly added server goes to the top.
TEST_F(DominoServerDialogTest, AddingServersByNameUpperCasedAndOnce) {
    AddServer("");
    EXPECT_EQ(m_boxes.Take(), QStringList{DOMINO_NO_SERVER_NAME});
    AddServer("[Local Computer]");
    AddServer("mail01/pavrel");
    AddServer("Mail01/PAVREL");
    EXPECT_EQ(m_boxes.Take(), QStringList{"MAIL01/PAVREL Domino Server already exist in the list."});
    EXPECT_EQ(Texts(m_dialog.m_listServers), (QStringList{"MAIL01/PAVREL", "[LOCAL COMPUTER]"}));
}

// Answering No starts nothing: the dialog is not busy and searches stays 0. Answering Yes makes
// the dialog busy as soon as the click returns. The search then adds MAIL02 on top and does not
// duplicate the MAIL01 already held.
TEST_F(DominoServerDialogTest, SearchAsksFirstAndAddsTheServersItDoesNotHold) {
    m_boxes.questionReply = IDNO;
    Click(m_dialog.m_buttonSearch);
    EXPECT_EQ(m_boxes.Take(), QStringList{DOMINO_SEARCH_QUESTION});
    EXPECT_FALSE(m_dialog.IsBusy());
    ExpectBusyLook(false);
    EXPECT_EQ(m_listing.searches, 0);

    AddServer("mail01/pavrel");
    m_boxes.questionReply = IDYES;
    QString labelDuringQuestion;
    // Records the status label at the moment the question box appears. The empty result shows that
    // DOMINO_SEARCHING is set only after the Yes.
    m_boxes.onBox = [&](const QString&) { labelDuringQuestion = m_dialog.m_labelStatus->text(); };
    Click(m_dialog.m_buttonSearch);
    EXPECT_TRUE(m_dialog.IsBusy());
    EXPECT_EQ(m_dialog.m_labelStatus->text(), DOMINO_SEARCHING);
    ExpectBusyLook(true);
    ASSERT_TRUE(WaitFor([&] { return !m_dialog.IsBusy(); }));
    EXPECT_EQ(m_boxes.Take(), QStringList{DOMINO_SEARCH_QUESTION});
    EXPECT_EQ(labelDuringQuestion, "");
    EXPECT_EQ(m_listing.searches, 1);
    EXPECT_EQ(Texts(m_dialog.m_listServers), (QStringList{"MAIL02/PAVREL", "MAIL01/PAVREL"}));
    ExpectBusyLook(false);
    EXPECT_EQ(m_dialog.m_labelStatus->text(), "");
    EXPECT_FALSE(m_reader.m_bCancel); // the search never touches the main reader's stop flag
}

// The databases were created in the order alee, tyamada, names, and the rows appear in the reverse
// of that order. Every row starts checked. Listing another server replaces the rows. An empty
// server leaves the list empty and raises NO_DATABASE_ON_SERVER_ERROR.
TEST_F(DominoServerDialogTest, ListingShowsTheDatabasesReversedAndChecked) {
    AddServer(LOCAL_COMPUTER_SERVER_NAME);
    AddServer(SERVER);
    AddServer(EMPTY_SERVER);
    ListServer(SERVER.toUpper());
    EXPECT_EQ(Texts(m_dialog.m_listDatabases),
              (QStringList{"names.nsf", "mail/tyamada.nsf", "mail/alee.nsf"}));
    for (int i = 0; i < m_dialog.m_listDatabases->topLevelItemCount(); ++i)
        EXPECT_EQ(m_dialog.m_listDatabases->topLevelItem(i)->checkState(0), Qt::Checked);
    EXPECT_TRUE(m_boxes.Take().isEmpty());
    ExpectBusyLook(false);

    Click(m_dialog.m_buttonUnselectAll);
    EXPECT_EQ(m_dialog.m_listDatabases->topLevelItem(1)->checkState(0), Qt::Unchecked);
    Click(m_dialog.m_buttonSelectAll);
    EXPECT_EQ(m_dialog.m_listDatabases->topLevelItem(1)->checkState(0), Qt::Checked);

    ListServer(LOCAL_COMPUTER_SERVER_NAME);
    EXPECT_EQ(Texts(m_dialog.m_listDatabases), QStringList{"mail/jweiss.nsf"});

    ListServer(EMPTY_SERVER.toUpper());
    EXPECT_TRUE(Texts(m_dialog.m_listDatabases).isEmpty());
    EXPECT_EQ(m_boxes.Take(), QStringList{NO_DATABASE_ON_SERVER_ERROR});
}

// A file that is not a database sits in SERVER's folder. The three real databases are still
// listed. One box names the skipped file together with the reader's own message for
// LNERR_NOT_A_DATABASE, so the expected text is built from the same call.
TEST_F(DominoServerDialogTest, DatabasesTheListingPassedOverAreNamedBesideTheListedOnes) {
    NotesInstallation installation;
    ASSERT_EQ(NotesInstallation::Load(m_dir.filePath("notes"), &installation), LNNOERROR);
    QFile broken(installation.GetServerFolder(SERVER) + "/broken.nsf");
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a database");
    broken.close();
    AddServer(SERVER);
    ListServer(SERVER.toUpper());
    EXPECT_EQ(Texts(m_dialog.m_listDatabases),
              (QStringList{"names.nsf", "mail/tyamada.nsf", "mail/alee.nsf"}));
    // The buffer is zeroed and its size is passed in, so the message stays terminated within 512
    // bytes.
    char message[512] = {};
    LNGetErrorMessageText(LNERR_NOT_A_DATABASE, message, sizeof message);
    EXPECT_EQ(m_boxes.Take(), QStringList{"1 database could not be opened and is not listed: broken.nsf (" +
                                          QString::fromUtf8(message) + ")"});
}

TEST_F(DominoServerDialogTest, AClickOnTheServerListsEmptySpaceEmptiesTheDatabaseList) {
    AddServer(SERVER);
    ListServer(SERVER.toUpper());
    ASSERT_EQ(Texts(m_dialog.m_listDatabases).size(), 3);
    QTreeWidget* servers = m_dialog.m_listServers;
    // The point is 10 px in and 4 px above the viewport's bottom. The ASSERT confirms no row lies
    // under it before clicking, so the test cannot hit a row by accident.
    const QPoint empty(10, servers->viewport()->height() - 4);
    ASSERT_EQ(servers->itemAt(empty), nullptr);
    QTest::mouseClick(servers->viewport(), Qt::LeftButton, {}, empty);
    EXPECT_TRUE(Texts(m_dialog.m_listDatabases).isEmpty());
    EXPECT_TRUE(servers->selectedItems().isEmpty());
    EXPECT_FALSE(m_dialog.IsBusy()) << "no server is listed";
    EXPECT_TRUE(m_boxes.Take().isEmpty());
    // Add then has nothing to hand over, and a click on the server lists it again.
    Click(m_dialog.m_buttonAdd);
    EXPECT_EQ(m_boxes.Take(), QStringList{DOMINO_NO_FILE_CHECKED});
    ListServer(SERVER.toUpper());
    EXPECT_EQ(Texts(m_dialog.m_listDatabases).size(), 3);
}

// With nothing listed, Add only raises DOMINO_NO_FILE_CHECKED and records no call. After a
// successful Add the database list is emptied. The server is handed over upper-cased, and the
// paths come in row order with unchecked rows left out.
TEST_F(DominoServerDialogTest, AddHandsTheCheckedDatabasesToTheStep) {
    AddServer(LOCAL_COMPUTER_SERVER_NAME);
    AddServer(SERVER);
    Click(m_dialog.m_buttonAdd);
    EXPECT_EQ(m_boxes.Take(), QStringList{DOMINO_NO_FILE_CHECKED});

    ListServer(SERVER.toUpper());
    m_dialog.m_listDatabases->topLevelItem(0)->setCheckState(0, Qt::Unchecked); // names.nsf
    // The combo shows a name, but without the check box the default group is used.
    m_dialog.m_comboMailboxName->setEditText("SALES");
    Click(m_dialog.m_buttonAdd);
    EXPECT_EQ(m_boxes.Take(), QStringList{DOMINO_FILES_ADDED});
    EXPECT_TRUE(Texts(m_dialog.m_listDatabases).isEmpty());
    ASSERT_EQ(m_owner.calls.size(), 1u);
    EXPECT_EQ(m_owner.calls[0].group, DEFAULT_GROUP_NAME);
    EXPECT_EQ(m_owner.calls[0].server, SERVER.toUpper());
    EXPECT_EQ(m_owner.calls[0].paths, (QStringList{"mail/tyamada.nsf", "mail/alee.nsf"}));

    // From the local computer, into a named group typed in lower case.
    ListServer(LOCAL_COMPUTER_SERVER_NAME);
    // Clicks 6 px from the left edge at mid-height, as a user would click the check box. A ticked
    // box enables the combo.
    QTest::mouseClick(m_dialog.m_checkMailboxName, Qt::LeftButton, {},
                      QPoint(6, m_dialog.m_checkMailboxName->height() / 2));
    ASSERT_TRUE(m_dialog.m_comboMailboxName->isEnabled());
    // A name containing '|' is refused with GROUP_NAME_BAD_CHARACTER, and no call is recorded: the
    // count reaches 2 only after "sales" is accepted and upper-cased to SALES.
    m_dialog.m_comboMailboxName->setEditText("a|b");
    Click(m_dialog.m_buttonAdd);
    EXPECT_EQ(m_boxes.Take(), QStringList{GROUP_NAME_BAD_CHARACTER});
    m_dialog.m_comboMailboxName->setEditText("sales");
    Click(m_dialog.m_buttonAdd);
    EXPECT_EQ(m_boxes.Take(), QStringList{DOMINO_FILES_ADDED});
    ASSERT_EQ(m_owner.calls.size(), 2u);
    EXPECT_EQ(m_owner.calls[1].group, "SALES");
    EXPECT_EQ(m_owner.calls[1].server, ""); // the local computer
    EXPECT_EQ(m_owner.calls[1].paths, QStringList{"mail/jweiss.nsf"});
}

// Opening the drop-down rebuilds the items: the placeholder first, then mailbox names taken from
// the checked paths together with the group names. For example, "mail/alee.nsf" gives "alee". The
// unchecked names.nsf adds nothing, the empty group name is left out, and the order alee,
// pavrel_group, SALES, tyamada ignores case. The typed text gives way to the placeholder.
TEST_F(DominoServerDialogTest, OpeningTheMailboxDropDownOffersTheCheckedDatabasesNames) {
    AddServer(SERVER);
    ListServer(SERVER.toUpper());
    m_dialog.m_listDatabases->topLevelItem(0)->setCheckState(0, Qt::Unchecked); // names.nsf
    m_dialog.m_checkMailboxName->setChecked(true);
    m_dialog.m_comboMailboxName->setEditText("typed");
    m_dialog.m_comboMailboxName->showPopup();
    QStringList combo;
    for (int i = 0; i < m_dialog.m_comboMailboxName->count(); ++i)
        combo.append(m_dialog.m_comboMailboxName->itemText(i));
    m_dialog.m_comboMailboxName->hidePopup();
    EXPECT_EQ(combo, (QStringList{MAILBOX_NAME_PLACEHOLDER, "alee", "pavrel_group", "SALES", "tyamada"}));
    EXPECT_EQ(m_dialog.m_comboMailboxName->currentText(), MAILBOX_NAME_PLACEHOLDER);
}

// One semaphore holds the listing on each pass: first with Stop answered No, then with Yes. Yes
// sets the main reader's m_bCancel while the worker waits. Once the gate is released the flag is
// false again in both passes; only the No pass lists the three databases.
TEST_F(DominoServerDialogTest, StopEndsTheListingAndNeverLeavesTheReaderStopped) {
    AddServer(SERVER);
    QSemaphore gate;
    m_listing.gate = &gate;
    for (const int reply : {IDNO, IDYES}) {
        SCOPED_TRACE(reply);
        const QList<QTreeWidgetItem*> rows =
            m_dialog.m_listServers->findItems(SERVER.toUpper(), Qt::MatchExactly);
        ClickRow(rows.first());
        // Waits up to 10 s for the worker to reach the gate, so the status and busy checks run
        // while the listing is held.
        ASSERT_TRUE(m_listing.listingStarted.tryAcquire(1, 10000));
        EXPECT_EQ(m_dialog.m_labelStatus->text(), DOMINO_LISTING);
        ExpectBusyLook(true);

        // Neither the close box nor Escape ends the dialog while the worker runs: both say to wait.
        m_dialog.close();
        QTest::keyClick(&m_dialog, Qt::Key_Escape);
        // QStringList(2, text) is two copies of the same text, one for the close box and one for
        // Escape.
        EXPECT_EQ(m_boxes.Take(), QStringList(2, DOMINO_WAIT_FOR_SEARCH));
        EXPECT_TRUE(m_dialog.isVisible());

        m_boxes.questionReply = reply;
        Click(m_dialog.m_buttonStop);
        EXPECT_EQ(m_boxes.Take(), QStringList{DOMINO_STOP_QUESTION});
        EXPECT_EQ(m_reader.m_bCancel.load(), reply == IDYES);
        gate.release();
        ASSERT_TRUE(WaitFor([&] { return !m_dialog.IsBusy(); }, 20000));
        EXPECT_FALSE(m_reader.m_bCancel);
        ExpectBusyLook(false);
        if (reply == IDNO) {
            EXPECT_EQ(Texts(m_dialog.m_listDatabases).size(), 3);
            EXPECT_TRUE(m_boxes.Take().isEmpty());
        } else {
            // Stopped before the first database: nothing listed, and no box (an empty one before).
            EXPECT_TRUE(Texts(m_dialog.m_listDatabases).isEmpty());
            EXPECT_TRUE(m_boxes.Take().isEmpty());
        }
    }
}

// Enter presses the focused button; from anywhere else it presses none (the dialog has no default
// button), so it never ends the dialog. Escape ends it as the close box does.
TEST_F(DominoServerDialogTest, EnterPressesTheFocusedButtonOnlyAndEscapeEndsTheDialog) {
    // The edit still holds the prefilled local computer name. Return and Enter there press no
    // button, so the server list stays empty.
    ASSERT_TRUE(ActivateWindow(&m_dialog));
    m_dialog.m_editServer->setFocus(Qt::TabFocusReason);
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter})
        QTest::keyClick(m_dialog.m_editServer, key);
    EXPECT_TRUE(m_dialog.isVisible());
    EXPECT_TRUE(Texts(m_dialog.m_listServers).isEmpty()) << "no button was pressed";
    EXPECT_TRUE(m_boxes.Take().isEmpty());

    // Gives the button keyboard focus as Tab would, then presses Return on it.
    const auto enterOn = [](QPushButton* button) {
        button->setFocus(Qt::TabFocusReason);
        QTest::keyClick(button, Qt::Key_Return);
    };
    // Enter on Add Server adds the local computer from the edit's prefilled text.
    enterOn(m_dialog.m_buttonAddServer);
    EXPECT_EQ(Texts(m_dialog.m_listServers), QStringList{LOCAL_COMPUTER_SERVER_NAME});
    m_boxes.questionReply = IDNO;
    enterOn(m_dialog.m_buttonSearch);
    EXPECT_EQ(m_boxes.Take(), QStringList{DOMINO_SEARCH_QUESTION});
    // ListServer's ASSERTs only leave the helper, so ASSERT_NO_FATAL_FAILURE is needed to stop the
    // test here.
    ASSERT_NO_FATAL_FAILURE(ListServer(LOCAL_COMPUTER_SERVER_NAME));
    ASSERT_EQ(m_dialog.m_listDatabases->topLevelItemCount(), 1);
    m_dialog.m_listDatabases->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    enterOn(m_dialog.m_buttonSelectAll);
    EXPECT_EQ(m_dialog.m_listDatabases->topLevelItem(0)->checkState(0), Qt::Checked);
    // Enter on Finish closes the dialog as accepted. The same dialog is then shown again to check
    // that Escape closes it as rejected.
    enterOn(m_dialog.m_buttonFinish);
    EXPECT_FALSE(m_dialog.isVisible());
    EXPECT_EQ(m_dialog.result(), QDialog::Accepted);

    m_dialog.show();
    ASSERT_TRUE(ActivateWindow(&m_dialog));
    m_dialog.m_editServer->setFocus(Qt::TabFocusReason);
    QTest::keyClick(m_dialog.m_editServer, Qt::Key_Escape);
    EXPECT_FALSE(m_dialog.isVisible());
    EXPECT_EQ(m_dialog.result(), QDialog::Rejected);
    EXPECT_TRUE(m_boxes.Take().isEmpty());
}

// A mouse press selects the server under it; the server is listed once the button is let go.
TEST_F(DominoServerDialogTest, AServerIsListedWhenTheMouseButtonIsLetGo) {
    // The mouse press alone selects the row but starts nothing, and listings stays 0. Only the
    // release starts the listing.
    AddServer(SERVER);
    QTreeWidget* servers = m_dialog.m_listServers;
    const QPoint row = servers->visualItemRect(servers->topLevelItem(0)).center();
    QTest::mousePress(servers->viewport(), Qt::LeftButton, {}, row);
    EXPECT_EQ(servers->selectedItems().size(), 1);
    EXPECT_FALSE(m_dialog.IsBusy());
    EXPECT_EQ(m_listing.listings, 0);
    QTest::mouseRelease(servers->viewport(), Qt::LeftButton, {}, row);
    ASSERT_TRUE(WaitFor([&] { return !m_dialog.IsBusy(); }, 20000));
    EXPECT_EQ(m_listing.listings, 1);
    EXPECT_EQ(Texts(m_dialog.m_listDatabases).size(), 3);
}

TEST_F(DominoServerDialogTest, ClosingTheDialogWhileAListingRunsWaitsForItAndClearsTheStop) {
    QSemaphore gate;
    m_listing.gate = &gate;
    {
        // A dialog of its own, so its destructor runs at the closing brace while the worker is
        // still inside the listing. The fixture's dialog would live until TearDown.
        CDlgDominoServerFiles dialog;
        dialog.SetListing(&m_listing);
        dialog.show();
        dialog.m_editServer->setText(SERVER);
        Click(dialog.m_buttonAddServer);
        ClickRow(dialog.m_listServers->topLevelItem(0));
        ASSERT_TRUE(m_listing.listingStarted.tryAcquire(1, 10000));
        gate.release(); // the worker goes on into the listing while the dialog is destroyed
    }
    EXPECT_FALSE(m_reader.m_bCancel);
}

// By keys the server list is a list like any other: the arrow keys, Home and End move the selection
// and list nothing on the way; Enter and Space list the selected server; a screen reader's selection
// lists it as a click does. While a listing runs the list keeps the server it lists, and the keys it
// does not take behave as anywhere in the dialog: Escape says to wait, Enter presses nothing.
TEST_F(DominoServerDialogTest, ArrowsMoveTheSelectionOnlyAndEnterSpaceOrAScreenReaderList) {
    AddServer(LOCAL_COMPUTER_SERVER_NAME);
    AddServer(SERVER);
    AddServer(EMPTY_SERVER); // the list: EMPTY_SERVER, SERVER, the local computer
    QTreeWidget* servers = m_dialog.m_listServers;
    ASSERT_TRUE(ActivateWindow(&m_dialog));
    servers->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(servers->hasFocus());
    // Returns the text of the first selected row, or an empty string when nothing is selected.
    const auto selected = [&] {
        const QList<QTreeWidgetItem*> rows = servers->selectedItems();
        return rows.isEmpty() ? QString() : rows.first()->text(0);
    };
    // Walks the accessible children of the server list and returns the row whose Name matches. It
    // returns null when none matches, which the ASSERT_NEs check before the action is used.
    const auto serverRow = [&](const QString& name) -> QAccessibleInterface* {
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(servers);
        for (int i = 0; i < list->childCount(); ++i)
            if (list->child(i)->text(QAccessible::Name) == name)
                return list->child(i);
        return nullptr;
    };

    // Starting on row 0 (EMPTY_SERVER), the keys move Down to SERVER, Down to the local computer,
    // Up to SERVER, End to the local computer, Home to EMPTY_SERVER and Down to SERVER. The
    // selection ends on SERVER with nothing listed.
    ASSERT_EQ(servers->currentItem(), servers->topLevelItem(0));
    for (const Qt::Key key :
         {Qt::Key_Down, Qt::Key_Down, Qt::Key_Up, Qt::Key_End, Qt::Key_Home, Qt::Key_Down})
        QTest::keyClick(servers, key);
    EXPECT_EQ(selected(), SERVER.toUpper());
    EXPECT_FALSE(m_dialog.IsBusy());
    EXPECT_EQ(m_listing.listings, 0);
    EXPECT_TRUE(Texts(m_dialog.m_listDatabases).isEmpty());

    QTest::keyClick(servers, Qt::Key_Return);
    ASSERT_TRUE(WaitFor([&] { return !m_dialog.IsBusy(); }, 20000));
    EXPECT_EQ(Texts(m_dialog.m_listDatabases).size(), 3);
    // Emptying the rows by hand shows that Space, not the earlier Return, fills them again.
    m_dialog.m_listDatabases->clear();
    QTest::keyClick(servers, Qt::Key_Space);
    ASSERT_TRUE(WaitFor([&] { return !m_dialog.IsBusy(); }, 20000));
    EXPECT_EQ(Texts(m_dialog.m_listDatabases).size(), 3);
    EXPECT_EQ(m_listing.listings, 2);

    // Down to the local computer lists nothing; Space lists it and is held in the listing.
    QSemaphore gate;
    m_listing.gate = &gate;
    // Moving to the local computer lists nothing, so listings stays 2 until Space.
    QTest::keyClick(servers, Qt::Key_Down);
    EXPECT_EQ(m_listing.listings, 2);
    QTest::keyClick(servers, Qt::Key_Space);
    ASSERT_TRUE(m_listing.listingStarted.tryAcquire(1, 10000));
    ExpectBusyLook(true);
    // While the local computer's listing is held, none of these keys and no screen-reader toggle
    // changes the selection, the current row or the focus, and no box appears.
    for (const Qt::Key key : {Qt::Key_Up, Qt::Key_Space, Qt::Key_Return, Qt::Key_Home})
        QTest::keyClick(servers, key);
    ASSERT_NE(serverRow(SERVER.toUpper()), nullptr);
    serverRow(SERVER.toUpper())->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_EQ(selected(), LOCAL_COMPUTER_SERVER_NAME);
    EXPECT_EQ(servers->currentItem()->text(0), LOCAL_COMPUTER_SERVER_NAME);
    EXPECT_TRUE(servers->hasFocus());
    EXPECT_TRUE(m_boxes.Take().isEmpty());
    QTest::keyClick(servers, Qt::Key_Escape);
    EXPECT_EQ(m_boxes.Take(), QStringList{DOMINO_WAIT_FOR_SEARCH});
    EXPECT_TRUE(m_dialog.isVisible());
    gate.release();
    ASSERT_TRUE(WaitFor([&] { return !m_dialog.IsBusy(); }, 20000));
    // Cleared after the held listing ends, so the later listings in this test run straight
    // through.
    m_listing.gate = nullptr;
    EXPECT_EQ(m_listing.listings, 3);
    EXPECT_TRUE(servers->hasFocus());
    EXPECT_EQ(Texts(m_dialog.m_listDatabases), QStringList{"mail/jweiss.nsf"});

    // Up moves the selection away; Add hands over the databases shown with the server they belong to.
    QTest::keyClick(servers, Qt::Key_Up);
    EXPECT_EQ(selected(), SERVER.toUpper());
    Click(m_dialog.m_buttonAdd);
    ASSERT_EQ(m_owner.calls.size(), 1u);
    EXPECT_EQ(m_owner.calls[0].server, "");
    EXPECT_EQ(m_owner.calls[0].paths, QStringList{"mail/jweiss.nsf"});
    EXPECT_EQ(m_boxes.Take(), QStringList{DOMINO_FILES_ADDED});

    // A screen reader's selection of a server lists it, and Add hands over that server.
    ASSERT_NE(serverRow(EMPTY_SERVER.toUpper()), nullptr);
    serverRow(EMPTY_SERVER.toUpper())
        ->actionInterface()
        ->doAction(QAccessibleActionInterface::toggleAction());
    ASSERT_TRUE(WaitFor([&] { return !m_dialog.IsBusy(); }, 20000));
    EXPECT_EQ(selected(), EMPTY_SERVER.toUpper());
    EXPECT_EQ(m_listing.listings, 4);
    EXPECT_EQ(m_boxes.Take(), QStringList{NO_DATABASE_ON_SERVER_ERROR});
    serverRow(SERVER.toUpper())->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    ASSERT_TRUE(WaitFor([&] { return !m_dialog.IsBusy(); }, 20000));
    EXPECT_EQ(selected(), SERVER.toUpper());
    Click(m_dialog.m_buttonAdd);
    ASSERT_EQ(m_owner.calls.size(), 2u);
    EXPECT_EQ(m_owner.calls[1].server, SERVER.toUpper());
    EXPECT_EQ(m_owner.calls[1].paths.size(), 3);
    EXPECT_EQ(m_boxes.Take(), QStringList{DOMINO_FILES_ADDED});
}

// A server search that found servers but could not read all of the names says so beside them.
TEST_F(DominoServerDialogTest, ASearchThatLeftNamesOutSaysSoBesideTheServersItFound) {
    // The override fills in one server and reports success but still has an error text. The dialog
    // shows that text after the question box, beside the server it found. It does not call the
    // base, so searches is not counted.
    struct ShortListing : ReaderListing {
        using ReaderListing::ReaderListing;
        bool EnumerateDominoServers(QStringList* servers) override {
            servers->append("MAIL03/PAVREL");
            return true;
        }
        QString GetLastErrorText() override { return "1 server name could not be read and is not listed."; }
    } listing(&m_reader);
    m_dialog.SetListing(&listing);
    m_boxes.questionReply = IDYES;
    Click(m_dialog.m_buttonSearch);
    ASSERT_TRUE(WaitFor([&] { return !m_dialog.IsBusy(); }, 20000));
    EXPECT_EQ(Texts(m_dialog.m_listServers), QStringList{"MAIL03/PAVREL"});
    EXPECT_EQ(m_boxes.Take(),
              (QStringList{DOMINO_SEARCH_QUESTION, "1 server name could not be read and is not listed."}));
}

// Opened from the database file dialog, the Domino dialog adds rows there and offers no mailbox
// name of its own.
TEST_F(DominoServerDialogTest, FromTheDatabaseFileDialogTheFilesBecomeItsRows) {
    // The database file dialog builds its own Domino dialog, so the listing is set globally for
    // that dialog and cleared again right after the click.
    SetDominoServerListing(&m_listing);
    CDlgSelectDatabaseFiles files;
    files.show();
    bool checkBoxEnabled = true;
    // Runs once the Domino dialog becomes modal, and drives it through Add and Finish. The check
    // box state is captured there because the dialog is gone once the click returns.
    WhenModal<CDlgDominoServerFiles>([&](CDlgDominoServerFiles* dialog) {
        checkBoxEnabled = dialog->m_checkMailboxName->isEnabled();
        dialog->m_editServer->setText(SERVER);
        Click(dialog->m_buttonAddServer);
        ClickRow(dialog->m_listServers->topLevelItem(0));
        ASSERT_TRUE(WaitFor([&] { return !dialog->IsBusy(); }, 20000));
        Click(dialog->m_buttonAdd);
        Click(dialog->m_buttonFinish);
    });
    Click(files.m_buttonAddDomino);
    SetDominoServerListing(nullptr);
    EXPECT_FALSE(checkBoxEnabled);
    EXPECT_EQ(m_boxes.Take(), QStringList{DOMINO_FILES_ADDED});
    // Each added path becomes a row: the path in column 0, the upper-cased server in column 1 and
    // FILE_KIND_REMOTE in column 2.
    ASSERT_EQ(files.m_listFiles->topLevelItemCount(), 3);
    EXPECT_EQ(files.m_listFiles->topLevelItem(0)->text(0), "names.nsf");
    EXPECT_EQ(files.m_listFiles->topLevelItem(0)->text(1), SERVER.toUpper());
    EXPECT_EQ(files.m_listFiles->topLevelItem(0)->text(2), FILE_KIND_REMOTE);
    EXPECT_TRUE(files.m_buttonRemoveAll->isEnabled());
}

// Without a listing of its own the dialog works on the main frame's: the frame's reader lists the
// server's databases, and the dialog's frame is the main frame.
TEST_F(DominoServerDialogTest, TheMainFrameIsTheListingOfANewDialog) {
    // No SetListing call is made, so the dialog falls back to the frame, which must be created
    // before the dialog. The test expects the search to go ahead with the recorder's reply as
    // constructed, and to list both servers.
    CMainFrame frame;
    ASSERT_TRUE(frame.Create());
    CDlgDominoServerFiles dialog;
    dialog.SetOwner(&m_owner);
    dialog.show();
    EXPECT_EQ(g_pDominoDialogFrame.load(), &frame);

    Click(dialog.m_buttonSearch);
    ASSERT_TRUE(WaitFor([&] { return !dialog.IsBusy(); }, 20000));
    EXPECT_EQ(Texts(dialog.m_listServers), (QStringList{"MAIL02/PAVREL", "MAIL01/PAVREL"}));
    // MAIL02 went on top, so row 1 is SERVER with three databases and row 0 is the empty server,
    // which raises the no-database box.
    ClickRow(dialog.m_listServers->topLevelItem(1));
    ASSERT_TRUE(WaitFor([&] { return !dialog.IsBusy(); }, 20000));
    EXPECT_EQ(Texts(dialog.m_listDatabases), (QStringList{"names.nsf", "mail/tyamada.nsf", "mail/alee.nsf"}));
    ClickRow(dialog.m_listServers->topLevelItem(0));
    ASSERT_TRUE(WaitFor([&] { return !dialog.IsBusy(); }, 20000));
    EXPECT_EQ(m_boxes.Take(), (QStringList{DOMINO_SEARCH_QUESTION, NO_DATABASE_ON_SERVER_ERROR}));
}
