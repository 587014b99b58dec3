// Login into a mailbox by the client's switches, the mailbox check, password and proxy access.
#include "GWAccount.h"
#include "GWFolder.h"
#include "GWFolderCollection.h"
#include "GWMailboxAdmin.h"
#include "GWSession.h"
#include "GWStore.h"
#include "GWStoreView.h"
#include "MailboxFixture.h"
#include "TestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Each test gets a fresh temporary directory with a mailbox folder built in it by
// MakeMailboxFolder; box ends in a separator, so files inside it are reached by plain
// concatenation.
class GroupWiseLogin : public ::testing::Test {
protected:
    // dir must stay declared before box: members are initialised in declaration order, and box is
    // built from dir.path().
    QTemporaryDir dir;
    QString box = MakeMailboxFolder(dir.path() + "/Box");

    // Each call creates its own session, so calling it several times in one test never runs into
    // the one-login-per-session rule. The defaults (no password, whenToPrompt as an I2 of 1) are
    // the accepted kinds that the tests vary one at a time.
    GWRESULT Login(const QString& commandLine, const CGWVariant& password = CGWVariant(),
                   const CGWVariant& whenToPrompt = CGWVariant::FromI2(1)) {
        std::shared_ptr<CGWSession> session;
        EXPECT_EQ(CGWSession::Create(&session), GW_S_OK);
        std::shared_ptr<CGWAccount> account;
        // An empty command line goes in as an empty variant, not an empty string, so the "" case
        // below checks a missing argument.
        const CGWVariant line = commandLine.isEmpty() ? CGWVariant() : CGWVariant::FromString(commandLine);
        const GWRESULT status =
            session->Login(CGWVariant(), line, password, whenToPrompt, CGWVariant(), &account);
        // Success and a returned account must go together: a succeeding status without an account,
        // or a failure that still hands one back, fails here.
        EXPECT_EQ(GWSucceeded(status), account != nullptr) << commandLine;
        return status;
    }
};

// box.chopped(1) drops the trailing separator, so the mailbox path is accepted with or without it;
// the "/@u-?" cases fail even when a valid mailbox is named too.
TEST_F(GroupWiseLogin, OpensOnlyMailboxFoldersNamedByTheRemoteOrCachingSwitch) {
    const struct {
        QString commandLine;
        bool succeeds;
    } cases[] = {
        {"/pr-\"" + box + "\"", true},
        {"/pr-\"" + box.chopped(1) + "\"", true},
        {"/PC-\"" + box + "\"", true}, // a caching mailbox of the same form
        {"/pr-" + box, true},          // an unquoted value ends at a blank
        {"/ipa-\"10.0.0.1\"/pc-\"" + box + "\"", true},
        {"/@u-?", false}, // would ask a person at the keyboard
        {"/@u-?/pr-\"" + box + "\"", false},
        {"/ipa-\"10.0.0.1\"/ipp\"1677\"", false}, // needs a post office server
        {"/ipp\"1677\"", false},
        {"", false},
        {"/pr-\"\"", false},
        {"/pr-\"" + dir.path() + "/Missing/\"", false},
        {"/pr-\"" + dir.path() + "\"", false}, // a folder, but no mailbox
    };
    for (const auto& c : cases)
        EXPECT_EQ(GWSucceeded(Login(c.commandLine)), c.succeeds) << c.commandLine;
}

// After each kind of damage, MakeMailboxFolder(box) rebuilds the mailbox so the next step starts
// from one that logs in; the last login confirms the rebuilt mailbox is accepted again.
TEST_F(GroupWiseLogin, RefusesAMailboxWhoseTreeOrTemplateFilesAreNotTheEnginesOwn) {
    const QString commandLine = "/pr-\"" + box + "\"";
    ASSERT_EQ(Login(commandLine), GW_S_OK);

    // One byte of one file changed, a file cut short, a file gone, a directory gone: each refused.
    QFile wprof(box + "rofdata/wprof.db");
    ASSERT_TRUE(wprof.open(QIODevice::ReadWrite));
    wprof.seek(100);
    wprof.write("x");
    wprof.close();
    EXPECT_EQ(Login(commandLine), GW_E_NO_MAILBOX);
    // The error text names the damaged file by its path inside the mailbox.
    EXPECT_TRUE(GWLastErrorText().contains("rofdata/wprof.db")) << GWLastErrorText();
    MakeMailboxFolder(box);
    ASSERT_EQ(Login(commandLine), GW_S_OK);

    ASSERT_TRUE(QFile::resize(box + "wpcsout/ofs/4/4c376771.fe1", 411));
    EXPECT_EQ(Login(commandLine), GW_E_NO_MAILBOX);
    MakeMailboxFolder(box);

    ASSERT_TRUE(QFile::remove(box + "rofdata/gwdms/dmsh.db"));
    EXPECT_EQ(Login(commandLine), GW_E_NO_MAILBOX);
    MakeMailboxFolder(box);

    ASSERT_TRUE(QDir(box + "wpcsin/5").removeRecursively());
    EXPECT_EQ(Login(commandLine), GW_E_NO_MAILBOX);
    MakeMailboxFolder(box);
    EXPECT_EQ(Login(commandLine), GW_S_OK);
}

