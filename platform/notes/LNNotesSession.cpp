/*
 * Holds the library's process-wide state: a mutex-guarded count of initialized sessions and the
 * installation they share. Initialize loads the installation and Term releases it when the last
 * session ends; every lookup fetches it through Installation(), which fails with
 * LNERR_NOT_INITIALIZED while no session is active. Database paths become files in one of two
 * ways. With no server, absolute paths are used as given and relative ones are joined to the data
 * folder. With a server, the path is confined by InsideRoot to that server's folder. A separate
 * thread-local counter pairs InitThread with TermThread.
 */
#include "LNNotesSession.h"

#include "LNImpl.h"
#include "NotesInstallation.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <mutex>

namespace {

struct LibraryState {
    std::mutex mutex;
    int initCount = 0;
    std::shared_ptr<const NotesInstallation> installation;
};

// A function-local static is constructed on first use, and that construction is thread-safe in
// C++11.
LibraryState& State() {
    static LibraryState state;
    return state;
}

// Counts Initialize and InitThread calls made on this thread; Term and TermThread decrement it.
thread_local LNINT t_threadInitCount = 0;

// Returns a copy of the shared pointer taken under the lock, so a concurrent Term that resets the
// state cannot destroy the installation while the caller is still using it.
std::shared_ptr<const NotesInstallation> Installation() {
    LibraryState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (state.initCount == 0 || !state.installation)
        LNFail(LNERR_NOT_INITIALIZED);
    return state.installation;
}

// The folder a server's (or the local) databases live in.
QString RootFolder(const NotesInstallation& installation, const QByteArray& server) {
    if (server.isEmpty())
        return installation.GetDataFolder();
    // A server the installation does not know gives an empty folder, which is reported as
    // LNERR_SERVER_NOT_FOUND.
    const QString folder = installation.GetServerFolder(QString::fromUtf8(server));
    if (folder.isEmpty())
        LNFail(LNERR_SERVER_NOT_FOUND);
    return folder;
}

// A path below `root` that may not leave it: separators unified, no absolute path, no "..".
QString InsideRoot(const QString& root, const QByteArray& path) {
    // For example "\mail\..\..\x.nsf" becomes "mail/../../x.nsf" and then "../x.nsf", which is
    // refused, while "a/./b.nsf" becomes "a/b.nsf".
    QString relative = QString::fromUtf8(path);
    relative.replace('\\', '/');
    while (relative.startsWith('/'))
        relative.remove(0, 1);
    relative = QDir::cleanPath(relative);
    // An empty path, or one such as "a/..", means the root itself.
    if (relative == ".")
        relative.clear();
    if (relative == ".." || relative.startsWith("../"))
        LNFail(LNERR_INVALID_PATH);
    const QString full = QDir::cleanPath(root + "/" + relative);
    // Links must not lead out either.
    const QFileInfo info(full);
    // canonicalFilePath resolves links, so this is checked only for paths that exist; a file not
    // yet created passes on the textual check alone. A root that does not exist gives an empty
    // canonicalRoot and fails. Appending "/" stops "/data2" from passing for the root "/data".
    if (info.exists()) {
        const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
        const QString canonical = info.canonicalFilePath();
        if (canonicalRoot.isEmpty() ||
            (canonical != canonicalRoot && !canonical.startsWith(canonicalRoot + "/")))
            LNFail(LNERR_INVALID_PATH);
    }
    return full;
}

// RootFolder runs for local paths too, so an unknown server fails before any file is computed.
// Only server paths go through InsideRoot.
std::shared_ptr<LNDatabaseImpl> MakeDatabase(const NotesInstallation& installation, const QByteArray& path,
                                             const QByteArray& server) {
    if (path.isEmpty())
        LNFail(LNERR_INVALID_ARGUMENT);
    auto db = std::make_shared<LNDatabaseImpl>();
    db->filepath = path;
    const QString root = RootFolder(installation, server);
    const QString text = QString::fromUtf8(path);
    if (server.isEmpty())
        db->file = QDir::isAbsolutePath(text) ? QDir::cleanPath(text) : QDir::cleanPath(root + "/" + text);
    else
        db->file = InsideRoot(root, path);
    return db;
}

} // namespace

