#include "EngineLink.h"

#include "OsGuid.h"
#include "OsPaths.h"
#include "OsProcess.h"

#include <QFileInfo>
#include <QThread>

std::atomic<int> g_bEngineReachable{1};
std::atomic<int> g_bContactSent{0};
std::atomic<ISaveStepStop*> g_pSaveStepFrame{nullptr};
std::atomic<quint64> g_mainFrameWindow{0};

bool CEngineLink::StartEngine(int mode, const QString& userId, const QString& password,
                              const QString& serverAddress, const QString& serverPort,
                              const QString& clientCommandLine, const QString& cachingMailboxPath,
                              const QString& remoteMailboxPath, const QString& networkUser,
                              const QString& networkPassword, const QString& networkSharePath,
                              quint8 useProxy, const QString& proxyUserId, quint8 reservedFlag1,
                              quint8 reservedFlag2) {
    const QString enginePath = GetExeFolder() + ENGINE_FILE_NAME;
    // The title is kept before the file check, so it is set even when the start fails.
    m_strWindowTitle = ENGINE_TITLE_PREFIX + NewGuidText();
    // A path or command line that does not fit its field would put the mailbox somewhere else; such
    // a run is refused before any engine is started.
    using Settings = CEngineSettingsRecord;
    QString tooLong;
    if (!FitsField<decltype(Settings::RemoteMailboxPath)>(remoteMailboxPath,
                                                          QStringLiteral("The mailbox path"), &tooLong) ||
        !FitsField<decltype(Settings::CachingMailboxPath)>(
            cachingMailboxPath, QStringLiteral("The caching mailbox path"), &tooLong) ||
        !FitsField<decltype(Settings::ClientCommandLine)>(
            clientCommandLine, QStringLiteral("The client command line"), &tooLong) ||
        !FitsField<decltype(Settings::NetworkSharePath)>(
            networkSharePath, QStringLiteral("The network share path"), &tooLong)) {
        SetErrorText(tooLong);
        return false;
    }
    if (!QFileInfo(enginePath).isFile()) {
        SetErrorText(ENGINE_ERROR_NO_FILE);
        return false;
    }
    m_strEnginePath = enginePath;
    StartDetachedProcess(enginePath, {m_strWindowTitle});
    QThread::msleep(ENGINE_START_PAUSE_MS);
    if (FindEngineWindow(m_strWindowTitle).isNull()) {
        SetErrorText(ENGINE_ERROR_NO_WINDOW);
        return false;
    }

    CEngineSettingsRecord settings;
    settings.Mode = mode;
    settings.UserId.Set(userId);
    settings.Password.Set(password);
    settings.ServerAddress.Set(serverAddress);
    settings.ServerPort.Set(serverPort);
    settings.ClientCommandLine.Set(clientCommandLine);
    settings.CachingMailboxPath.Set(cachingMailboxPath);
    settings.RemoteMailboxPath.Set(remoteMailboxPath);
    settings.NetworkUser.Set(networkUser);
    settings.NetworkPassword.Set(networkPassword);
    settings.NetworkSharePath.Set(networkSharePath);
    settings.UseProxy = useProxy;
    settings.ProxyUserId.Set(proxyUserId);
    settings.ReservedFlag1 = reservedFlag1;
    settings.ReservedFlag2 = reservedFlag2;
    // A refused login leaves the error text as it was; the caller shows its own message.
    return SendToEngine(m_strWindowTitle, ENGINE_RECORD_SETTINGS, ENGINE_RECORD_SETTINGS_SIZE, &settings,
                        &m_strErrorText);
}

bool CEngineLink::SendFolderName(const QString& folderPath) {
    CEngineFolderRecord record;
    record.FolderPath.Set(folderPath);
    return SendToEngine(m_strWindowTitle, ENGINE_RECORD_FOLDER, ENGINE_RECORD_FOLDER_SIZE, &record,
                        &m_strErrorText);
}

bool CEngineLink::SendRecord(CEngineRecord* record, quint16 type) {
    g_bContactSent = 0;
    if (!record)
        return false;
    const int32_t size = record->Size;
    switch (type) {
    case ENGINE_RECORD_MAIL:
    case ENGINE_RECORD_APPOINTMENT:
    case ENGINE_RECORD_TASK:
    case ENGINE_RECORD_CONTACT:
    case ENGINE_RECORD_NOTE:
        if (uint32_t(size) != EngineRecordSize(type))
            return false;
        record->Format = int16_t(ENGINE_RECORD_FORMAT);
        if (type == ENGINE_RECORD_CONTACT)
            g_bContactSent = 1;
        if (!SendToEngine(m_strWindowTitle, type, size, record, &m_strErrorText))
            return false;
        ++m_nItemRecordsDelivered;
        return true;
    case ENGINE_RECORD_LOGOUT:
        if (size != 0)
            return false;
        return SendToEngine(m_strWindowTitle, type, ENGINE_RECORD_HEADER_SIZE, record, &m_strErrorText);
    case ENGINE_RECORD_FINISH: {
        if (size != 0 || m_strWindowTitle.isEmpty())
            return false;
        const bool sent =
            SendToEngine(m_strWindowTitle, type, ENGINE_RECORD_HEADER_SIZE, record, &m_strErrorText);
        StopEngine();
        return sent;
    }
    default:
        return false;
    }
}

void CEngineLink::StopEngine() {
    if (m_strWindowTitle.isEmpty())
        return;
    const OsWindowHandle window = FindEngineWindow(m_strWindowTitle);
    if (!window.isNull())
        SendMessage(window, WM_CLOSE, 0);
    CloseThreadConnections();
    if (!m_strEnginePath.isEmpty())
        KillProcessesByName(m_strEnginePath);
}

OsWindowHandle FindEngineWindow(const QString& title) {
    OsWindowHandle window = FindWindow(QString(), title);
    for (int retry = 0; window.isNull() && retry < ENGINE_LOOKUP_RETRIES; ++retry) {
        QThread::msleep(ENGINE_LOOKUP_PAUSE_MS);
        window = FindWindow(QString(), title);
    }
    return window;
}

bool SendToEngine(const QString& title, int type, int size, const void* record, QString* errorText) {
    const OsWindowHandle window = FindEngineWindow(title);
    if (window.isNull()) {
        if (errorText)
            *errorText = ENGINE_ERROR_NO_WINDOW;
        g_bEngineReachable = 0;
        if (ISaveStepStop* step = g_pSaveStepFrame.load())
            step->RaiseStopFlag();
        return false;
    }
    g_bEngineReachable = 1;
    qint32 result = 0;
    if (!SendCopyData(window, g_mainFrameWindow.load(), quint64(type), record, quint32(size), &result))
        return false;
    return result != 0;
}

void KillProcessesByName(const QString& exePath) {
    KillProcessesByExePath(exePath);
}

qint64 FindProcessByExeName(const QString& exePath) {
    return FindProcessByExePath(exePath);
}
