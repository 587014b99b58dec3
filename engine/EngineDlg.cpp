#include "EngineDlg.h"

#include "EngineReplies.h"
#include "ExchangeFileReader.h"
#include "GWSession.h"
#include "GuardedCall.h"
#include "Login.h"
#include "MailboxTemplates.h"
#include "OsMessageBox.h"
#include "StarterReport.h"

#include <QThread>

#include <csignal>

#include <memory>

quint64 g_ownerHwnd = 0;

namespace {
// Makes the record a fresh copy of the received one, as far as anything reads it: the header of a
// fresh record (all zero, Format 1, Size 0) and every field after it taken from the message, each
// text ending inside its array. Null when the buffer has no memory.
template <typename Record>
CEngineRecord* CopyItemRecord(const EngineRecordBuffer<Record>& buffer, quint32 type,
                              const QByteArray& data) {
    Record* record = buffer.Get();
    if (!record)
        return nullptr;
    ClearItemRecord(record);
    CopyReceivedItemRecord(type, data.constData(), record);
    return &record->Header;
}
} // namespace

CEngineDlg::CEngineDlg(QObject* parent) : QObject(parent) {
    // A client still running would hold the mailbox files: ask it once to close, without waiting.
    const OsWindowHandle client = FindWindow(GROUPWISE_CLIENT_WINDOW_CLASS, QString());
    if (!client.isNull())
        SendMessageTimeout(client, WM_CLOSE, 0, CLIENT_WINDOW_ANSWER_TIMEOUT_MS);
    for (const QString& directory : MailboxDirectories())
        m_pMailboxDirs << directory;
    m_window.SetHandler([this](OsMessage& message) { return OnMessage(message); });
}

CEngineDlg::~CEngineDlg() {
    if (m_window.IsCreated())
        OnDestroy();
}

bool CEngineDlg::OnInitDialog(const QString& commandLine) {
    const int marker = commandLine.indexOf(GUID_TITLE_MARKER);
    if (marker < 0)
        return false;
    m_pRecord = nullptr;
    if (m_window.Create(ENGINE_WINDOW_CLASS, commandLine.mid(marker)))
        return true;
    // Nobody can find an engine without its window: the starter learns why from the report.
    ReportToStarter({EngineReportEntry::Refused, m_window.ErrorText(), QString(), QString(), QString()});
    return false;
}

int CEngineDlg::DoModal(const QString& commandLine) {
    if (!OnInitDialog(commandLine))
        return 0;
    if (!m_bEnded) {
        QEventLoop loop;
        m_pModalLoop = &loop;
        loop.exec();
        m_pModalLoop = nullptr;
    }
    OnDestroy();
    return m_nModalResult;
}

void CEngineDlg::EndDialog(int result) {
    m_nModalResult = result;
    m_bEnded = true;
    // The loop ends once the handler that called this has returned, so its reply still goes back.
    if (m_pModalLoop)
        m_pModalLoop->exit(result);
}

QString CEngineDlg::GetWindowTitle() const {
    return m_window.Title();
}

qint32 CEngineDlg::OnMessage(OsMessage& message) {
    switch (message.message) {
    case WM_COPYDATA:
        return OnCopyData(message);
    case WM_CLOSE:
        OnClose();
        return 0;
    default:
        return 0;
    }
}

qint32 CEngineDlg::OnCopyData(OsMessage& message) {
    g_ownerHwnd = message.wParam;
    // Too short to hold a header: nothing to read a format from, so it is refused like a wrong one.
    if (message.data.size() < qsizetype(ENGINE_RECORD_HEADER_SIZE))
        return 0;
    CEngineRecord header;
    std::memcpy(&header, message.data.constData(), sizeof header);
    if (header.Format.Get() != ENGINE_RECORD_FORMAT)
        return 0;
    // The bytes go to the dispatcher, which makes its copy of an item record in place.
    return DispatchRecord(message.dwData, std::move(message.data));
}

