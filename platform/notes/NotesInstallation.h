#pragma once
// The Notes installation our library reads: a folder with a settings file "notes.json" that names
// the local data folder, the known servers (each a folder of databases) and the installed export
// filters. Where it is looked for: SetLocationOverride (tests), else $PAVREL_NOTES_DIR, else
// DefaultLocation() (~/.local/share/pavrel/notes). The settings file is described in README.md.
#include "LNGlobal.h"

#include <QList>
#include <QString>
#include <QStringList>

class NotesInstallation {
public:
    static constexpr const char* SETTINGS_FILE_NAME = "notes.json";
    static constexpr const char* LOCATION_VARIABLE = "PAVREL_NOTES_DIR";
    static constexpr int SETTINGS_FORMAT = 1;

    static QString DefaultLocation();
    // The folder the library looks in now.
    static QString Location();
    // Points the library at another folder (empty restores the usual look-up).
    static void SetLocationOverride(const QString& folder);
    static bool Exists(const QString& folder);

    // Reads the installation in `folder`: LNERR_NO_INSTALLATION without a settings file,
    // LNERR_BAD_INSTALLATION when it cannot be read or is of a newer format.
    static LNSTATUS Load(const QString& folder, NotesInstallation* result);
    // Makes a new installation in `folder` with a data folder "data", no servers and the export
    // filter LN_EXPORT_FILTER_RTF. Fails with LNERR_CANNOT_CREATE when there is one already or the
    // folder cannot be written.
    static LNSTATUS Create(const QString& folder, NotesInstallation* result);

    // Adds a server with a new folder of its own under "servers"; LNERR_INVALID_ARGUMENT for an
    // empty name or one the installation knows.
    LNSTATUS AddServer(const QString& name);
    LNSTATUS SetExportFilters(const QStringList& filters);

    QString GetFolder() const { return m_folder; }
    QString GetDataFolder() const { return m_dataFolder; }
    QStringList GetServerNames() const;
    // The folder of a server (names compared without case); empty when unknown.
    QString GetServerFolder(const QString& name) const;
    QStringList GetExportFilters() const { return m_exportFilters; }

private:
    struct Server {
        QString name;
        QString folder; // as written in the settings (relative to the installation or absolute)
    };
    LNSTATUS Save() const;
    QString Resolve(const QString& folder) const;

    QString m_folder;
    QString m_dataFolder;
    QString m_dataFolderSetting;
    QList<Server> m_servers;
    QStringList m_exportFilters;
};
