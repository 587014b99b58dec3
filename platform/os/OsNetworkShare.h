#pragma once
// Connections of this user's session to network shares, named in the UNC form "//server/share/...".
// Here a share is a folder that is already mounted: "//server/share/x" stands for the folder
// "/server/share/x", and a share whose folder is not there cannot be connected. The connections
// themselves (share and user name, never a password) are kept in the private runtime folder, so,
// as the connections of a logon session, they outlast the process that made them and the next
// process of the user meets them; a connection to the same server under another user name is then a
// credential conflict until it is cancelled.
#include <QString>

enum : int {
    NO_ERROR = 0,
    ERROR_BAD_NET_NAME = 67,
    ERROR_SESSION_CREDENTIAL_CONFLICT = 1219,
    ERROR_NOT_CONNECTED = 2250,
};
enum : unsigned { CONNECT_INTERACTIVE = 0x08 };

// Connects to `remoteName` as `userName` (empty: the session's own credentials). Nothing here asks
// a person for credentials, so CONNECT_INTERACTIVE and the owner window change nothing. Returns
// NO_ERROR or an error code.
int OsAddConnection(const QString& remoteName, const QString& password, const QString& userName,
                    quint64 ownerWindow, unsigned flags);
// Cancels the connection to exactly `remoteName`; ERROR_NOT_CONNECTED when there is none.
int OsCancelConnection(const QString& remoteName, unsigned flags, bool force);
// The user name of the connection to exactly `remoteName`.
int OsGetConnectionUser(const QString& remoteName, QString* userName);