TEST_F(GroupWiseLogin, ChecksTheKindOfEveryArgument) {
    const QString commandLine = "/pr-\"" + box + "\"";
    // The prompt argument must be an I2: an I4 of the same value, or no value at all, is refused,
    // as is an I4 where the password belongs.
    EXPECT_EQ(Login(commandLine, CGWVariant(), CGWVariant::FromI4(1)), GW_E_INVALIDARG);
    EXPECT_EQ(Login(commandLine, CGWVariant(), CGWVariant()), GW_E_INVALIDARG);
    EXPECT_EQ(Login(commandLine, CGWVariant::FromI4(7)), GW_E_INVALIDARG);

    std::shared_ptr<CGWSession> session;
    ASSERT_EQ(CGWSession::Create(&session), GW_S_OK);
    std::shared_ptr<CGWAccount> account;
    // The fifth argument must be empty here, and the first must not be an I8; each wrong kind
    // alone is enough for GW_E_INVALIDARG.
    EXPECT_EQ(session->Login(CGWVariant(), RemoteSwitch(box), CGWVariant(), CGWVariant::FromI2(1),
                             CGWVariant::FromString("x"), &account),
              GW_E_INVALIDARG);
    EXPECT_EQ(session->Login(CGWVariant::FromI8(1), RemoteSwitch(box), CGWVariant(), CGWVariant::FromI2(1),
                             CGWVariant(), &account),
              GW_E_INVALIDARG);
}

// A mailbox without a password accepts any password. Once one is set, it must match exactly, since
// a copy differing only in letter case is refused.
TEST_F(GroupWiseLogin, ChecksThePasswordOnlyWhenTheMailboxHasOneAndNeverKeepsItInClear) {
    const QString commandLine = "/pr-\"" + box + "\"";
    EXPECT_EQ(Login(commandLine, CGWVariant::FromString("anything")), GW_S_OK)
        << "a new mailbox has no password";

    ASSERT_EQ(CGWMailboxAdmin::SetPassword(box, "Secret-Word-42"), GW_S_OK);
    EXPECT_EQ(Login(commandLine), GW_E_ACCESSDENIED);
    EXPECT_EQ(Login(commandLine, CGWVariant::FromString("secret-word-42")), GW_E_ACCESSDENIED);
    EXPECT_EQ(Login(commandLine, CGWVariant::FromString("Secret-Word-42")), GW_S_OK);

    // Only the files directly in the mailbox folder are scanned, each for the password as plain
    // text and as hex of its UTF-8 bytes.
    for (const QString& file : QDir(box).entryList(QDir::Files)) {
        QFile in(box + file);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        const QByteArray bytes = in.readAll();
        EXPECT_FALSE(bytes.contains("Secret-Word-42")) << file;
        EXPECT_FALSE(bytes.contains(QString("Secret-Word-42").toUtf8().toHex())) << file;
    }
}

