// The engine's login as our GroupWise API receives it, by mode; the share of the login against the
// platform layer; proxy and password; a second settings record; logout.
#include "../groupwise/MailboxFixture.h"
#include "EngineWriteSupport.h"
#include "GWMailboxAdmin.h"
#include "GWSession.h"
#include "GWStore.h"
#include "GWStoreView.h"
#include "Login.h"
#include "OsNetworkShare.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace {
// Watches the login calls for as long as it lives.
struct LoginWatch {
    // Holds the latest login call seen, empty until the engine makes one.
    std::optional<GWLoginCall> last;
    // The observer is one static slot: a second watch replaces it and either destructor clears it,
    // so only one watch should live at a time.
    LoginWatch() {
        CGWSession::SetLoginObserver([this](const GWLoginCall& call) { last = call; });
    }
    ~LoginWatch() { CGWSession::SetLoginObserver(nullptr); }
};

CGWVariant Text(const QString& text) {
    return CGWVariant::FromString(text);
}

} // namespace

class EngineLogin : public ::testing::Test {
protected:
    // dir is declared first so its path exists when base and prepared are initialised; base names
    // a mailbox folder not yet made, prepared an existing one.
    QTemporaryDir dir;
    QString base = dir.path() + "/Box";
    QString prepared = MakeMailboxFolder(dir.path() + "/Prepared");
};

// The rows read as follows: mode 4 passes /pr- with the folder the engine made, and mode 2 passes
// address and port switches, or only /pc- when a caching path is set. Mode 3 passes /pc- for a
// caching path, mode 5 passes the given command line, and modes 0 and 6 pass empty variants though
// fields are set. The reply is 1 exactly in the rows that name a folder with /pr- or /pc-.
TEST_F(EngineLogin, PassesTheClientSwitchesOfEachMode) {
    const QString caching = prepared;
    const QString remoteMarker = "<remote>"; // stands for the mailbox folder the engine made
    const struct Case {
        int mode;
        QString address, port, cachingPath, commandLine;
        CGWVariant expectedUser;
        QString expectedCommandLine; // empty: an empty variant
        CGWVariant expectedPassword;
        int16_t prompt;
        qint32 reply;
    } cases[] = {
        {4, "", "", "", "", CGWVariant(), "/pr-\"<remote>\"", Text("pw"), 1, 1},
        {1, "", "", "", "", CGWVariant(), "/@u-?", CGWVariant(), 0, 0},
        {2, "10.1.1.1", "1677", "", "", Text("user"), "/ipa-\"10.1.1.1\"/ipp\"1677\"", Text("pw"), 1, 0},
        {2, "", "1677", "", "", Text("user"), "/ipp\"1677\"", Text("pw"), 1, 0},
        {2, "", "", "", "", Text("user"), "", Text("pw"), 1, 0},
        {2, "10.1.1.1", "1677", caching, "", Text("user"), "/pc-\"" + caching + "\"", Text("pw"), 1, 1},
        {3, "", "", "", "", Text("user"), "", Text("pw"), 1, 0},
        {3, "", "", caching, "", Text("user"), "/pc-\"" + caching + "\"", Text("pw"), 1, 1},
        {5, "", "", "", "/pr-\"" + prepared + "\"", Text("user"), "/pr-\"" + prepared + "\"", Text("pw"), 1,
         1},
        {5, "", "", "", "/@u-?", Text("user"), "/@u-?", Text("pw"), 1, 0},
        {0, "10.1.1.1", "1677", caching, "/pr-x", CGWVariant(), "", CGWVariant(), 1, 0},
        {6, "", "", "", "", CGWVariant(), "", CGWVariant(), 1, 0},
    };
    for (const Case& c : cases) {
        // A fresh watch and engine for each row, so each row sees only its own login call.
        LoginWatch watch;
        InProcessEngine engine;
        CEngineSettingsRecord settings;
        settings.Mode = c.mode;
        settings.UserId.Set("user");
        settings.Password.Set("pw");
        settings.ServerAddress.Set(c.address);
        settings.ServerPort.Set(c.port);
        settings.CachingMailboxPath.Set(c.cachingPath);
        settings.ClientCommandLine.Set(c.commandLine);
        settings.RemoteMailboxPath.Set(base);
        // The settings record alone triggers the login; reply is what the dispatcher answers for
        // it.
        const qint32 reply = engine.Settings(settings);
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " " << c.commandLine << c.cachingPath);
        EXPECT_EQ(reply, c.reply) << GWLastErrorText();
        // Every row reaches the login call, including those whose reply is 0.
        ASSERT_TRUE(watch.last.has_value());
        // The marker is replaced only after the call, since the folder's name is known only once
        // the engine has made it.
        const QString line = QString(c.expectedCommandLine).replace(remoteMarker, engine.Mailbox());
        EXPECT_EQ(watch.last->commandLine, line.isEmpty() ? CGWVariant() : Text(line))
            << watch.last->commandLine.Describe();
        EXPECT_EQ(watch.last->userId, c.expectedUser) << watch.last->userId.Describe();
        EXPECT_EQ(watch.last->password, c.expectedPassword) << watch.last->password.Describe();
        // The prompt setting travels as a 16-bit integer variant.
        EXPECT_EQ(watch.last->whenToPrompt, CGWVariant::FromI2(c.prompt));
        EXPECT_TRUE(watch.last->reserved.IsEmpty());
    }
}

