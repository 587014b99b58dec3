// Login into GroupWise by the settings record's mode, the share it may need, and logout.
#include "Login.h"

#include "EngineDlg.h"
#include "GWAccount.h"
#include "GWSession.h"
#include "GWStoreControl.h"
#include "GuardedCall.h"
#include "OsNetworkShare.h"

namespace {
// A text argument: empty texts pass as empty variants.
CGWVariant TextArgument(const QString& text) {
    return text.isEmpty() ? CGWVariant() : CGWVariant::FromString(text);
}

// Wraps a switch value in double quotes, so C:/box becomes "C:/box".
QString Quoted(const QString& text) {
    return QLatin1Char('"') + text + QLatin1Char('"');
}
} // namespace

bool ConnectShare(const QString& sharePath, const QString& userName, const QString& password) {
    QString remoteName = sharePath;
    // A path such as "server/share" becomes "//server/share"; one that already starts with "//" is
    // kept as given.
    if (!remoteName.startsWith(QStringLiteral("//")))
        remoteName.prepend(QStringLiteral("//"));
    int error = OsAddConnection(remoteName, password, userName, g_ownerHwnd, CONNECT_INTERACTIVE);
    if (error == NO_ERROR || userName.isEmpty())
        return true;
    if (error != ERROR_SESSION_CREDENTIAL_CONFLICT)
        return false;
    // A connection held under other credentials is cancelled by force, and the connection is tried
    // once more.
    OsCancelConnection(remoteName, 0, true);
    error = OsAddConnection(remoteName, password, userName, g_ownerHwnd, CONNECT_INTERACTIVE);
    return error == NO_ERROR;
}

// Creates the session, builds the login arguments from the settings mode, connects the network
// share when all three network settings are given, and logs in. With UseProxy set, the proxy
// account then takes the main account's place.
bool CEngineDlg::Login() {
    GWRESULT status = GuardedCall([&] { return CGWSession::Create(&m_pSession); });
    if (GWFailed(status) || !m_pSession)
        return false;

    // Arguments a mode does not set stay empty variants: remote mode, for example, passes no user
    // id, and an unknown mode passes only the prompt value.
    CGWVariant userId, commandLine, password, whenToPrompt, reserved;
    const int mode = m_settings.Mode;
    const QString cachingPath = m_settings.CachingMailboxPath.Get();
    switch (mode) {
    case LOGIN_MODE_ASK_USER:
        commandLine = CGWVariant::FromString(CLIENT_SWITCH_ASK_USER);
        break;
    case LOGIN_MODE_POST_OFFICE: {
        QString text;
        if (!m_settings.ServerAddress.IsEmpty())
            text += CLIENT_SWITCH_SERVER_ADDRESS + Quoted(m_settings.ServerAddress.Get());
        if (!m_settings.ServerPort.IsEmpty())
            text += CLIENT_SWITCH_SERVER_PORT + Quoted(m_settings.ServerPort.Get());
        // The caching switch replaces the address and port text rather than adding to it: address
        // "a" with caching path "c" gives only /pc-"c".
        if (!cachingPath.isEmpty())
            text = CLIENT_SWITCH_CACHING + Quoted(cachingPath);
        commandLine = TextArgument(text);
        userId = TextArgument(m_settings.UserId.Get());
        password = TextArgument(m_settings.Password.Get());
        break;
    }
    case LOGIN_MODE_CACHING:
        if (!cachingPath.isEmpty())
            commandLine = CGWVariant::FromString(CLIENT_SWITCH_CACHING + Quoted(cachingPath));
        userId = TextArgument(m_settings.UserId.Get());
        password = TextArgument(m_settings.Password.Get());
        break;
    case LOGIN_MODE_REMOTE:
        if (!m_strRemoteMailboxPath.isEmpty())
            commandLine = CGWVariant::FromString(CLIENT_SWITCH_REMOTE + Quoted(m_strRemoteMailboxPath));
        password = TextArgument(m_settings.Password.Get());
        break;
    case LOGIN_MODE_COMMAND_LINE:
        commandLine = TextArgument(m_settings.ClientCommandLine.Get());
        userId = TextArgument(m_settings.UserId.Get());
        password = TextArgument(m_settings.Password.Get());
        break;
    default:
        break;
    }

    if (!m_settings.NetworkUser.IsEmpty() && !m_settings.NetworkPassword.IsEmpty() &&
        !m_settings.NetworkSharePath.IsEmpty()) {
        // The share to connect is chosen in this order: the remote mailbox path, then the caching
        // path, then the settings' share path.
        const QString sharePath = !m_strRemoteMailboxPath.isEmpty() ? m_strRemoteMailboxPath
                                  : !cachingPath.isEmpty()          ? cachingPath
                                                                    : m_settings.NetworkSharePath.Get();
        // A share that cannot be connected does not stop the login: the mailbox may be reachable all
        // the same.
        GuardedStep(
            [&] { ConnectShare(sharePath, m_settings.NetworkUser.Get(), m_settings.NetworkPassword.Get()); });
    }

    // Only ask-user mode passes 0; every other mode passes 1.
    whenToPrompt = CGWVariant::FromI2(mode == LOGIN_MODE_ASK_USER ? 0 : 1);
    std::shared_ptr<CGWAccount> account;
    status = GuardedCall(
        [&] { return m_pSession->Login(userId, commandLine, password, whenToPrompt, reserved, &account); });
    if (GWFailed(status) || !account)
        return false;
    m_pAccount = account;
    // Without a proxy, the account from the login is the engine's account.
    if (m_settings.UseProxy == 0)
        return true;

    std::shared_ptr<CGWAccount> proxy;
    try {
        status = m_pAccount->ProxyLogin(CGWVariant::FromString(m_settings.ProxyUserId.Get()), &proxy);
    } catch (...) {
        return false;
    }
    // The main account is dropped before the proxy status is checked, so a failed proxy login
    // leaves no account, and FlushAccount then does nothing.
    m_pAccount.reset();
    if (GWFailed(status))
        return false;
    m_pAccount = proxy;
    return m_pAccount != nullptr;
}

void CEngineDlg::FlushAccount() {
    GuardedStep([&] {
        if (!m_pAccount)
            return;
        std::shared_ptr<CGWStoreControl> control;
        // Only an exact GW_S_OK with a control flushes; any other status, GW_S_FALSE included,
        // skips the flush quietly.
        if (m_pAccount->GetStoreControl(&control) != GW_S_OK || !control)
            return;
        control->Flush();
    });
}
