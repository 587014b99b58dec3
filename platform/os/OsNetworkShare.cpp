/*
 * Keeps this user's share connections as a JSON array of share and user names in a file in the
 * runtime folder, so they outlive the process. Each call first normalizes the UNC name. Adding and
 * cancelling take a lock file beside the table, read the table, change it and write it back whole,
 * while a lookup reads it without the lock. A share can only be added when its folder, the name
 * with one leading slash dropped, exists.
 */
#include "OsNetworkShare.h"

#include "OsPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QSaveFile>

#include <algorithm>
#include <vector>

namespace {
// File name of the table inside the runtime folder; the lock file adds ".lock" to it.
const QString kTableName = QStringLiteral("network-connections");

struct Connection {
    QString remoteName;
    QString userName;
};

// "//server/share/x/" and "///server//share/x" are the same share: two leading separators, no
// doubled or trailing ones. Empty when the name is not in the UNC form.
QString NormalizedRemoteName(const QString& remoteName) {
    if (!remoteName.startsWith(QStringLiteral("//")))
        return QString();
    // Example: "//server//share/x/" gives "server//share/x/", cleaned as "/server/share/x",
    // returned as "//server/share/x". For "///", cleaning "//" leaves "/", so the name is refused.
    const QString rest = QDir::cleanPath(QStringLiteral("/") + remoteName.mid(2));
    if (rest == QStringLiteral("/"))
        return QString();
    return QStringLiteral("/") + rest;
}

QString ServerOf(const QString& normalized) {
    // "//server/share/x" gives "server/share/x", whose first section is "server".
    return normalized.mid(2).section('/', 0, 0);
}

QString TablePath() {
    const QString folder = GetRuntimeFolder();
    return folder.isEmpty() ? QString() : folder + kTableName;
}

// A missing or unreadable file, or content that is not a JSON array, gives an empty table; an
// entry that is not an object gives empty names.
std::vector<Connection> ReadTable(const QString& path) {
    std::vector<Connection> table;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return table;
    const QJsonArray entries = QJsonDocument::fromJson(file.readAll()).array();
    for (const QJsonValue& value : entries) {
        const QJsonObject entry = value.toObject();
        table.push_back({entry.value(QStringLiteral("remote")).toString(),
                         entry.value(QStringLiteral("user")).toString()});
    }
    return table;
}

bool WriteTable(const QString& path, const std::vector<Connection>& table) {
    QJsonArray entries;
    for (const Connection& connection : table)
        entries.append(QJsonObject{{QStringLiteral("remote"), connection.remoteName},
                                   {QStringLiteral("user"), connection.userName}});
    // QSaveFile writes a temporary file and renames it on commit, so a reader without the lock
    // sees either the old table or the new one whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QJsonDocument(entries).toJson(QJsonDocument::Compact));
    return file.commit();
}
} // namespace

int OsAddConnection(const QString& remoteName, const QString& password, const QString& userName,
                    quint64 ownerWindow, unsigned flags) {
    Q_UNUSED(password) // the mount's own credentials decide access; a password is never kept
    Q_UNUSED(ownerWindow)
    Q_UNUSED(flags)
    const QString normalized = NormalizedRemoteName(remoteName);
    // Example: "//server/share" is checked as the folder "/server/share".
    if (normalized.isEmpty() || !QFileInfo(normalized.mid(1)).isDir())
        return ERROR_BAD_NET_NAME;
    const QString path = TablePath();
    if (path.isEmpty())
        return ERROR_BAD_NET_NAME;
    QLockFile lock(path + QStringLiteral(".lock"));
    lock.lock();
    std::vector<Connection> table = ReadTable(path);
    const QString server = ServerOf(normalized);
    // Every entry on the same server is checked, servers compared without case. An empty userName
    // conflicts with nobody, and the conflict test comes before the exact match, so even the same
    // share stored under another user is a conflict.
    for (const Connection& connection : table) {
        if (ServerOf(connection.remoteName).compare(server, Qt::CaseInsensitive) != 0)
            continue;
        if (!userName.isEmpty() && connection.userName.compare(userName, Qt::CaseInsensitive) != 0)
            return ERROR_SESSION_CREDENTIAL_CONFLICT;
        if (connection.remoteName == normalized)
            return NO_ERROR;
    }
    // Share names are compared with case, so "//server/Share" and "//server/share" become two
    // entries.
    table.push_back({normalized, userName});
    return WriteTable(path, table) ? NO_ERROR : ERROR_BAD_NET_NAME;
}

int OsCancelConnection(const QString& remoteName, unsigned flags, bool force) {
    Q_UNUSED(flags)
    Q_UNUSED(force) // nothing holds a connection open here, so forcing changes nothing
    const QString normalized = NormalizedRemoteName(remoteName);
    const QString path = TablePath();
    if (normalized.isEmpty() || path.isEmpty())
        return ERROR_NOT_CONNECTED;
    QLockFile lock(path + QStringLiteral(".lock"));
    lock.lock();
    std::vector<Connection> table = ReadTable(path);
    const auto before = table.size();
    table.erase(
        std::remove_if(table.begin(), table.end(),
                       [&](const Connection& connection) { return connection.remoteName == normalized; }),
        table.end());
    // Nothing was removed, so the table is left unwritten.
    if (table.size() == before)
        return ERROR_NOT_CONNECTED;
    return WriteTable(path, table) ? NO_ERROR : ERROR_NOT_CONNECTED;
}

int OsGetConnectionUser(const QString& remoteName, QString* userName) {
    const QString normalized = NormalizedRemoteName(remoteName);
    const QString path = TablePath();
    if (normalized.isEmpty() || path.isEmpty())
        return ERROR_NOT_CONNECTED;
    // Reads without the lock, relying on the whole-file writes; userName may be null when only the
    // existence of the connection is wanted.
    for (const Connection& connection : ReadTable(path)) {
        if (connection.remoteName == normalized) {
            if (userName)
                *userName = connection.userName;
            return NO_ERROR;
        }
    }
    return ERROR_NOT_CONNECTED;
}