TEST_F(EngineLogin, TheRemoteSwitchKeepsTheMailboxFoldersTrailingSeparatorAndAnEmptyPasswordIsNotPassed) {
    LoginWatch watch;
    InProcessEngine engine;
    // LoginRemote sets only mode 4 and the base path, so user and password are never filled here.
    ASSERT_EQ(engine.LoginRemote(base), 1);
    // The engine adds a trailing separator to base, and the /pr- switch keeps it inside the
    // quotes.
    EXPECT_EQ(engine.Mailbox(), base + "/");
    EXPECT_EQ(watch.last->commandLine, Text("/pr-\"" + base + "/\""));
    EXPECT_TRUE(watch.last->password.IsEmpty());
    EXPECT_TRUE(watch.last->userId.IsEmpty());
    // The login also created the store file in the new folder.
    EXPECT_TRUE(QFile::exists(CGWStore::StorePathOf(engine.Mailbox())));
}

TEST_F(EngineLogin, ConnectsTheShareOnlyWithAllThreeNetworkFields) {
    // Only the first row has user, password and share all non-empty; each missing field alone
    // keeps the share unconnected.
    const struct {
        QString user, password, share;
        bool connected;
    } cases[] = {
        {"netuser", "netpass", "//server/share", true},
        {"", "netpass", "//server/share", false},
        {"netuser", "", "//server/share", false},
        {"netuser", "netpass", "", false},
    };
    for (const auto& c : cases) {
        InProcessEngine engine;
        CEngineSettingsRecord settings;
        settings.Mode = 4;
        settings.RemoteMailboxPath.Set(base);
        settings.NetworkUser.Set(c.user);
        settings.NetworkPassword.Set(c.password);
        settings.NetworkSharePath.Set(c.share);
        ASSERT_EQ(engine.Settings(settings), 1);
        // The share is the remote mailbox folder, in the UNC form.
        QString user;
        EXPECT_EQ(OsGetConnectionUser("//" + engine.Mailbox(), &user) == NO_ERROR, c.connected)
            << c.user << c.share;
        if (c.connected) {
            EXPECT_EQ(user, "netuser");
            // Cancelled by force so the connection does not outlast its row.
            EXPECT_EQ(OsCancelConnection("//" + engine.Mailbox(), 0, true), NO_ERROR);
        }
    }
}

TEST_F(EngineLogin, ConnectShareAddsTheUncPrefixAndRetriesOnceAfterACredentialConflict) {
    const QString folder = dir.path();
    QString user;
    // A path without the UNC prefix gets it; one with it is used as it stands.
    EXPECT_TRUE(ConnectShare(folder, "alice", "pw"));
    EXPECT_EQ(OsGetConnectionUser("//" + folder, &user), NO_ERROR);
    EXPECT_EQ(user, "alice");
    // The same share under another user: conflict, cancelled by force, connected again.
    EXPECT_EQ(OsAddConnection("//" + folder, "pw", "bob", 0, CONNECT_INTERACTIVE),
              ERROR_SESSION_CREDENTIAL_CONFLICT);
    EXPECT_TRUE(ConnectShare("//" + folder, "bob", "pw"));
    EXPECT_EQ(OsGetConnectionUser("//" + folder, &user), NO_ERROR);
    EXPECT_EQ(user, "bob");
    // Another share of the same server held by another user: the retry cannot cancel that one.
    QDir().mkpath(folder + "/other");
    EXPECT_FALSE(ConnectShare("//" + folder + "/other", "carol", "pw"));
    // A share that is not there: an error, unless no user name was given.
    EXPECT_FALSE(ConnectShare("//no-such-server/share", "bob", "pw"));
    EXPECT_TRUE(ConnectShare("//no-such-server/share", "", "pw"));
    // The cancel answering not-connected shows that this success left no connection behind.
    EXPECT_EQ(OsCancelConnection("//no-such-server/share", 0, true), ERROR_NOT_CONNECTED);
}

