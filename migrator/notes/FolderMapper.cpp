#include "FolderMapper.h"

#include "EngineLink.h"
#include "LotusNotesReader.h"
#include "OsPaths.h"
#include "ProfileKeys.h"
#include "RunAccount.h"
#include "SystemFolders.h"
#include "UserFolderFile.h"

namespace {
QString WithOneTrailingBackslash(QString name) {
    while (name.endsWith('\\'))
        name.chop(1);
    return name + '\\';
}

// The engine takes a path that begins with a backslash for the mailbox root, whatever follows: the
// items of a folder named "\Vorne" would land there. Its leading backslashes are passed over, so the
// folder is made by the rest of its name; a path of backslashes alone still names the root.
QString WithoutLeadingBackslashes(const QString& path) {
    qsizetype start = 0;
    while (start < path.size() && path[start] == '\\')
        ++start;
    return start == path.size() ? path : path.mid(start);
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
    ReadUserFolderFile(UserFolderFilePath(), &m_notesFolderNames, &m_groupWiseFolderNames);
}

QString CFolderMapper::MapTargetFolder(const QString& notesFolderPath) const {
    QString name = notesFolderPath;
    while (name.endsWith('\\'))
        name.chop(1);
    name = GetFolderDisplayName(name);

    const auto profile = OpenProfile();
    if (profile->value(PROFILE_SECTION_MAPPING_SWITCH + '/' + PROFILE_KEY_MAPPING_CHECK, 0).toInt() != 1)
        return WithoutLeadingBackslashes(notesFolderPath);

    for (const FixedFolderRow& row : FIXED_FOLDER_ROWS) {
        if (name.compare(row.folder, Qt::CaseInsensitive) != 0)
            continue;
        // Each stored name defaults to its own key, as the advanced settings show it; a name stored
        // empty still means the mailbox root.
        const QString target =
            profile->value(PROFILE_SECTION_FIXED_FOLDERS + '/' + row.groupWiseKey, row.groupWiseKey)
                .toString();
        return WithoutLeadingBackslashes(WithOneTrailingBackslash(target));
    }

    QString result = notesFolderPath;
    for (int i = 0; i < m_notesFolderNames.size(); ++i)
        if (m_notesFolderNames.at(i).compare(name, Qt::CaseInsensitive) == 0)
            result = WithOneTrailingBackslash(m_groupWiseFolderNames.at(i)); // the last match wins
    return WithoutLeadingBackslashes(result);
}

namespace {
// Why a folder after the engine's end is not read: the engine went away by itself, or the run's
// stop (or its owner) ended it.
QString EngineEndedReason(const CEngineLink& link) {
    return link.IsEngineGone() ? REASON_ENGINE_GONE : REASON_NOT_REACHED_PREFIX + REASON_RUN_STOPPED;
}
} // namespace

bool CFolderMapper::MigrateFolder(const QString& notesFolderPath, FolderAccount* account) {
    FolderAccount scratch;
    FolderAccount& folder = account ? *account : scratch;
    if (!m_pEngineLink || !m_pReader) {
        folder.notRead = QStringLiteral("there is no engine to write it");
        return false;
    }
    const QString target = MapTargetFolder(notesFolderPath);
    folder.target = target;
    // A path cut to the record's field would make the engine put the items into the folder of its
    // first levels, as if they were the folder asked for.
    using FolderPathField = decltype(CEngineFolderRecord::FolderPath);
    if (!FolderPathField::Fits(target)) {
        folder.notRead = REASON_FOLDER_PATH_TOO_LONG.arg(target.size()).arg(FolderPathField::Capacity - 1);
        return false;
    }
    // An engine found gone (or ended on a stop) stays so for this run: no folder is tried after it,
    // each would cost seconds of look-ups for nothing.
    if (m_pEngineLink->IsEngineEnded()) {
        folder.notRead = EngineEndedReason(*m_pEngineLink);
        return false;
    }
    if (!m_pEngineLink->SendFolderName(target)) {
        // None of its items is sent: the engine has no folder for them, or did not say where they
        // would go.
        const QString reason = m_pEngineLink->GetFolderPlacement().reason;
        folder.notRead = m_pEngineLink->IsEngineEnded() ? EngineEndedReason(*m_pEngineLink)
                         : reason.isEmpty()
                             ? QStringLiteral("the engine did not take the folder")
                             : QStringLiteral("the engine has no folder for its items: ") + reason;
        return false;
    }
    // A folder the engine could not make takes its items where its walk stopped: the account says so.
    const EngineFolderPlacement& placement = m_pEngineLink->GetFolderPlacement();
    if (!placement.madeAsAsked) {
        folder.placedElsewhere = true;
        folder.placedIn = placement.placedIn;
        folder.placementReason = placement.reason;
    }
    // The items' bodies and attachments go into the exchange folder the engine of this run reads.
    m_pReader->SetEngineLink(m_pEngineLink);
    // The Notes path, not the target, names the folder to read.
    m_pReader->m_pFolderAccount = &folder;
    const bool migrated = m_pReader->OpenAndMigrateFolder(notesFolderPath);
    m_pReader->m_pFolderAccount = nullptr;
    return migrated;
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