qint32 CEngineDlg::DispatchRecord(quint64 type, QByteArray data) {
    const quint32 size = quint32(data.size());
    switch (type) {
    case ENGINE_RECORD_SETTINGS:
        if (size != ENGINE_RECORD_SETTINGS_SIZE)
            return 0;
        std::memcpy(reinterpret_cast<unsigned char*>(&m_settings) + ENGINE_RECORD_HEADER_SIZE,
                    data.constData() + ENGINE_RECORD_HEADER_SIZE, size - ENGINE_RECORD_HEADER_SIZE);
        TerminateRecordTexts(type, &m_settings);
        return OnSettingsReceived();
    case ENGINE_RECORD_FOLDER:
        if (size != ENGINE_RECORD_FOLDER_SIZE)
            return 1;
        std::memcpy(&m_folder.FolderPath, data.constData() + ENGINE_RECORD_HEADER_SIZE,
                    sizeof m_folder.FolderPath);
        TerminateRecordTexts(type, &m_folder);
        // 0 when the folder asked for is not the current one now; the report says where its items
        // go instead, and why.
        return OnFolderReceived();
    case ENGINE_RECORD_MAIL:
    case ENGINE_RECORD_APPOINTMENT:
    case ENGINE_RECORD_TASK:
    case ENGINE_RECORD_CONTACT:
    case ENGINE_RECORD_NOTE: {
        m_itemShortfall = ItemShortfall();
        // A record of another size is no item of its kind: nothing of it is read, and the attachment
        // list its sender wrote for it goes, so it cannot become the next item's.
        if (size != EngineRecordSize(type)) {
            GuardedStep([] { DiscardAttachments(); });
            m_itemShortfall.refusal =
                QStringLiteral("its record has %1 bytes where a record of its kind has %2")
                    .arg(size)
                    .arg(EngineRecordSize(type));
            ReportToStarter(
                {EngineReportEntry::ItemNotWritten, m_itemShortfall.refusal, QString(), QString()});
            return ENGINE_REPLY_NOT_WRITTEN;
        }
        m_pRecord = TakeItemRecord(quint32(type), &data);
        const qint32 reply = WriteItem(quint32(type));
        m_pRecord = nullptr;
        static const int holdAfter = qEnvironmentVariableIntValue(ENGINE_HOLD_AFTER_ITEM_ENV);
        if (++m_nItemRecordsHandled == holdAfter)
            ::raise(SIGSTOP);
        return reply;
    }
    case ENGINE_RECORD_LOGOUT:
        Logout();
        return 1;
    case ENGINE_RECORD_FINISH:
        CloseSequence();
        return 1;
    default:
        return 1;
    }
}

qint32 CEngineDlg::WriteItem(quint32 type) {
    // The reply tells the sender whether the item is in the store: 0 when its writer could not make
    // it, or when the store refused any part of it (a full disk, a read-only store); 2 when it is
    // there without a part the engine could not carry (a body file it cannot read, an attachment it
    // cannot take).
    const quint64 storeFailuresBefore = GWStoreFailureCount();
    GWClearStoreFailureText();
    qint32 made = 0;
    switch (type) {
    case ENGINE_RECORD_MAIL:
        made = OnMailItem();
        break;
    case ENGINE_RECORD_APPOINTMENT:
        made = OnAppointmentItem();
        break;
    case ENGINE_RECORD_TASK:
        made = OnTaskItem();
        break;
    case ENGINE_RECORD_CONTACT:
        made = OnContactItem();
        break;
    default:
        made = OnNoteItem();
        break;
    }
    if (GWStoreFailureCount() != storeFailuresBefore) {
        const QString reason = GWFirstStoreFailureText();
        m_itemShortfall.refusal = QStringLiteral("the mailbox store could not take it: ") +
                                  (reason.isEmpty() ? QStringLiteral("no reason given") : reason);
    } else if (made == 0 && m_itemShortfall.refusal.isEmpty()) {
        m_itemShortfall.refusal = QStringLiteral("the item could not be made");
    }
    if (made == 0 || GWStoreFailureCount() != storeFailuresBefore) {
        ReportToStarter({EngineReportEntry::ItemNotWritten, m_itemShortfall.refusal, QString(), QString()});
        return ENGINE_REPLY_NOT_WRITTEN;
    }
    if (m_itemShortfall.missingParts.isEmpty())
        return ENGINE_REPLY_WRITTEN;
    for (const auto& [what, why] : std::as_const(m_itemShortfall.missingParts))
        ReportToStarter({EngineReportEntry::PartMissing, why, QString(), QString(), what});
    return ENGINE_REPLY_WRITTEN_WITHOUT_PART;
}