// Returns false rather than failing when no session is active, so callers treat the filter as
// missing.
bool LNIsExportFilterInstalled(const QByteArray& filter) {
    LibraryState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (state.initCount == 0 || !state.installation)
        return false;
    const QString name = QString::fromUtf8(filter);
    for (const QString& installed : state.installation->GetExportFilters())
        if (installed.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Exceptions are swallowed because, with throwing on, Term could throw out of a destructor.
LNNotesSession::~LNNotesSession() {
    if (m_initialized) {
        try {
            Term();
        } catch (...) {
        }
    }
}

// A second Initialize on the same session does nothing. An LNSTATUS thrown by Load is turned back
// into a status so that LNGuard reports it once, through LNRaise.
LNSTATUS LNNotesSession::Initialize(int /*argc*/, char** /*argv*/) {
    return LNGuard([&] {
        if (m_initialized)
            return;
        auto installation = std::make_shared<NotesInstallation>();
        LNSTATUS status = LNNOERROR;
        try {
            status = NotesInstallation::Load(NotesInstallation::Location(), installation.get());
        } catch (LNSTATUS thrown) {
            status = thrown;
        }
        if (status != LNNOERROR)
            LNFail(status);
        LibraryState& state = State();
        {
            std::lock_guard<std::mutex> lock(state.mutex);
            ++state.initCount;
            // Each successful Initialize replaces the shared installation with the one it just
            // loaded.
            state.installation = installation;
        }
        m_initialized = true;
        ++t_threadInitCount;
    });
}

// Fails if the session is not initialized. When the last session ends, the installation is dropped
// and the count is held at 0.
LNSTATUS LNNotesSession::Term(LNBOOL /*force*/) {
    return LNGuard([&] {
        if (!m_initialized)
            LNFail(LNERR_NOT_INITIALIZED);
        m_initialized = false;
        if (t_threadInitCount > 0)
            --t_threadInitCount;
        LibraryState& state = State();
        std::lock_guard<std::mutex> lock(state.mutex);
        if (--state.initCount <= 0) {
            state.initCount = 0;
            state.installation.reset();
        }
    });
}

LNSTATUS LNNotesSession::InitThread() {
    return LNGuard([&] { ++t_threadInitCount; });
}

// Fails when a thread ends more often than it was initialized.
LNSTATUS LNNotesSession::TermThread() {
    return LNGuard([&] {
        if (t_threadInitCount <= 0)
            LNFail(LNERR_THREAD_NOT_INITIALIZED);
        --t_threadInitCount;
    });
}

// Only builds the handle. The file is neither checked nor opened, and store stays unset until the
// database is opened.
LNSTATUS LNNotesSession::GetDatabase(const LNString& path, LNDatabase* database,
                                     const LNString& server) const {
    return LNGuard([&] {
        if (!database)
            LNFail(LNERR_INVALID_ARGUMENT);
        const auto installation = Installation();
        LNDatabase result;
        result.m_impl = MakeDatabase(*installation, path.GetBytes(), server.GetBytes());
        *database = result;
    });
}

// The directory is confined to the root even without a server. Files matching *.nsf are collected
// recursively, made relative to the root and sorted, so the order does not depend on the file
// system. Each path then goes through MakeDatabase again.
LNSTATUS LNNotesSession::GetDatabases(LNDatabaseArray* databases, const LNString& server,
                                      const LNString& directory, LNINT /*type*/) const {
    return LNGuard([&] {
        if (!databases)
            LNFail(LNERR_INVALID_ARGUMENT);
        const auto installation = Installation();
        const QString root = RootFolder(*installation, server.GetBytes());
        const QString start = InsideRoot(root, directory.GetBytes());
        QStringList relativePaths;
        QDirIterator it(start, QStringList{"*.nsf"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            relativePaths.append(QDir(root).relativeFilePath(it.filePath()));
        }
        std::sort(relativePaths.begin(), relativePaths.end());
        LNDatabaseArray result;
        for (const QString& relative : relativePaths) {
            LNDatabase db;
            try {
                db.m_impl = MakeDatabase(*installation, relative.toUtf8(), server.GetBytes());
            } catch (const LNFailure&) {
                continue; // a link that leads out of the server's folder is not one of its databases
            }
            result.m_databases.push_back(db);
        }
        *databases = result;
    });
}

LNSTATUS LNNotesSession::GetServerNames(LNText* names) const {
    return LNGuard([&] {
        if (!names)
            LNFail(LNERR_INVALID_ARGUMENT);
        LNText result;
        for (const QString& name : Installation()->GetServerNames())
            result.Append(LNString(name.toUtf8()));
        *names = result;
    });
}

// Fails if the file already exists, creates any missing parent folders, and returns the database
// already open because store is set. `database` may be null.
LNSTATUS LNNotesSession::CreateDatabase(const LNString& path, LNDatabase* database, const LNString& server,
                                        const LNString& title) {
    return LNGuard([&] {
        const auto installation = Installation();
        auto db = MakeDatabase(*installation, path.GetBytes(), server.GetBytes());
        if (QFileInfo::exists(db->file))
            LNFail(LNERR_DATABASE_EXISTS);
        if (!QDir().mkpath(QFileInfo(db->file).absolutePath()))
            LNFail(LNERR_CANNOT_CREATE);
        db->store = NotesStore::Create(db->file, title.GetBytes());
        if (database) {
            LNDatabase result;
            result.m_impl = db;
            *database = result;
        }
    });
}

LNSTATUS LNNotesSession::DeleteDatabase(const LNString& path, const LNString& server) {
    return LNGuard([&] {
        const auto installation = Installation();
        const auto db = MakeDatabase(*installation, path.GetBytes(), server.GetBytes());
        const QFileInfo file(db->file);
        // A dangling link does not exist but is a symlink, so it is accepted and removed.
        if (!file.exists() && !file.isSymLink())
            LNFail(LNERR_FILE_NOT_FOUND);
        // A journal left beside it would be played into the next database made under this name.
        QFile::remove(db->file + QStringLiteral("-journal"));
        // The result of removing the journal is ignored; only a failure to remove the database
        // file itself is reported, as LNERR_STORAGE.
        if (!QFile::remove(db->file))
            LNFail(LNERR_STORAGE);
    });
}
