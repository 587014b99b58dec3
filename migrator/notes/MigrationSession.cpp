#include "MigrationSession.h"

#include "EngineLink.h"
#include "FolderMapper.h"
#include "LotusNotesReader.h"

CMigrationSession::CMigrationSession(CLotusNotesReader& reader, CFolderMapper& mapper,
                                     std::atomic<CEngineLink*>& link)
    : m_reader(reader), m_mapper(mapper), m_link(link) {
    m_mapper.m_pReader = &m_reader;
}

CMigrationSession::~CMigrationSession() {
    m_mapper.m_pEngineLink = nullptr;
    m_reader.SetEngineLink(nullptr);
    delete m_link.exchange(nullptr);
}

CEngineLink* CMigrationSession::ReplaceEngineLink() {
    m_mapper.m_pEngineLink = nullptr;
    m_reader.SetEngineLink(nullptr);
    delete m_link.exchange(nullptr);
    auto* link = new CEngineLink;
    m_link = link;
    m_mapper.m_pEngineLink = link;
    return link;
}

bool CMigrationSession::StartEngine(const QString& remoteMailboxPath) {
    CEngineLink* link = m_link.load();
    if (!link)
        return false;
    const QString empty;
    return link->StartEngine(4, empty, empty, empty, empty, empty, empty, remoteMailboxPath, empty, empty,
                             empty, 0, empty, 0, 0);
}

void CMigrationSession::StopEngine() {
    if (CEngineLink* link = m_link.load())
        link->StopEngine();
}

bool CMigrationSession::MigrateFolder(const QString& notesFolderPath, FolderAccount* account) {
    m_mapper.m_pEngineLink = m_link.load();
    return m_mapper.MigrateFolder(notesFolderPath, account);
}

void CMigrationSession::NotifyMigrationFinished() {
    m_mapper.m_pEngineLink = m_link.load();
    m_mapper.NotifyMigrationFinished();
}

void CMigrationSession::SetRunControls(IPercentProgressCtrl* overall, IPercentProgressCtrl* item,
                                       const MigrationOptions* options) {
    m_reader.m_pOverallProgress = overall;
    m_reader.m_pItemProgress = item;
    m_reader.SetMigrationOptions(options);
}
