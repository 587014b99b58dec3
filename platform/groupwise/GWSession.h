#pragma once
// The session: the one object made from nothing, and the login into a mailbox by the client's
// command-line switches. Which switches open what is written in README.md of this folder:
//   /pr-"folder"  the remote mailbox in that folder (made by the engine: tree and template files
//                 are checked), /pc-"folder" a caching mailbox folder of the same form;
//   /@u-?         would ask a person for the user: fails, nobody is there;
//   /ipa-, /ipp   need a post office server: fail, there is none.
#include "GWStatus.h"
#include "GWVariant.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class CGWAccount;
class CGWStore;

// One login call as the session received it.
struct GWLoginCall {
    CGWVariant userId;
    CGWVariant commandLine;
    CGWVariant password;
    CGWVariant whenToPrompt;
    CGWVariant reserved;
};

// One client switch of a command line: "/pr-\"D\"" is {"pr", "D"}.
struct GWClientSwitch {
    QString name;
    QString value;
};

class CGWSession {
public:
    // Makes a new session, not logged in.
    static GWRESULT Create(std::shared_ptr<CGWSession>* session);

    // Logs into the mailbox that the command line's switches name and hands out its owner's account.
    // User ID and password are strings or empty; when-to-prompt is a 16-bit integer; reserved is
    // empty. A password is checked when the mailbox has one (a new mailbox has none).
    GWRESULT Login(const CGWVariant& userId, const CGWVariant& commandLine, const CGWVariant& password,
                   const CGWVariant& whenToPrompt, const CGWVariant& reserved,
                   std::shared_ptr<CGWAccount>* account);
    // Closes the mailbox; every object of this session answers GW_E_DISCONNECTED afterwards.
    GWRESULT Logout();
    bool IsLoggedIn() const;

    // Tests watch the login calls the way the client receives them; returns the previous watcher.
    using LoginObserver = std::function<void(const GWLoginCall&)>;
    static LoginObserver SetLoginObserver(LoginObserver observer);

    static std::vector<GWClientSwitch> ParseCommandLine(const QString& commandLine);

private:
    CGWSession() = default;
    std::shared_ptr<CGWStore> m_store;
};
