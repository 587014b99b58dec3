/*
 * Runs the migration worker's calls against one Notes reader and one folder mapper, with no main
 * window. The constructor opens the reader's session and gives the mapper the reader; every
 * StartEngine builds a new engine link and points the mapper at it, and the destructor detaches
 * the mapper before closing the session. Folder listing and reader errors come from the reader,
 * folder migration goes through the mapper, and the engine's error text comes from the current
 * link.
 */
#pragma once
// The main frame's facade for the migration worker, as the migration driver does the same work: one
// reader, one folder mapper, a new engine link per engine start. Tests and the step benchmark run the
// worker on it without a main window.
#include "EngineLink.h"
#include "FolderMapper.h"
#include "LotusNotesReader.h"
#include "MigrationWorker.h"

#include <memory>

class ReaderFacade : public IMigrationFacade {
public:
    explicit ReaderFacade(const QString& destination) : m_destination(destination) {
        m_bSession = m_reader.InitSession();
        m_mapper.m_pReader = &m_reader;
    }
    ~ReaderFacade() override {
        m_mapper.m_pEngineLink = nullptr;
        m_reader.CloseSession();
    }
    void SetNsfPath(const QString& path) override { m_nsf = path; }
    QString GetNsfPath() const override { return m_nsf; }
    void SetServerName(const QString& server) override { m_server = server; }
    void SetGroupName(const QString& name) override { m_group = name; }
    bool StartEngine() override {
        // The mapper is cleared before the old link is freed by the reassignment below, so it
        // never points at a destroyed link.
        m_mapper.m_pEngineLink = nullptr;
        m_link = std::make_unique<CEngineLink>();
        m_mapper.m_pEngineLink = m_link.get();
        // The remote mailbox path is built from the destination, group and NSF path, so
        // SetGroupName and SetNsfPath take effect only if they come before this call.
        return m_link->StartEngine(4, {}, {}, {}, {}, {}, {},
                                   RemoteMailboxPath(m_destination, m_group, m_nsf), {}, {}, {}, 0, {}, 0, 0);
    }
    void StopEngine() override {
        if (m_link)
            m_link->StopEngine();
    }
    bool EnumerateFolders(QStringList* folders) override {
        return m_reader.OpenDatabase(m_nsf, m_server, folders, true);
    }
    QList<QPair<QString, QString>> GetUnlistedFolders() override { return m_reader.m_unlistedFolders; }
    QString GetReaderErrorText() override { return m_reader.GetErrorText(); }
    // Before any engine start there is no link, and the text is empty.
    QString GetLastErrorText() override { return m_link ? m_link->GetErrorText() : QString(); }
    bool MigrateFolder(const QString& folderPath, FolderAccount* account) override {
        return m_mapper.MigrateFolder(folderPath, account);
    }
    void LoadUserFolderMap() override { m_mapper.LoadUserFolderMap(); }
    void NotifyMigrationFinished() override { m_mapper.NotifyMigrationFinished(); }
    void SetRunControls(IPercentProgressCtrl* overall, IPercentProgressCtrl* item,
                        const MigrationOptions* options) override {
        m_reader.m_pOverallProgress = overall;
        m_reader.m_pItemProgress = item;
        m_reader.SetMigrationOptions(options);
    }
    void CancelReader() override { m_reader.m_bCancel = true; }

    CLotusNotesReader m_reader;
    // Holds InitSession's result and is public, so a user of the facade can see whether the
    // session opened.
    bool m_bSession = false;

private:
    CFolderMapper m_mapper;
    std::unique_ptr<CEngineLink> m_link;
    QString m_destination, m_nsf, m_server, m_group;
};
