#pragma once
// GroupWise login by mode, the network share of the login, and the question logout asks about a
// client still running on the remote mailbox.
#include <QString>

enum : int {
    LOGIN_MODE_ASK_USER = 1,     // the client asks for the user
    LOGIN_MODE_POST_OFFICE = 2,  // through a post office server (address and port)
    LOGIN_MODE_CACHING = 3,      // a caching mailbox
    LOGIN_MODE_REMOTE = 4,       // the remote mailbox the engine made (what the main program sends)
    LOGIN_MODE_COMMAND_LINE = 5, // an explicit client command line
};

// Client switches; a value follows in double quotes.
inline const QString CLIENT_SWITCH_ASK_USER = QStringLiteral("/@u-?");
inline const QString CLIENT_SWITCH_SERVER_ADDRESS = QStringLiteral("/ipa-");
inline const QString CLIENT_SWITCH_SERVER_PORT = QStringLiteral("/ipp");
inline const QString CLIENT_SWITCH_CACHING = QStringLiteral("/pc-");
inline const QString CLIENT_SWITCH_REMOTE = QStringLiteral("/pr-");

inline const QString ENGINE_PROGRAM_NAME = QStringLiteral("Pavrel Engine");
// The window of a client that runs on a remote mailbox, and what logout asks before closing it.
inline const QString GROUPWISE_REMOTE_WINDOW_TITLE = QStringLiteral("Novell GroupWise Remote - Mailbox");
inline const QString GROUPWISE_RUNNING_QUESTION =
    QStringLiteral("The Novell GroupWise is running. Click Yes to close this process.");
constexpr int CLIENT_WINDOW_CLOSED_PAUSE_MS = 2000;

// Connects the share of the login (UNC form; two separators are put in front when missing), with
// one retry after cancelling a connection that holds other credentials. TRUE when connected, and
// also when the first try failed without a user name.
bool ConnectShare(const QString& sharePath, const QString& userName, const QString& password);
