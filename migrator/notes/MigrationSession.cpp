/*
 * Serializes a run's use of one Notes reader, its folder mapper and an engine link held through a
 * shared atomic pointer. Every reader or mapper call takes the reader lock; starting and stopping
 * the engine take the engine lock, and StartEngine then takes the reader lock inside it, so the
 * order is engine before reader. Each StartEngine deletes the previous link and makes a new one,
 * which later calls read back through the atomic. The status getters read the atomic without
 * either lock and give empty or false before any start.
 */
#include "MigrationSession.h"

#include "EngineLink.h"
#include "FolderMapper.h"
#include "RunAccount.h"

#include <QMutexLocker>

#include <utility>

CMigrationSession::CMigrationSession(CLotusNotesReader& reader, CFolderMapper& mapper,
                                     std::atomic<CEngineLink*>& link, QMutex* readerLock, QMutex* engineLock)
    : m_reader(reader), m_mapper(mapper), m_link(link), m_pReaderLock(readerLock), m_pEngineLock(engineLock) {
    // The mapper reads documents through this session's reader for the session's whole life.
    m_mapper.m_pReader = &m_reader;
}

// The pointers in the mapper and the reader are cleared before the link is deleted, so neither
// keeps an address that is already freed.
CMigrationSession::~CMigrationSession() {
    m_mapper.m_pEngineLink = nullptr;
    m_reader.SetEngineLink(nullptr);
    delete m_link.exchange(nullptr);
}

// Runs under the reader lock so no reader or mapper call is using the old link while it is
// deleted. Only the mapper receives the new link; the reader's link stays null.
CEngineLink* CMigrationSession::ReplaceEngineLink() {
    QMutexLocker lock(m_pReaderLock);
    m_mapper.m_pEngineLink = nullptr;
    m_reader.SetEngineLink(nullptr);
    delete m_link.exchange(nullptr);
    auto* link = new CEngineLink;
    m_link = link;
    m_mapper.m_pEngineLink = link;
    return link;
}

bool CMigrationSession::StartEngine(const QString& remoteMailboxPath, const StopToken& stop) {
    QMutexLocker engine(m_pEngineLock);
    // Replacing the link while the engine lock is held keeps StopEngine from reaching a link that
    // is being deleted.
    CEngineLink* link = ReplaceEngineLink();
    link->SetRunStop(stop);
    const QString empty;
    return link->StartEngine(4, empty, empty, empty, empty, empty, empty, remoteMailboxPath, empty, empty,
                             empty, 0, empty, 0, 0);
}

QString CMigrationSession::StartError() const {
    const CEngineLink* link = m_link.load();
    return link ? link->GetErrorText() : QString();
}

bool CMigrationSession::WasStartRefused() const {
    const CEngineLink* link = m_link.load();
    return link && link->WasStartRefused();
}

QString CMigrationSession::MailboxFolder() const {
    const CEngineLink* link = m_link.load();
    return link ? link->GetMailboxFolder() : QString();
}

bool CMigrationSession::IsEngineGone() const {
    const CEngineLink* link = m_link.load();
    return link && link->IsEngineGone();
}

void CMigrationSession::StopEngine() {
    QMutexLocker engine(m_pEngineLock);
    if (CEngineLink* link = m_link.load())
        link->StopEngine();
}

void CMigrationSession::NotifyMigrationFinished() {
    QMutexLocker lock(m_pReaderLock);
    // The mapper is pointed at the current link again before the finish record, as in
    // MigrateFolder.
    m_mapper.m_pEngineLink = m_link.load();
    m_mapper.NotifyMigrationFinished();
}