CEngineRecord* CEngineDlg::TakeItemRecord(quint32 type, QByteArray* data) {
    CEngineRecord* record = nullptr;
    switch (type) {
    case ENGINE_RECORD_MAIL:
        record = CopyItemRecord(m_mailRecord, type, *data);
        break;
    case ENGINE_RECORD_APPOINTMENT:
        record = CopyItemRecord(m_appointmentRecord, type, *data);
        break;
    case ENGINE_RECORD_TASK:
        record = CopyItemRecord(m_taskRecord, type, *data);
        break;
    case ENGINE_RECORD_CONTACT:
        record = CopyItemRecord(m_contactRecord, type, *data);
        break;
    default:
        record = CopyItemRecord(m_noteRecord, type, *data);
        break;
    }
    if (record)
        return record;
    // No memory of its own for the copy: the record is made in the received bytes (copied once when
    // the window keeps its reference to them).
    record = reinterpret_cast<CEngineRecord*>(data->data());
    std::memset(record->Reserved, 0, sizeof record->Reserved);
    record->Size = 0;
    record->Format = int16_t(ENGINE_RECORD_FORMAT);
    EndRecordTexts(type, record);
    return record;
}

qint32 CEngineDlg::OnSettingsReceived() {
    // A second settings record starts a new mailbox: nothing more may go into the one before.
    if (m_pSession || m_pAccount)
        Logout();
    m_strRemoteMailboxPath = m_settings.RemoteMailboxPath.Get();
    m_strErrorText.clear();
    QString fault = MailboxPathFault(m_strRemoteMailboxPath);
    if (fault.isEmpty())
        fault = MailboxNameFault(m_strRemoteMailboxPath);
    const int mode = m_settings.Mode;
    const QString cachingPath = m_settings.CachingMailboxPath.Get();
    // The caching mailbox path goes between double quotes into the client switch as well.
    if (fault.isEmpty() && (mode == LOGIN_MODE_POST_OFFICE || mode == LOGIN_MODE_CACHING) &&
        cachingPath.contains('"'))
        fault =
            QStringLiteral("The caching mailbox path \"%1\" holds a double quote, which would end the path "
                           "early in the client switch and open another mailbox.")
                .arg(cachingPath);
    if (!fault.isEmpty()) {
        SetErrorText(fault);
        EndDialog(0);
        return 0;
    }
    CreateRemoteMailbox(m_strRemoteMailboxPath);
    if (Login()) {
        // The starter names the mailbox this run wrote, which may carry a number the engine added.
        EngineReportEntry made;
        made.kind = EngineReportEntry::MailboxMade;
        made.madePath = m_strRemoteMailboxPath;
        ReportToStarter(made);
        return 1;
    }
    // A mailbox that could not be made is why its login failed: the starter is told which folder
    // or file could not be written, and why.
    if (!m_strMailboxFault.isEmpty())
        SetErrorText(m_strMailboxFault);
    Logout();
    // Nobody will ever open a mailbox whose login failed: the folder made for it goes again, so a
    // failed run leaves nothing half made behind.
    if (m_bMailboxFolderMade) {
        DeleteDirectoryTree(m_strRemoteMailboxPath);
        m_bMailboxFolderMade = false;
    }
    EndDialog(0);
    return 0;
}

void CEngineDlg::SetErrorText(const QString& text) {
    m_strErrorText = text;
    ReportToStarter({EngineReportEntry::Refused, text, QString(), QString(), QString()});
}

