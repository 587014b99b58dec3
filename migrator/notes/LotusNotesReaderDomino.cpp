// CLotusNotesReader: the servers the Notes installation knows and the databases of one server, for
// the Domino server dialog. Both run on the dialog's worker threads; no library error leaves them.
#include "LotusNotesReaderDomino.h"
#include "LotusNotesReader.h"

namespace {

// The database type selector and the directory the listing asks for: every database of the server.
constexpr LNINT DATABASE_LIST_TYPE = 5;

} // namespace

bool CLotusNotesReader::GetServerList(QStringList* servers) {
    try {
        SetErrorText(QString());
        LNText names;
        if (m_session.GetServerNames(&names) != LNNOERROR) {
            SetErrorText(SERVER_LIST_ERROR);
            return false;
        }
        const LNINT count = names.GetCount();
        for (LNINT i = 0; i < count; ++i) {
            try {
                const LNString name = names[i];
                servers->append(FromLNString(name));
            } catch (...) {
                // a name that cannot be read is left out
            }
        }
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
    LNDatabase database;
    try {
        SetErrorText(QString());
        LNDatabaseArray databases;
        if (m_session.GetDatabases(&databases, ToLNString(serverName), LNString(), DATABASE_LIST_TYPE) !=
            LNNOERROR) {
            SetErrorText(DATABASE_LIST_ERROR);
            return false;
        }
        const LNINT count = databases.GetCount();
        for (LNINT i = 0; i < count && !m_bCancel; ++i) {
            database = databases[i];
            database.Open();
            const QString fileName = FromLNString(database.GetFilename());
            const QString filePath = FromLNString(database.GetFilepath());
            paths->append(filePath);
            names->append(fileName);
            database.Close();
            database = LNDatabase();
        }
        if (count == 0) {
            SetErrorText(NO_DATABASE_ON_SERVER_ERROR);
            return false;
        }
        return true;
    } catch (LNSTATUS status) {
        SetErrorText(NotesErrorMessage(status));
    } catch (...) {
        SetErrorText(DATABASE_LIST_ERROR);
    }
    // One database that cannot be opened or read ends the listing; what was listed before stays,
    // and the database is not left open.
    try {
        if (database.IsOpen())
            database.Close();
    } catch (...) {
    }
    return false;
}
