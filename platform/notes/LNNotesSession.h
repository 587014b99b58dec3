#pragma once
// LNNotesSession: the library's entry point. Initialize reads the installation (NotesInstallation)
// and fails with LNERR_NO_INSTALLATION when there is none; every later call needs the library
// initialized by some session of the process. A worker thread makes a session of its own and calls
// InitThread before and TermThread after its work with the library.
#include "LNDatabase.h"
#include "LNItem.h"
#include "LNString.h"

class LNNotesSession {
public:
    LNNotesSession() = default;
    ~LNNotesSession(); // ends the session if it is still initialized
    LNNotesSession(const LNNotesSession&) = delete;
    LNNotesSession& operator=(const LNNotesSession&) = delete;

    // Program arguments are accepted and not used.
    LNSTATUS Initialize(int argc = 0, char** argv = nullptr);
    LNSTATUS Term(LNBOOL force = FALSE);
    LNBOOL IsInitialized() const { return m_initialized; }

    // Per-thread set-up: counted per thread; TermThread without InitThread fails with
    // LNERR_THREAD_NOT_INITIALIZED.
    LNSTATUS InitThread();
    LNSTATUS TermThread();

    // A database of the local data folder (empty server) or of a server, not yet open. A local path
    // is taken relative to the data folder unless it is absolute; a server path ("/" or "\"
    // separated) is taken relative to the server's folder and must stay inside it
    // (LNERR_INVALID_PATH). An unknown server fails with LNERR_SERVER_NOT_FOUND.
    LNSTATUS GetDatabase(const LNString& path, LNDatabase* database,
                         const LNString& server = LNString()) const;
    // Every database (file with the extension ".nsf", any case) under `directory` of the server's
    // folder (or the local data folder), in sub-folders too, sorted by path. `type` is accepted for
    // every value.
    LNSTATUS GetDatabases(LNDatabaseArray* databases, const LNString& server = LNString(),
                          const LNString& directory = LNString(), LNINT type = 5) const;
    // The names of the servers the installation knows, in its order.
    LNSTATUS GetServerNames(LNText* names) const;

    // Writing: makes a new, empty database file (and its folders) and gives it open for writing.
    // LNERR_DATABASE_EXISTS when the file is there.
    LNSTATUS CreateDatabase(const LNString& path, LNDatabase* database, const LNString& server = LNString(),
                            const LNString& title = LNString());
    // Removes the database file at `path` (found as GetDatabase finds it), so that a database built
    // only part way leaves nothing behind. Every handle on it must be gone first.
    // LNERR_FILE_NOT_FOUND when there is none, LNERR_STORAGE when it cannot be removed.
    LNSTATUS DeleteDatabase(const LNString& path, const LNString& server = LNString());

private:
    bool m_initialized = false;
};
