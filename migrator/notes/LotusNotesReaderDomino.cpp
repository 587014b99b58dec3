// CLotusNotesReader: the servers the Notes installation knows and the databases of one server, for
// the Domino server dialog. Both run on the dialog's worker threads; no library error leaves them.
#include "LotusNotesReaderDomino.h"
#include "LotusNotesReader.h"

namespace {

// The database type selector and the directory the listing asks for: every database of the server.
constexpr LNINT DATABASE_LIST_TYPE = 5;

// "path (reason)" of a database the listing passed over; a database whose path cannot be had is
// named by its place in the server's list.
QString PassedOverDatabaseText(const LNDatabase& database, LNINT index, const QString& reason) {
    QString path;
    try {
        path = FromLNString(database.GetFilepath());
    } catch (...) {
        path.clear(); // named by its place below
    }
    if (path.isEmpty())
        path = QStringLiteral("database %1 of the server's list").arg(index + 1);
    return QStringLiteral("%1 (%2)").arg(path, reason);
}

QString PassedOverDatabasesText(const QStringList& passedOver) {
    const qsizetype count = passedOver.size();
    return (count == 1 ? QStringLiteral("1 database could not be opened and is not listed: ")
                       : QStringLiteral("%1 databases could not be opened and are not listed: ").arg(count)) +
           passedOver.join(QStringLiteral("; "));
}

} // namespace

bool CLotusNotesReader::GetServerList(QStringList* servers) {
    try {
        SetErrorText(QString());
        LNText names;
        if (m_session.GetServerNames(&names) != LNNOERROR) {
            SetErrorText(SERVER_LIST_ERROR);
            return false;
        }
        // A name that cannot be read is left out, and the error text says how many were, for the
        // user to know the list is not whole.
        const LNINT count = names.GetCount();
        int unread = 0;
        for (LNINT i = 0; i < count; ++i) {
            try {
                const LNString name = names[i];
                servers->append(FromLNString(name));
            } catch (...) {
                ++unread;
            }
        }
        if (unread > 0)
            SetErrorText(unread == 1 ? QStringLiteral("1 server name could not be read and is not listed.")
                                     : QStringLiteral("%1 server names could not be read and are not listed.")
                                           .arg(unread));
        return true;
    } catch (LNSTATUS status) {
        SetErrorText(NotesErrorMessage(status));
    } catch (...) {
        SetErrorText(SERVER_LIST_ERROR);
    }
    return false;
}

bool CLotusNotesReader::GetDatabaseList(const QString& server, QStringList* paths, QStringList* names) {
    const QString serverName =
        server.compare(LOCAL_COMPUTER_SERVER_NAME, Qt::CaseInsensitive) == 0 ? QString() : server;
    try {
        SetErrorText(QString());
        LNDatabaseArray databases;
        if (m_session.GetDatabases(&databases, ToLNString(serverName), LNString(), DATABASE_LIST_TYPE) !=
            LNNOERROR) {
            SetErrorText(DATABASE_LIST_ERROR);
            return false;
        }
        const LNINT count = databases.GetCount();
        if (count == 0) {
            SetErrorText(NO_DATABASE_ON_SERVER_ERROR);
            return false;
        }
        // A database that cannot be opened or read (one the user may not open, a damaged file) is
        // passed over, so it does not hide the databases after it; the error text names each one with
        // its reason, for the user to see what the list leaves out.
        QStringList passedOver;
        int listed = 0;
        for (LNINT i = 0; i < count && !m_bCancel; ++i) {
            LNDatabase database;
            QString failure;
            try {
                database = databases[i];
                database.Open();
                const QString fileName = FromLNString(database.GetFilename());
                const QString filePath = FromLNString(database.GetFilepath());
                database.Close();
                paths->append(filePath);
                names->append(fileName);
                ++listed;
            } catch (LNSTATUS status) {
                failure = NotesErrorMessage(status);
            } catch (...) {
                failure = DATABASE_LIST_ERROR;
            }
            if (!failure.isEmpty())
                passedOver << PassedOverDatabaseText(database, i, failure);
            try {
                if (database.IsOpen())
                    database.Close();
            } catch (...) {
            }
        }
        if (!passedOver.isEmpty())
            SetErrorText(PassedOverDatabasesText(passedOver));
        return listed > 0 || passedOver.isEmpty();
    } catch (LNSTATUS status) {
        SetErrorText(NotesErrorMessage(status));
    } catch (...) {
        SetErrorText(DATABASE_LIST_ERROR);
    }
    return false;
}