TEST_F(EngineLogin, ProxyLoginReplacesTheAccountOnlyWhenTheMailboxGrantsIt) {
    // Only "Assistant" is granted, so "Nobody" is refused with 0 and "Assistant" logs in with 1.
    ASSERT_EQ(CGWMailboxAdmin::GrantProxyAccess(prepared, "Assistant"), GW_S_OK);
    for (const auto& [proxyUser, reply] : {std::pair<QString, qint32>{"Nobody", 0}, {"Assistant", 1}}) {
        InProcessEngine engine;
        CEngineSettingsRecord settings;
        settings.Mode = 5;
        settings.ClientCommandLine.Set("/pr-\"" + prepared + "\"");
        settings.RemoteMailboxPath.Set(base);
        settings.UseProxy = 1;
        settings.ProxyUserId.Set(proxyUser);
        ASSERT_EQ(engine.Settings(settings), reply) << proxyUser;
        // After the refused login this folder record writes nothing; after the granted one it
        // lands in the proxy's tree.
        engine.Folder("Delegated\\");
    }
    CGWStoreView view;
    ASSERT_TRUE(view.Open(prepared));
    // The delegated folder is in the tree viewed as "Assistant" and not in the default one.
    EXPECT_TRUE(view.FolderTree("Assistant").ChildNames().contains("Delegated"));
    EXPECT_FALSE(view.FolderTree().ChildNames().contains("Delegated"));
}

TEST_F(EngineLogin, AMailboxWithAPasswordNeedsIt) {
    ASSERT_EQ(CGWMailboxAdmin::SetPassword(prepared, "right"), GW_S_OK);
    // Once the mailbox has a password, both an empty and a wrong one are refused.
    for (const auto& [password, reply] : {std::pair<QString, qint32>{"", 0}, {"wrong", 0}, {"right", 1}}) {
        InProcessEngine engine;
        CEngineSettingsRecord settings;
        settings.Mode = 5;
        settings.ClientCommandLine.Set("/pr-\"" + prepared + "\"");
        settings.Password.Set(password);
        settings.RemoteMailboxPath.Set(base);
        EXPECT_EQ(engine.Settings(settings), reply) << password;
    }
}

TEST_F(EngineLogin, ASecondSettingsRecordLogsOutOfTheFirstMailboxFirst) {
    InProcessEngine engine;
    ASSERT_EQ(engine.LoginRemote(base), 1);
    const QString first = engine.Mailbox();
    engine.Folder("First\\");
    // The same base again: the first mailbox holds base with its separator, so the second becomes
    // base + "1/".
    ASSERT_EQ(engine.LoginRemote(base), 1);
    const QString second = engine.Mailbox();
    EXPECT_EQ(second, base + "1/");
    engine.Folder("Second\\");
    auto mail = NewItemRecord<CEngineMailRecord>();
    mail->Subject.Set("after the second login");
    // Written after the second login, so it must land only in the second mailbox.
    engine.Item(ENGINE_RECORD_MAIL, *mail);

    // The first store was closed by the logout (its log folded in), and nothing reached it later.
    EXPECT_FALSE(QFile::exists(CGWStore::StorePathOf(first) + "-wal"));
    CGWStoreView firstView, secondView;
    ASSERT_TRUE(firstView.Open(first));
    ASSERT_TRUE(secondView.Open(second));
    EXPECT_TRUE(firstView.FolderTree().ChildNames().contains("First"));
    EXPECT_FALSE(firstView.FolderTree().ChildNames().contains("Second"));
    // The first mailbox keeps its own folder and got neither the second folder nor the mail.
    EXPECT_EQ(firstView.MessageCount(), 0);
    EXPECT_FALSE(secondView.FolderTree().ChildNames().contains("First"));
    ASSERT_EQ(secondView.Messages("Second").size(), 1u);
}