bool CMigrationSession::OpenDatabase(const QString& path, const QString& server, QStringList* folders,
                                     QList<QPair<QString, QString>>* unlisted, QString* error,
                                     const StopToken& stop) {
    QMutexLocker lock(m_pReaderLock);
    // The reader's cancel flag and the run's stop are handed to CReaderOperation for the length of
    // this open.
    CReaderOperation operation(m_reader.m_bCancel, stop);
    const bool opened = m_reader.OpenDatabase(path, server, folders, true);
    *unlisted = m_reader.m_unlistedFolders;
    *error = opened ? QString() : m_reader.GetErrorText();
    return opened;
}

bool CMigrationSession::ReadFolderNoteIds(const QString& folder, std::vector<LNNOTEID>* noteIds,
                                          QString* error) {
    QMutexLocker lock(m_pReaderLock);
    // On failure `error` takes the reader's text; on success it is cleared, so a caller never sees
    // an earlier call's error.
    const bool read = m_reader.ReadFolderNoteIds(folder, noteIds);
    *error = read ? QString() : m_reader.GetErrorText();
    return read;
}

bool CMigrationSession::ReadDocumentNoteIds(std::vector<LNNOTEID>* noteIds, QString* error) {
    QMutexLocker lock(m_pReaderLock);
    const bool read = m_reader.ReadDocumentNoteIds(noteIds);
    *error = read ? QString() : m_reader.GetErrorText();
    return read;
}

QStringList CMigrationSession::ViewsNotListed() {
    QMutexLocker lock(m_pReaderLock);
    return m_reader.m_viewsNotListed;
}

QHash<LNNOTEID, DocumentOutcome> CMigrationSession::DocumentOutcomes() {
    QMutexLocker lock(m_pReaderLock);
    return m_reader.m_documentOutcomes;
}

AccountItem CMigrationSession::DescribeDocument(LNNOTEID noteId, const QString& reason) {
    QMutexLocker lock(m_pReaderLock);
    return m_reader.DescribeDocument(noteId, reason);
}

bool CMigrationSession::IsDeletionStub(LNNOTEID noteId) {
    QMutexLocker lock(m_pReaderLock);
    return m_reader.IsDeletionStub(noteId);
}

void CMigrationSession::CountDeletionStub(int index, LNNOTEID noteId, FolderAccount* account) {
    QMutexLocker lock(m_pReaderLock);
    m_reader.CountDeletionStub(index, noteId, *account);
}

void CMigrationSession::LoadUserFolderMap() {
    QMutexLocker lock(m_pReaderLock);
    m_mapper.LoadUserFolderMap();
}

QString CMigrationSession::TargetFolder(const QString& notesFolderPath) {
    QMutexLocker lock(m_pReaderLock);
    return m_mapper.MapTargetFolder(notesFolderPath);
}

bool CMigrationSession::MigrateFolder(const QString& notesFolderPath, FolderAccount* account,
                                      bool onlyNotYetHandled, const StopToken& stop) {
    QMutexLocker lock(m_pReaderLock);
    CReaderOperation operation(m_reader.m_bCancel, stop);
    m_mapper.m_pEngineLink = m_link.load();
    // The flag holds for this folder alone and is reset afterwards, so the next MigrateFolder
    // starts from false unless it asks again.
    m_reader.m_bOnlyDocumentsNotYetHandled = onlyNotYetHandled;
    const bool migrated = m_mapper.MigrateFolder(notesFolderPath, account);
    m_reader.m_bOnlyDocumentsNotYetHandled = false;
    return migrated;
}

void CMigrationSession::SetRunControls(IPercentProgressCtrl* overall, IPercentProgressCtrl* item) {
    QMutexLocker lock(m_pReaderLock);
    m_reader.m_pOverallProgress = overall;
    m_reader.m_pItemProgress = item;
}

bool CMigrationSession::SetRunOptions(const MigrationOptions* options, bool viewFolders) {
    QMutexLocker lock(m_pReaderLock);
    m_reader.SetMigrationOptions(options);
    // Returns the previous list-all-views setting, so the caller can put it back after the run.
    return std::exchange(m_reader.m_bListAllViews, viewFolders);
}
