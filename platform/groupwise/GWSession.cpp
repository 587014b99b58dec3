/*
 * Logs a session into a mailbox store named by client command-line switches. Login first reports
 * the call to a process-wide observer, then checks argument kinds and parses the command line into
 * name/value switches. It refuses the prompting and post-office switches, and opens the store
 * named by the first /pr or /pc switch. The store is kept only after the password check passes.
 * Logout closes that shared store, which every object made through it also holds.
 */
#include "GWSession.h"

#include "GWAccount.h"
#include "GWStore.h"

#include <QMutex>

namespace {
// The observer is shared by all sessions and threads, so setting it and calling it both happen
// under this mutex.
QMutex g_observerMutex;
CGWSession::LoginObserver g_observer;

bool IsSwitchEnd(QChar c) {
    return c == '-' || c == '"' || c == '/' || c.isSpace();
}

const GWClientSwitch* FindSwitch(const std::vector<GWClientSwitch>& switches, const char* name) {
    for (const GWClientSwitch& s : switches)
        if (s.name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}
} // namespace

GWRESULT CGWSession::Create(std::shared_ptr<CGWSession>* session) {
    if (!session)
        return GWFail(GW_E_POINTER, QStringLiteral("No place for the session."));
    session->reset(new CGWSession);
    return GW_S_OK;
}

CGWSession::LoginObserver CGWSession::SetLoginObserver(LoginObserver observer) {
    QMutexLocker lock(&g_observerMutex);
    LoginObserver previous = std::move(g_observer);
    g_observer = std::move(observer);
    return previous;
}

// For example, `/pr-"my box" word /ipa` gives {"pr", "my box"} and {"ipa", ""}: the leading "/"
// and one "-" are skipped, quotes are taken off, and "word" is dropped. A name also stops at "/",
// so "/a/b" gives {"a", "/b"}.
std::vector<GWClientSwitch> CGWSession::ParseCommandLine(const QString& commandLine) {
    std::vector<GWClientSwitch> switches;
    const qsizetype n = commandLine.size();
    qsizetype i = 0;
    while (i < n) {
        if (commandLine.at(i).isSpace()) {
            ++i;
            continue;
        }
        if (commandLine.at(i) != '/') {
            // A word that is not a switch: passed over.
            while (i < n && !commandLine.at(i).isSpace())
                ++i;
            continue;
        }
        ++i;
        GWClientSwitch s;
        while (i < n && !IsSwitchEnd(commandLine.at(i)))
            s.name += commandLine.at(i++);
        if (i < n && commandLine.at(i) == '-')
            ++i;
        // A value in quotes may contain spaces. A quote that is never closed takes the rest of the
        // line.
        if (i < n && commandLine.at(i) == '"') {
            const qsizetype close = commandLine.indexOf('"', i + 1);
            const qsizetype end = close < 0 ? n : close;
            s.value = commandLine.mid(i + 1, end - i - 1);
            i = close < 0 ? n : close + 1;
        } else {
            while (i < n && !commandLine.at(i).isSpace())
                s.value += commandLine.at(i++);
        }
        switches.push_back(s);
    }
    return switches;
}

GWRESULT CGWSession::Login(const CGWVariant& userId, const CGWVariant& commandLine,
                           const CGWVariant& password, const CGWVariant& whenToPrompt,
                           const CGWVariant& reserved, std::shared_ptr<CGWAccount>* account) {
    {
        // The observer sees every call, including ones refused below. It runs while the mutex is
        // held, so it must not call SetLoginObserver.
        QMutexLocker lock(&g_observerMutex);
        if (g_observer)
            g_observer(GWLoginCall{userId, commandLine, password, whenToPrompt, reserved});
    }
    if (!account)
        return GWFail(GW_E_POINTER, QStringLiteral("No place for the account."));
    // The out-result is emptied before any check, so any failed login leaves it empty.
    account->reset();
    for (const auto& [value, name] : {std::pair<const CGWVariant&, const char*>{userId, "user ID"},
                                      {commandLine, "command line"},
                                      {password, "password"}}) {
        if (!value.IsEmpty() && value.GetKind() != CGWVariant::VT_BSTR)
            return GWFail(GW_E_INVALIDARG,
                          QStringLiteral("The %1 must be a string or empty.").arg(QLatin1String(name)));
    }
    GWRESULT status = GWCheckKind(whenToPrompt, CGWVariant::VT_I2, "when-to-prompt");
    if (GWFailed(status))
        return status;
    if (!reserved.IsEmpty())
        return GWFail(GW_E_INVALIDARG, QStringLiteral("The reserved argument must be empty."));
    // Checked after the arguments, so a bad argument reports itself even on a logged-in session.
    if (IsLoggedIn())
        return GWFail(GW_E_FAIL, QStringLiteral("The session is logged in already."));

    const std::vector<GWClientSwitch> switches = ParseCommandLine(commandLine.ToString());
    if (FindSwitch(switches, "@u"))
        return GWFail(
            GW_E_NO_MAILBOX,
            QStringLiteral("The switch /@u asks a person for the user ID, and nobody is there to answer."));
    const GWClientSwitch* mailbox = nullptr;
    // The first /pr or /pc switch in command-line order wins. Later ones are ignored.
    for (const GWClientSwitch& s : switches) {
        if (s.name.compare(QLatin1String("pr"), Qt::CaseInsensitive) == 0 ||
            s.name.compare(QLatin1String("pc"), Qt::CaseInsensitive) == 0) {
            mailbox = &s;
            break;
        }
    }
    if (!mailbox) {
        if (FindSwitch(switches, "ipa") || FindSwitch(switches, "ipp"))
            return GWFail(GW_E_NO_MAILBOX,
                          QStringLiteral("Logging in through a post office needs a post office "
                                         "server, and there is none here."));
        return GWFail(GW_E_NO_MAILBOX,
                      QStringLiteral("The command line names no remote or caching mailbox."));
    }
    if (mailbox->value.isEmpty())
        return GWFail(GW_E_NO_MAILBOX, QStringLiteral("The switch /%1 names no folder.").arg(mailbox->name));

    std::shared_ptr<CGWStore> store;
    status = CGWStore::Open(mailbox->value, &store);
    if (GWFailed(status))
        return status;
    // CheckPassword also accepts any password when the mailbox has none stored.
    if (!store->CheckPassword(password.ToString()))
        return GWFail(GW_E_ACCESSDENIED, QStringLiteral("The password is not the password of this mailbox."));
    // The session keeps the store only after the password passes. On a refusal the local pointer
    // is dropped, and the store's destructor closes it.
    m_store = store;
    *account = std::make_shared<CGWAccount>(store, store->OwnerAccountId());
    return GW_S_OK;
}

// GW_S_FALSE means there was nothing to log out of. After Close, every object sharing this store
// fails CheckOpen, because its connection is gone.
GWRESULT CGWSession::Logout() {
    if (!m_store)
        return GW_S_FALSE;
    m_store->Close();
    m_store.reset();
    return GW_S_OK;
}

bool CGWSession::IsLoggedIn() const {
    return m_store && m_store->IsOpen();
}