// The grant is made as "Assistant", yet "assistant" logs in, so the name is matched without regard
// to case while the account keeps the granted spelling. Refused or invalid proxy logins leave
// proxy null.
TEST_F(GroupWiseLogin, ProxyLoginOnlyIntoAnAccountTheMailboxGrants) {
    ASSERT_EQ(CGWMailboxAdmin::GrantProxyAccess(box, "Assistant"), GW_S_OK);
    std::shared_ptr<CGWSession> session;
    const std::shared_ptr<CGWAccount> owner = LoginToMailbox(box, &session);
    ASSERT_TRUE(owner);
    EXPECT_EQ(owner->GetUserId(), "Box");

    std::shared_ptr<CGWAccount> proxy;
    EXPECT_EQ(owner->ProxyLogin(CGWVariant::FromString("Stranger"), &proxy), GW_E_ACCESSDENIED);
    EXPECT_EQ(owner->ProxyLogin(CGWVariant::FromString(""), &proxy), GW_E_ACCESSDENIED);
    EXPECT_EQ(owner->ProxyLogin(CGWVariant(), &proxy), GW_E_INVALIDARG);
    EXPECT_FALSE(proxy);
    ASSERT_EQ(owner->ProxyLogin(CGWVariant::FromString("assistant"), &proxy), GW_S_OK);
    ASSERT_TRUE(proxy);
    EXPECT_EQ(proxy->GetUserId(), "Assistant");
    std::shared_ptr<CGWAccount> again;
    EXPECT_EQ(proxy->ProxyLogin(CGWVariant::FromString("Assistant"), &again), GW_E_ACCESSDENIED)
        << "only the owner logs in by proxy";

    // What the proxy account writes lands in its own tree.
    std::shared_ptr<CGWFolder> root;
    ASSERT_EQ(proxy->GetRootFolder(&root), GW_S_OK);
    std::shared_ptr<CGWFolderCollection> subfolders;
    ASSERT_EQ(root->GetSubfolders(&subfolders), GW_S_OK);
    std::shared_ptr<CGWFolder> created;
    ASSERT_EQ(subfolders->Add(CGWVariant::FromString("Delegated"), CGWVariant(), &created), GW_S_OK);

    // A separate view reads the store file, with the owner's account listed first; FolderTree()
    // with no name gives the owner's tree.
    CGWStoreView view;
    ASSERT_TRUE(view.Open(box)) << view.ErrorText();
    EXPECT_EQ(view.Accounts(), QStringList({"Box", "Assistant"}));
    auto names = [](const GWViewFolder& folder) {
        QStringList list;
        for (const GWViewFolder& child : folder.children)
            list << child.name;
        return list;
    };
    EXPECT_TRUE(names(view.FolderTree("Assistant")).contains("Delegated"));
    EXPECT_FALSE(names(view.FolderTree()).contains("Delegated"));
}

// The root folder stays held through its shared_ptr after logout, yet it answers
// GW_E_DISCONNECTED, as does the account. A second Logout returns GW_S_FALSE, not an error.
TEST_F(GroupWiseLogin, ObjectsOfALoggedOutSessionAnswerDisconnected) {
    std::shared_ptr<CGWSession> session;
    const std::shared_ptr<CGWAccount> account = LoginToMailbox(box, &session);
    ASSERT_TRUE(account);
    std::shared_ptr<CGWFolder> root;
    ASSERT_EQ(account->GetRootFolder(&root), GW_S_OK);
    std::shared_ptr<CGWAccount> second;
    EXPECT_EQ(session->Login(CGWVariant(), RemoteSwitch(box), CGWVariant(), CGWVariant::FromI2(1),
                             CGWVariant(), &second),
              GW_E_FAIL)
        << "one login per session";

    EXPECT_EQ(session->Logout(), GW_S_OK);
    EXPECT_EQ(session->Logout(), GW_S_FALSE);
    EXPECT_FALSE(session->IsLoggedIn());
    std::shared_ptr<CGWFolderCollection> subfolders;
    EXPECT_EQ(root->GetSubfolders(&subfolders), GW_E_DISCONNECTED);
    EXPECT_EQ(account->GetRootFolder(&root), GW_E_DISCONNECTED);
    // Closing the store folds its log into the store file.
    EXPECT_FALSE(QFile::exists(CGWStore::StorePathOf(box) + "-wal"));
}

// Blanks between switches and the stray word "word" are dropped, giving four switches. A quoted
// value may hold blanks, and "/ipp\"1677\"" shows a quote can follow the name with no dash. An
// unquoted value ends at a blank, and the slash inside "D:/x" does not start a new switch.
TEST(GroupWiseCommandLine, SplitsSwitchesAndTheirValues) {
    const auto switches = CGWSession::ParseCommandLine("/ipa-\"host name\"/ipp\"1677\" /@u-? word /pr-D:/x");
    ASSERT_EQ(switches.size(), 4u);
    EXPECT_EQ(switches[0].name, "ipa");
    EXPECT_EQ(switches[0].value, "host name");
    EXPECT_EQ(switches[1].name, "ipp");
    EXPECT_EQ(switches[1].value, "1677");
    EXPECT_EQ(switches[2].name, "@u");
    EXPECT_EQ(switches[2].value, "?");
    EXPECT_EQ(switches[3].name, "pr");
    EXPECT_EQ(switches[3].value, "D:/x");
    // A quote that is never closed takes the rest of the line as the value.
    EXPECT_EQ(CGWSession::ParseCommandLine("/pc-\"unclosed").at(0).value, "unclosed");
}