TEST_F(EngineLogin, LogoutTwiceIsHarmlessAndNothingIsWrittenAfterIt) {
    InProcessEngine engine;
    ASSERT_EQ(engine.LoginRemote(base), 1);
    engine.Folder("Kept\\");
    // The second logout must not fail or undo anything.
    engine.dialog.Logout();
    engine.dialog.Logout();
    // Neither this folder nor the note below may reach the store after logout.
    engine.Folder("AfterLogout\\");
    auto note = NewItemRecord<CEngineNoteRecord>();
    engine.Item(ENGINE_RECORD_NOTE, *note);
    CGWStoreView view;
    // Mailbox() still gives the path after logout, so the store can be opened to check it.
    ASSERT_TRUE(view.Open(engine.Mailbox()));
    EXPECT_TRUE(view.FolderTree().ChildNames().contains("Kept"));
    EXPECT_FALSE(view.FolderTree().ChildNames().contains("AfterLogout"));
    EXPECT_EQ(view.MessageCount(), 0);
}

TEST_F(EngineLogin, AFailedLoginAnswersZeroAndEndsTheDialog) {
    // A plain file where the mailbox's parent folder would go, so making dir/file/Box fails.
    QFile blocker(dir.path() + "/file");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    InProcessEngine engine;
    EXPECT_EQ(engine.LoginRemote(dir.path() + "/file/Box"), 0);
    // The dialog has ended: a modal run started now returns at once with the result 0.
    EXPECT_EQ(engine.dialog.DoModal("engine <GUID>{00000000-0000-0000-0000-000000000001}"), 0);
}

TEST_F(EngineLogin, AFailedLoginRemovesTheMailboxFolderItMadeAndNothingElse) {
    // A folder of the mailbox's name that was there before stays as it was.
    QDir().mkpath(base);
    // Because base already exists with a file in it, the engine picks base + "1/" for its own
    // folder, and only that one may be removed.
    WriteBytes(base + "/kept.txt", "kept");
    const struct {
        int mode;
        QString commandLine;
    } cases[] = {
        {1, ""},
        {3, ""},
        {5, "/pr-\"" + dir.path() + "/Nowhere/\""},
    };
    // Every row fails: modes 1 and 3 as in the mode table, and mode 5 because its /pr- folder does
    // not exist.
    for (const auto& c : cases) {
        InProcessEngine engine;
        CEngineSettingsRecord settings;
        settings.Mode = c.mode;
        settings.ClientCommandLine.Set(c.commandLine);
        settings.RemoteMailboxPath.Set(base);
        EXPECT_EQ(engine.Settings(settings), 0) << c.mode;
        EXPECT_EQ(engine.Mailbox(), base + "1/") << c.mode;
        EXPECT_FALSE(QFileInfo::exists(base + "1")) << c.mode;
        EXPECT_TRUE(QFile::exists(base + "/kept.txt")) << c.mode;
    }
}

