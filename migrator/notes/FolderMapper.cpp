#include "FolderMapper.h"

#include "EngineLink.h"
#include "LotusNotesReader.h"
#include "OsPaths.h"
#include "ProfileKeys.h"
#include "SystemFolders.h"

#include <QDir>
#include <QFile>

namespace {
struct FixedFolder {
    const char* notesName;
    const QString& profileKey;
};

QString WithOneTrailingBackslash(QString name) {
    while (name.endsWith('\\'))
        name.chop(1);
    return name + '\\';
}

// One line of the 8-bit file, without its line end.
QString ReadLine(QFile& file, bool* ok) {
    if (file.atEnd()) {
        *ok = false;
        return QString();
    }
    QByteArray line = file.readLine();
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    *ok = true;
    return QString::fromLocal8Bit(line);
}
} // namespace

QString GetFolderDisplayName(const QString& name) {
    return MapSystemFolderNameText(name);
}

CFolderMapper::CFolderMapper() {
    LoadUserFolderMap();
}

void CFolderMapper::LoadUserFolderMap() {
    m_notesFolderNames.clear();
    m_groupWiseFolderNames.clear();
    QFile file(GetExeFolder() + USER_FOLDER_FILE_NAME);
    if (!file.open(QIODevice::ReadOnly))
        return;
    bool ok = false;
    if (ReadLine(file, &ok).compare(USER_FOLDER_COUNT_LINE, Qt::CaseInsensitive) != 0 || !ok)
        return;
    const int count = ReadLine(file, &ok).trimmed().toInt();
    // A count larger than the file holds stops at the end of the file.
    for (int i = 0; i < count && !file.atEnd(); ++i) {
        bool headerOk = false, notesOk = false, groupWiseOk = false;
        ReadLine(file, &headerOk);
        const QString notesName = ReadLine(file, &notesOk);
        const QString groupWiseName = ReadLine(file, &groupWiseOk);
        if (headerOk && notesOk && groupWiseOk) {
            m_notesFolderNames << notesName;
            m_groupWiseFolderNames << groupWiseName;
        }
    }
}

QString CFolderMapper::MapTargetFolder(const QString& notesFolderPath) const {
    QString name = notesFolderPath;
    while (name.endsWith('\\'))
        name.chop(1);
    name = GetFolderDisplayName(name);

    const auto profile = OpenProfile();
    if (profile->value(PROFILE_SECTION_MAPPING_SWITCH + '/' + PROFILE_KEY_MAPPING_CHECK, 0).toInt() != 1)
        return notesFolderPath;

    static const FixedFolder fixed[] = {
        {"Inbox", PROFILE_KEY_MAILBOX},
        {"Trash", PROFILE_KEY_TRASH},
        {"To Do", PROFILE_KEY_WORK_IN_PROGRESS},
        {"Tasks", PROFILE_KEY_TASKS_LIST},
    };
    for (const FixedFolder& row : fixed) {
        if (name.compare(QLatin1String(row.notesName), Qt::CaseInsensitive) != 0)
            continue;
        // Each stored name defaults to its own key, as the advanced settings show it; a name stored
        // empty still means the mailbox root.
        const QString target =
            profile->value(PROFILE_SECTION_FIXED_FOLDERS + '/' + row.profileKey, row.profileKey).toString();
        return WithOneTrailingBackslash(target);
    }

    QString result = notesFolderPath;
    for (int i = 0; i < m_notesFolderNames.size(); ++i)
        if (m_notesFolderNames.at(i).compare(name, Qt::CaseInsensitive) == 0)
            result = WithOneTrailingBackslash(m_groupWiseFolderNames.at(i)); // the last match wins
    return result;
}

bool CFolderMapper::MigrateFolder(const QString& notesFolderPath) {
    if (!m_pEngineLink || !m_pReader)
        return false;
    // An engine found gone stays gone for this run: no folder is tried after it, each would cost
    // seconds of look-ups for nothing.
    if (!g_bEngineReachable)
        return false;
    const QString target = MapTargetFolder(notesFolderPath);
    if (!m_pEngineLink->SendFolderName(target))
        return false;
    // The items' bodies and attachments go into the exchange folder the engine of this run reads.
    m_pReader->SetEngineLink(m_pEngineLink);
    // The Notes path, not the target, names the folder to read.
    return m_pReader->OpenAndMigrateFolder(notesFolderPath);
}

void CFolderMapper::NotifyMigrationFinished() {
    if (!m_pEngineLink)
        return;
    CEngineRecord finish{};
    finish.Size = 0;
    finish.Format = int16_t(ENGINE_RECORD_FORMAT);
    // The link stops the engine after it, which also removes the run's exchange folder.
    m_pEngineLink->SendRecord(&finish, ENGINE_RECORD_FINISH);
}