qint32 CEngineDlg::OnFolderReceived() {
    return OpenFolderPath(m_folder.FolderPath.Get()) ? 1 : 0;
}

qint32 CEngineDlg::OnMailItem() {
    return WriteMail(*reinterpret_cast<const CEngineMailRecord*>(m_pRecord)) ? 1 : 0;
}
qint32 CEngineDlg::OnAppointmentItem() {
    return WriteAppointment(*reinterpret_cast<const CEngineAppointmentRecord*>(m_pRecord)) ? 1 : 0;
}
qint32 CEngineDlg::OnTaskItem() {
    return WriteTask(*reinterpret_cast<const CEngineTaskRecord*>(m_pRecord)) ? 1 : 0;
}
qint32 CEngineDlg::OnContactItem() {
    return WriteContact(*reinterpret_cast<const CEngineContactRecord*>(m_pRecord)) ? 1 : 0;
}
qint32 CEngineDlg::OnNoteItem() {
    return WriteNote(*reinterpret_cast<const CEngineNoteRecord*>(m_pRecord)) ? 1 : 0;
}

void CEngineDlg::Logout() {
    // Each step on its own: a fault in one never keeps the next from running.
    GuardedStep([&] { m_pAddressBook.reset(); });
    GuardedStep([&] {
        m_pFolder.reset();
        m_strFolderPath.clear();
    });
    GuardedStep([&] {
        if (!m_pAccount)
            return;
        FlushAccount();
        m_pAccount.reset();
    });
    GuardedStep([&] {
        if (!m_pSession)
            return;
        const std::shared_ptr<CGWSession> session = std::move(m_pSession);
        m_pSession.reset();
        session->Logout();
    });

    // A client still working on the remote mailbox would hold its files: offer to close it.
    const OsWindowHandle client = FindWindow(GROUPWISE_CLIENT_WINDOW_CLASS, GROUPWISE_REMOTE_WINDOW_TITLE);
    if (client.isNull())
        return;
    if (OsMessageBox(GROUPWISE_RUNNING_QUESTION, ENGINE_PROGRAM_NAME, MB_YESNO) != IDYES)
        return;
    SendMessageTimeout(client, WM_ACTIVATE, WA_ACTIVE, CLIENT_WINDOW_ANSWER_TIMEOUT_MS);
    SendMessageTimeout(client, WM_CLOSE, 0, CLIENT_WINDOW_ANSWER_TIMEOUT_MS);
    if (FindWindow(GROUPWISE_CLIENT_WINDOW_CLASS, GROUPWISE_REMOTE_WINDOW_TITLE).isNull())
        QThread::msleep(CLIENT_WINDOW_CLOSED_PAUSE_MS);
}

void CEngineDlg::CloseSequence() {
    DeleteDirectoryTree(GetEngineTempFolder());
    Logout();
    CloseClientWindows();
}

void CEngineDlg::CloseClientWindows() {
    for (int round = 0; round < CLIENT_WINDOW_CLOSE_ROUNDS; ++round) {
        const OsWindowHandle client = FindWindow(GROUPWISE_CLIENT_WINDOW_CLASS, QString());
        if (client.isNull())
            return;
        // A window that did not answer and is still there is hung: it would be found first again in
        // every round, each waiting in vain.
        if (!SendMessageTimeout(client, WM_CLOSE, 0, CLIENT_WINDOW_ANSWER_TIMEOUT_MS) &&
            FindWindow(GROUPWISE_CLIENT_WINDOW_CLASS, QString()) == client)
            return;
        QThread::msleep(CLIENT_WINDOW_CLOSE_PAUSE_MS);
    }
}

void CEngineDlg::OnClose() {
    CloseSequence();
    EndDialog(2); // IDCANCEL, as a dialog's default close handling ends it
}

void CEngineDlg::OnDestroy() {
    m_window.Destroy();
    DeleteDirectoryTree(GetEngineTempFolder());
}