TEST_F(EngineLogin, AMailboxPathThatCannotHoldANewMailboxIsRefusedWithItsReason) {
    // An older mailbox "Box", opened once, that a path cut at a double quote would open.
    const QString older = MakeMailboxFolder(base);
    {
        InProcessEngine engine;
        CEngineSettingsRecord settings;
        settings.Mode = 5;
        settings.ClientCommandLine.Set("/pr-\"" + older + "\"");
        settings.RemoteMailboxPath.Set(dir.path() + "/Made");
        ASSERT_EQ(engine.Settings(settings), 1);
    }
    // The process id keeps the server name unique to this run.
    const QString noServer = "//pavrel-no-server-" + QString::number(QCoreApplication::applicationPid());
    const struct {
        int mode;
        QString remotePath, cachingPath;
        QString reason;
        QString mustNotExist;
    } cases[] = {
        {4, base + "\" x", "", "double quote", base + "\" x"},
        {3, dir.path() + "/New", older.chopped(1) + "\" x", "double quote", dir.path() + "/New"},
        {4, noServer + "/share/Box", "", "not mounted", noServer.mid(1)},
        // Mailbox names the program refuses too: none at all (the mailbox would be made beside the
        // destination), a name that is a folder's, one that holds a separator.
        {4, dir.path() + "/", "", "ends without a mailbox name", dir.path() + "1"},
        {4, dir.path() + "/..", "", "names a folder", dir.path() + "/..1"},
        {4, dir.path() + "/.", "", "names a folder", dir.path() + "/.1"},
        {4, dir.path() + "/Box\\Inner", "", "holds a path separator", dir.path() + "/Box\\Inner"},
    };
    // Each refused path must appear in the error text with its reason, the caching path taking
    // precedence when set. Nothing may be created at mustNotExist, which for the server row is the
    // same text with one leading slash, the local path it would become.
    for (const auto& c : cases) {
        InProcessEngine engine;
        CEngineSettingsRecord settings;
        settings.Mode = c.mode;
        settings.RemoteMailboxPath.Set(c.remotePath);
        settings.CachingMailboxPath.Set(c.cachingPath);
        const qint32 reply = engine.Settings(settings);
        EXPECT_EQ(reply, 0) << c.remotePath;
        // A folder record after the refusal; the end of the test checks that it never reached
        // older.
        engine.Folder("Intruder\\");
        EXPECT_TRUE(engine.dialog.GetErrorText().contains(c.reason)) << engine.dialog.GetErrorText();
        EXPECT_TRUE(
            engine.dialog.GetErrorText().contains(c.cachingPath.isEmpty() ? c.remotePath : c.cachingPath))
            << engine.dialog.GetErrorText();
        EXPECT_FALSE(QFileInfo::exists(c.mustNotExist)) << c.mustNotExist;
        // Cleans up anything a wrongly accepted row made, so later rows start alike.
        QDir(c.mustNotExist).removeRecursively();
        // The refusal ends the engine as a failed login does.
        if (reply == 0) {
            EXPECT_EQ(engine.dialog.DoModal("engine <GUID>{00000000-0000-0000-0000-000000000002}"), 0);
        }
    }
    CGWStoreView view;
    ASSERT_TRUE(view.Open(older));
    EXPECT_FALSE(view.FolderTree().ChildNames().contains("Intruder"));
}

TEST_F(EngineLogin, TheRecordTypeIsTheWholeDwDataValue) {
    // The record type is compared with all 64 bits of dwData, so any set upper bit makes these
    // records match no type. OnCopyData still answers 1, but no new login, logout, finish or mail
    // follows.
    InProcessEngine engine;
    ASSERT_EQ(engine.LoginRemote(base), 1);
    engine.Folder("($Inbox)\\");

    CEngineSettingsRecord settings;
    settings.Mode = 4;
    settings.RemoteMailboxPath.Set(base);
    auto mail = NewItemRecord<CEngineMailRecord>();
    mail->Subject.Set("sent with upper bits");
    // A zeroed header with only the format set, used as the body of the logout and finish rows.
    CEngineRecord header{};
    header.Format = int16_t(ENGINE_RECORD_FORMAT);
    const struct {
        quint64 dwData;
        QByteArray data;
    } cases[] = {
        {(quint64(1) << 32) | ENGINE_RECORD_SETTINGS, RecordBytes(settings)},
        {(quint64(1) << 32) | ENGINE_RECORD_MAIL, RecordBytes(*mail)},
        {(quint64(0xFFFFFFFF) << 32) | ENGINE_RECORD_LOGOUT, RecordBytes(header)},
        {(quint64(1) << 63) | ENGINE_RECORD_FINISH, RecordBytes(header)},
    };
    for (const auto& c : cases) {
        OsMessage message;
        message.message = WM_COPYDATA;
        message.dwData = c.dwData;
        message.data = c.data;
        EXPECT_EQ(engine.dialog.OnCopyData(message), 1) << std::hex << c.dwData;
    }

    // Nothing happened: the same mailbox, still logged in, and only the mail sent as a mail.
    EXPECT_EQ(engine.Mailbox(), base + "/");
    // No base + "1" folder means the settings record did not log in again.
    EXPECT_FALSE(QFileInfo::exists(base + "1"));
    mail->Subject.Set("sent as a mail");
    // This mail is stored only if the logout record with upper bits did not end the session.
    engine.Item(ENGINE_RECORD_MAIL, *mail);
    engine.dialog.Logout();
    CGWStoreView view;
    ASSERT_TRUE(view.Open(engine.Mailbox()));
    const auto mails = view.Messages("Inbox");
    // Exactly one mail: the one sent with upper bits was not written.
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].subject, "sent as a mail");
}
