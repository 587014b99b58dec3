/*
 * Finds, reads and writes the installation's JSON settings file, which records a format number,
 * the data folder, the servers and the export filters. Location picks the folder, taking an
 * override first, then the environment variable, then the default. Load and Create produce a
 * NotesInstallation whose relative folders Resolve makes absolute. AddServer and SetExportFilters
 * change it and rewrite the file through Save.
 */
#include "NotesInstallation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QSaveFile>
#include <QStandardPaths>

namespace {
// Guards the override, which any thread may set or read through Location.
QMutex g_overrideMutex;
QString g_locationOverride;

// Keeps letters, digits, '-' and '.', and turns anything else into '_', so "My Server!" gives
// "My_Server_". Leading dots become '_', so ".." gives "__" and the folder stays inside servers/;
// an empty name gives "server".
QString ServerFolderName(const QString& name) {
    QString folder;
    for (QChar c : name)
        folder += (c.isLetterOrNumber() || c == '-' || c == '.') ? c : QChar('_');
    while (folder.startsWith('.'))
        folder[0] = '_';
    return folder.isEmpty() ? QStringLiteral("server") : folder;
}
} // namespace

QString NotesInstallation::DefaultLocation() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/pavrel/notes";
}

QString NotesInstallation::Location() {
    {
        QMutexLocker lock(&g_overrideMutex);
        if (!g_locationOverride.isEmpty())
            return g_locationOverride;
    }
    const QString fromEnvironment = qEnvironmentVariable(LOCATION_VARIABLE);
    return fromEnvironment.isEmpty() ? DefaultLocation() : fromEnvironment;
}

void NotesInstallation::SetLocationOverride(const QString& folder) {
    QMutexLocker lock(&g_overrideMutex);
    g_locationOverride = folder;
}

bool NotesInstallation::Exists(const QString& folder) {
    return QFileInfo(QDir(folder).filePath(SETTINGS_FILE_NAME)).isFile();
}

QString NotesInstallation::Resolve(const QString& folder) const {
    // A relative path is taken against the installation folder and an absolute one is kept;
    // cleanPath folds '.' and '..' segments.
    return QDir::cleanPath(QDir(m_folder).absoluteFilePath(folder));
}

LNSTATUS NotesInstallation::Load(const QString& folder, NotesInstallation* result) {
    if (!result)
        return LNRaise(LNERR_INVALID_ARGUMENT);
    if (!Exists(folder))
        return LNRaise(LNERR_NO_INSTALLATION);
    QFile file(QDir(folder).filePath(SETTINGS_FILE_NAME));
    if (!file.open(QIODevice::ReadOnly))
        return LNRaise(LNERR_BAD_INSTALLATION);
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return LNRaise(LNERR_BAD_INSTALLATION);
    const QJsonObject settings = document.object();
    const int format = settings.value("format").toInt(0);
    // A missing "format" reads as 0, so it is rejected along with any format above SETTINGS_FORMAT
    // or a dataFolder that is not a string.
    if (format < 1 || format > SETTINGS_FORMAT || !settings.value("dataFolder").isString())
        return LNRaise(LNERR_BAD_INSTALLATION);
    // Copied to *result only after every check, so a failed load leaves the caller's object as it
    // was.
    NotesInstallation installation;
    installation.m_folder = QDir(folder).absolutePath();
    installation.m_dataFolderSetting = settings.value("dataFolder").toString();
    installation.m_dataFolder = installation.Resolve(installation.m_dataFolderSetting);
    // A missing "servers" array gives no servers; one entry without a name or folder fails the
    // whole load.
    for (const QJsonValue& value : settings.value("servers").toArray()) {
        const QJsonObject server = value.toObject();
        const QString name = server.value("name").toString();
        const QString serverFolder = server.value("folder").toString();
        if (name.isEmpty() || serverFolder.isEmpty())
            return LNRaise(LNERR_BAD_INSTALLATION);
        installation.m_servers.append({name, serverFolder});
    }
    for (const QJsonValue& value : settings.value("exportFilters").toArray())
        installation.m_exportFilters.append(value.toString());
    *result = installation;
    return LNNOERROR;
}

LNSTATUS NotesInstallation::Create(const QString& folder, NotesInstallation* result) {
    // An existing settings file refuses creation, so an installation is never overwritten.
    if (folder.isEmpty() || Exists(folder))
        return LNRaise(LNERR_CANNOT_CREATE);
    NotesInstallation installation;
    installation.m_folder = QDir(folder).absolutePath();
    installation.m_dataFolderSetting = QStringLiteral("data");
    installation.m_dataFolder = installation.Resolve(installation.m_dataFolderSetting);
    installation.m_exportFilters = QStringList{QString::fromLatin1(LN_EXPORT_FILTER_RTF)};
    if (!QDir().mkpath(installation.m_dataFolder))
        return LNRaise(LNERR_CANNOT_CREATE);
    const LNSTATUS status = installation.Save();
    if (status != LNNOERROR)
        return status;
    if (result)
        *result = installation;
    return LNNOERROR;
}

LNSTATUS NotesInstallation::Save() const {
    QJsonArray servers;
    for (const Server& server : m_servers)
        servers.append(QJsonObject{{"name", server.name}, {"folder", server.folder}});
    const QJsonObject settings{{"format", SETTINGS_FORMAT},
                               {"dataFolder", m_dataFolderSetting},
                               {"servers", servers},
                               {"exportFilters", QJsonArray::fromStringList(m_exportFilters)}};
    QSaveFile file(QDir(m_folder).filePath(SETTINGS_FILE_NAME));
    // QSaveFile replaces the settings file only on commit, so a failed save leaves the old file
    // whole.
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(settings).toJson()) < 0 ||
        !file.commit())
        return LNRaise(LNERR_CANNOT_CREATE);
    return LNNOERROR;
}

LNSTATUS NotesInstallation::AddServer(const QString& name) {
    // GetServerFolder compares names case-insensitively, so "A" and "a" count as the same server.
    if (name.trimmed().isEmpty() || !GetServerFolder(name).isEmpty())
        return LNRaise(LNERR_INVALID_ARGUMENT);
    const QString base = "servers/" + ServerFolderName(name);
    QString folder = base;
    // Example: if servers/a exists, it tries servers/a-2, then servers/a-3, and so on until one is
    // free.
    for (int n = 2; QFileInfo::exists(Resolve(folder)); ++n)
        folder = base + "-" + QString::number(n);
    if (!QDir().mkpath(Resolve(folder)))
        return LNRaise(LNERR_CANNOT_CREATE);
    m_servers.append({name, folder});
    return Save();
}

LNSTATUS NotesInstallation::SetExportFilters(const QStringList& filters) {
    // The list changes in memory even when saving fails.
    m_exportFilters = filters;
    return Save();
}

QStringList NotesInstallation::GetServerNames() const {
    QStringList names;
    for (const Server& server : m_servers)
        names.append(server.name);
    return names;
}

QString NotesInstallation::GetServerFolder(const QString& name) const {
    for (const Server& server : m_servers)
        if (server.name.compare(name, Qt::CaseInsensitive) == 0)
            return Resolve(server.folder);
    return QString();
}
