#include "EngineLink.h"

#include "OsGuid.h"
#include "OsPaths.h"
#include "OsPrintableText.h"
#include "OsProcess.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QThread>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcLink, "pavrel.link", QtInfoMsg)

std::atomic<quint64> g_mainFrameWindow{0};

namespace {
// Whether the run's own values can go to the engine; false with the reason in *error. A path or
// command line that does not fit its field would put the mailbox somewhere else, and the engine
// refuses a mailbox path with a double quote (it would end the path inside the login command):
// saying so here names the cause instead of a failed login.
bool AreRunValuesSendable(const QString& clientCommandLine, const QString& cachingMailboxPath,
                          const QString& remoteMailboxPath, const QString& networkSharePath, QString* error) {
    using Settings = CEngineSettingsRecord;
    if (!FitsField<decltype(Settings::RemoteMailboxPath)>(remoteMailboxPath,
                                                          QStringLiteral("The mailbox path"), error) ||
        !FitsField<decltype(Settings::CachingMailboxPath)>(
            cachingMailboxPath, QStringLiteral("The caching mailbox path"), error) ||
        !FitsField<decltype(Settings::ClientCommandLine)>(clientCommandLine,
                                                          QStringLiteral("The client command line"), error) ||
        !FitsField<decltype(Settings::NetworkSharePath)>(networkSharePath,
                                                         QStringLiteral("The network share path"), error))
        return false;
    for (const QString& path : {remoteMailboxPath, cachingMailboxPath}) {
        if (path.contains(QLatin1Char('"'))) {
            *error = ENGINE_ERROR_QUOTE_IN_PATH.arg(path);
            return false;
        }
    }
    return true;
}
} // namespace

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
    m_bStartRefused = true;
    // Such a run is refused before any engine is started.
    QString refusal;
    if (!AreRunValuesSendable(clientCommandLine, cachingMailboxPath, remoteMailboxPath, networkSharePath,
                              &refusal)) {
        SetErrorText(refusal);
        return false;
    }
    if (!QFileInfo(enginePath).isFile()) {
        m_bStartRefused = false;
        SetErrorText(ENGINE_ERROR_NO_FILE);
        return false;
    }
    m_strEnginePath = enginePath;
    if (!PrepareRunFolders())
        return false;
    if (!LaunchEngine(enginePath)) {
        // The engine was ended already: its folder goes now, not when the program ends.
        RemoveExchangeFolder();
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
    if (SendSettings(settings))
        return true;
    // A refused start ends its engine (it ends by itself after a failed login) and removes the run's
    // exchange folder at once: nothing is sent to it any more.
    StopEngine();
    return false;
}

bool CEngineLink::PrepareRunFolders() {
    // Windows live in the runtime folder: one that is refused would only make the engine's window
    // impossible to find, so the run does not start, and says why.
    QString runtimeError;
    if (GetRuntimeFolder(&runtimeError).isEmpty()) {
        SetErrorText(ENGINE_ERROR_NO_WINDOW + QStringLiteral(": ") + runtimeError);
        return false;
    }
    // Bodies and attachments pass through a folder made new for this run: without it every item
    // would arrive without them, so the run does not start.
    QString folderError;
    m_strExchangeFolder = CreateRunExchangeFolder(&folderError);
    if (m_strExchangeFolder.isEmpty()) {
        SetErrorText(folderError);
        return false;
    }
    return true;
}

bool CEngineLink::LaunchEngine(const QString& enginePath) {
    m_bStartRefused = false;
    StartDetachedProcess(enginePath, {m_strWindowTitle}, &m_nEnginePid,
                         {QString::fromLatin1(EXCHANGE_FOLDER_ENV) + '=' + m_strExchangeFolder});
    // The engine is known by its start as well as its ID from here on: the stop ends this process
    // only, never one that took the ID after it ended, nor the engine of another run.
    m_strEngineIdentity = ProcessIdentity(m_nEnginePid);
    QThread::msleep(ENGINE_START_PAUSE_MS);
    m_window = FindEngineWindow(m_strWindowTitle);
    if (!m_window.isNull())
        return true;
    const QString reason = WindowFailureReason();
    // Nobody can reach an engine without its window: it is not left running (it would otherwise
    // wait for the end of this program).
    if (!m_strEngineIdentity.isEmpty())
        KillProcessByIdentity(m_strEngineIdentity);
    m_bStartRefused = !reason.isEmpty();
    SetErrorText(reason.isEmpty() ? ENGINE_ERROR_NO_WINDOW
                                  : ENGINE_ERROR_NO_WINDOW + QStringLiteral(": ") + reason);
    return false;
}

bool CEngineLink::SendSettings(const CEngineSettingsRecord& settings) {
    if (Send(ENGINE_RECORD_SETTINGS, ENGINE_RECORD_SETTINGS_SIZE, &settings)) {
        // The engine names the mailbox folder it made; without its word the path asked for stands.
        m_strMailboxFolder = settings.RemoteMailboxPath.Get();
        std::vector<EngineReportEntry> entries;
        TakeEngineReport(m_strExchangeFolder, &entries);
        for (const EngineReportEntry& entry : entries)
            if (entry.kind == EngineReportEntry::MailboxMade)
                m_strMailboxFolder = entry.madePath;
        while (m_strMailboxFolder.size() > 1 && m_strMailboxFolder.endsWith(QLatin1Char('/')))
            m_strMailboxFolder.chop(1);
        return true;
    }
    // The engine names what it refused (a mailbox path it will not use, a mailbox folder it cannot
    // make) in its report. A login that failed without a reason leaves the error text as it was; the
    // caller shows its own message.
    const QString reason = TakeRefusalReason();
    if (!reason.isEmpty()) {
        m_bStartRefused = true;
        SetErrorText(reason);
    }
    return false;
}

bool CEngineLink::SendFolderName(const QString& folderPath) {
    CEngineFolderRecord record;
    record.FolderPath.Set(folderPath);
    m_folderPlacement = EngineFolderPlacement();
    // The engine names the path as it arrived, which is the path the record holds.
    const QString sentPath = record.FolderPath.Get();
    const bool answered = Send(ENGINE_RECORD_FOLDER, ENGINE_RECORD_FOLDER_SIZE, &record);
    if (IsEngineEnded())
        return false;
    std::vector<EngineReportEntry> entries;
    TakeEngineReport(m_strExchangeFolder, &entries);
    bool placed = false;
    bool nowhere = false;
    for (const EngineReportEntry& entry : entries) {
        if (entry.kind != EngineReportEntry::FolderNotMade && entry.kind != EngineReportEntry::NoFolder)
            continue;
        // A line about another folder (one a report that could not be deleted still held) says
        // nothing about this one.
        if (entry.askedPath != sentPath) {
            qCWarning(lcLink).noquote()
                << "the engine's report names the folder" << PrintableText(entry.askedPath) << "where"
                << PrintableText(sentPath) << "was sent; the line is passed over";
            continue;
        }
        m_folderPlacement.madeAsAsked = false;
        m_folderPlacement.reason = entry.reason;
        if (entry.kind == EngineReportEntry::NoFolder) {
            nowhere = true;
            m_folderPlacement.placedIn.clear();
            qCInfo(lcLink).noquote() << "folder" << PrintableText(entry.askedPath)
                                     << "not opened, there is no folder for its items -"
                                     << PrintableText(entry.reason);
            continue;
        }
        nowhere = false;
        placed = true;
        m_folderPlacement.placedIn = entry.placedIn;
        qCInfo(lcLink).noquote() << "folder" << PrintableText(entry.askedPath) << "not made, its items go to"
                                 << (entry.placedIn.isEmpty() ? QStringLiteral("the root")
                                                              : PrintableText(entry.placedIn))
                                 << "-" << PrintableText(entry.reason);
    }
    // A folder answered 0 takes its items only where the engine said they go; without its word
    // nobody can tell where they would arrive, so none are sent.
    if (nowhere)
        return false;
    if (!answered && !placed) {
        m_folderPlacement.madeAsAsked = false;
        m_folderPlacement.placedIn.clear();
        return false;
    }
    return true;
}

QString CEngineLink::TakeRefusalReason() {
    std::vector<EngineReportEntry> entries;
    TakeEngineReport(m_strExchangeFolder, &entries);
    QString reason;
    for (const EngineReportEntry& entry : entries)
        if (entry.kind == EngineReportEntry::Refused)
            reason = entry.reason;
    if (!reason.isEmpty())
        qCWarning(lcLink).noquote() << "the engine refused the start:" << PrintableText(reason);
    return reason;
}

QString CEngineLink::WindowFailureReason() {
    // The engine reports a window it could not open; the runtime folder may also have become
    // unusable since this process checked it.
    QString reason = TakeRefusalReason();
    if (reason.isEmpty())
        GetRuntimeFolder(&reason);
    return reason;
}

bool CEngineLink::SendRecord(CEngineRecord* record, quint16 type) {
    if (!record)
        return false;
    const int32_t size = record->Size;
    switch (type) {
    case ENGINE_RECORD_MAIL:
    case ENGINE_RECORD_APPOINTMENT:
    case ENGINE_RECORD_TASK:
    case ENGINE_RECORD_CONTACT:
    case ENGINE_RECORD_NOTE:
        return SendItemRecord(record, type, size);
    case ENGINE_RECORD_LOGOUT:
        if (size != 0)
            return false;
        return Send(type, ENGINE_RECORD_HEADER_SIZE, record);
    case ENGINE_RECORD_FINISH: {
        if (size != 0 || m_strWindowTitle.isEmpty())
            return false;
        const bool sent = Send(type, ENGINE_RECORD_HEADER_SIZE, record);
        StopEngine();
        return sent;
    }
    default:
        return false;
    }
}

bool CEngineLink::SendItemRecord(CEngineRecord* record, quint16 type, int32_t size) {
    m_itemOutcome = EngineItemOutcome();
    if (uint32_t(size) != EngineRecordSize(type)) {
        m_itemOutcome.reason = QStringLiteral("its record has %1 bytes where a record of its kind has %2")
                                   .arg(size)
                                   .arg(EngineRecordSize(type));
        return false;
    }
    record->Format = int16_t(ENGINE_RECORD_FORMAT);
    constexpr qint32 NO_ANSWER = -1;
    qint32 reply = NO_ANSWER;
    bool requestSent = false;
    Send(type, size, record, &reply, &requestSent);
    switch (reply) {
    case NO_ANSWER:
        if (!requestSent) {
            m_itemOutcome.reason =
                m_bEngineGone ? ENGINE_ERROR_NO_WINDOW : QStringLiteral("the engine's window did not take it");
            return false;
        }
        // The engine had the whole record and did not answer: it may have written the item before it
        // went, so the item is not called lost.
        m_itemOutcome.kind = EngineItemOutcome::Unanswered;
        m_itemOutcome.reason =
            m_bEndedOnStop  ? QStringLiteral("the engine did not answer for it within %1 seconds of the "
                                             "run's stop and was ended")
                                 .arg(ENGINE_STOP_GRACE_MS / 1000)
            : m_bEngineGone ? QStringLiteral("the engine went away before it answered for it")
                            : QStringLiteral("the engine did not answer for it");
        return false;
    case ENGINE_REPLY_NOT_WRITTEN:
        m_itemOutcome.kind = EngineItemOutcome::NotWritten;
        TakeItemReport();
        return false;
    case ENGINE_REPLY_WRITTEN_WITHOUT_PART:
        m_itemOutcome.kind = EngineItemOutcome::WrittenWithoutPart;
        TakeItemReport();
        break;
    default: // 1, and any other answer that is not 0, says the item is in the store
        m_itemOutcome.kind = EngineItemOutcome::Written;
        break;
    }
    ++m_nItemRecordsDelivered;
    return true;
}

void CEngineLink::TakeItemReport() {
    std::vector<EngineReportEntry> entries;
    TakeEngineReport(m_strExchangeFolder, &entries);
    for (const EngineReportEntry& entry : entries) {
        if (entry.kind == EngineReportEntry::ItemNotWritten)
            m_itemOutcome.reason = entry.reason;
        else if (entry.kind == EngineReportEntry::PartMissing)
            m_itemOutcome.missingParts.append({entry.part, entry.reason});
    }
    // An engine that answered 2 without naming a part still left the item without one.
    if (m_itemOutcome.kind == EngineItemOutcome::WrittenWithoutPart && m_itemOutcome.missingParts.isEmpty())
        m_itemOutcome.missingParts.append(
            {QStringLiteral("a part"), QStringLiteral("the engine did not name it")});
}

bool CEngineLink::IsOwnEngineRunning() const {
    if (!m_strEngineIdentity.isEmpty())
        return LifeOfProcess(m_strEngineIdentity) != ProcessLife::Gone;
    return m_nEnginePid != 0 && IsProcessAlive(m_nEnginePid);
}

void CEngineLink::StopEngine() {
    if (m_strWindowTitle.isEmpty() || m_bStopped.exchange(true))
        return;
    // An engine known to be gone has no window to look for (seconds of look-ups otherwise).
    const bool engineGone = m_bEngineGone || m_bEndedOnStop || (m_nEnginePid != 0 && !IsOwnEngineRunning());
    if (!engineGone) {
        // The window the sends used; looked up once when they never found it. Every step is bounded:
        // an engine that does not answer the close is hung (or held) and is ended at once.
        const OsWindowHandle window = m_window.isNull() ? FindWindow(QString(), m_strWindowTitle) : m_window;
        CloseThreadConnections();
        const bool answered =
            !window.isNull() && SendMessageTimeout(window, WM_CLOSE, 0, ENGINE_CLOSE_ANSWER_MS);
        if (!window.isNull() && !answered)
            qCWarning(lcLink).noquote() << "the engine did not answer the close within"
                                        << ENGINE_CLOSE_ANSWER_MS << "ms; it is ended";
        // The engine ends by itself after the close and removes its window files on the way out;
        // it is ended by force only when it does not within the bound.
        if (answered && m_nEnginePid != 0) {
            QElapsedTimer waited;
            waited.start();
            while (IsOwnEngineRunning() && waited.elapsed() < ENGINE_EXIT_WAIT_MS)
                QThread::msleep(10);
        }
    }
    // Only the engine this link started, while it is still that process. Engines of other runs of
    // the same installation go on; an engine an earlier program left behind ends by itself when the
    // program that started it has ended.
    if (!m_strEngineIdentity.isEmpty() && !KillProcessByIdentity(m_strEngineIdentity))
        qCWarning(lcLink).noquote() << "the engine" << m_strEngineIdentity << "could not be ended";
    RemoveExchangeFolder();
}

bool CEngineLink::Send(int type, int size, const void* record, qint32* reply, bool* requestSent) {
    if (requestSent)
        *requestSent = false;
    // This link's engine was found gone, or ended: it does not come back, so it is not looked for
    // again (seconds of look-ups each time); the send fails as one to a missing window does.
    if (IsEngineEnded()) {
        m_strErrorText = ENGINE_ERROR_NO_WINDOW;
        return false;
    }
    // The run's stop ends a wait for an engine that does not answer.
    OsSendStop stop;
    const int stopFd = m_runStop ? m_runStop->WakeFd() : -1;
    stop.stopFd = stopFd;
    stop.graceMs = ENGINE_STOP_GRACE_MS;
    OsSendTrace trace;
    const bool sent = SendToEngine(m_strWindowTitle, &m_window, type, size, record, &m_strErrorText, reply,
                                   stopFd >= 0 ? &stop : nullptr, &trace);
    if (requestSent)
        *requestSent = trace.requestSent;
    if (!sent && trace.gaveUp) {
        EndEngineOnStop();
        return false;
    }
    if (!sent && m_window.isNull()) {
        m_bEngineGone = true;
        // The run ends at its next check: nothing more can be written.
        if (m_runStop)
            m_runStop->Stop();
    }
    return sent;
}

void CEngineLink::EndEngineOnStop() {
    m_bEndedOnStop = true;
    m_strErrorText = QStringLiteral("The engine did not answer within %1 seconds of the run's stop and was ended.")
                         .arg(ENGINE_STOP_GRACE_MS / 1000);
    qCWarning(lcLink).noquote() << "the engine" << m_strEngineIdentity << "did not answer within"
                                << ENGINE_STOP_GRACE_MS << "ms of the run's stop; it is ended";
    // Only this link's engine, while it is still that process: a held engine takes the signal too.
    if (!m_strEngineIdentity.isEmpty() && !KillProcessByIdentity(m_strEngineIdentity))
        qCWarning(lcLink).noquote() << "the engine" << m_strEngineIdentity << "could not be ended";
}

void CEngineLink::RemoveExchangeFolder() {
    if (m_strExchangeFolder.isEmpty())
        return;
    // Only while it is still the folder this link made: never through a link put in its place.
    if (!RemoveRunExchangeFolder(m_strExchangeFolder))
        qCWarning(lcLink).noquote() << "the exchange folder" << m_strExchangeFolder << "could not be removed";
    ForgetEngineReport(m_strExchangeFolder);
}

OsWindowHandle FindEngineWindow(const QString& title) {
    OsWindowHandle window = FindWindow(QString(), title);
    for (int retry = 0; window.isNull() && retry < ENGINE_LOOKUP_RETRIES; ++retry) {
        QThread::msleep(ENGINE_LOOKUP_PAUSE_MS);
        window = FindWindow(QString(), title);
    }
    return window;
}

namespace {
// A record of its full size goes without the unused rest of its text arrays: only what the engine
// reads of it is packed, a few hundred bytes of a mail record's 923,218 (the engine sees zeros
// where a text array's rest held anything). Other bytes go as they are.
bool SendRecordBytes(const OsWindowHandle& window, int type, int size, const void* record, qint32* result,
                     const OsSendStop* stop, OsSendTrace* trace) {
    thread_local std::vector<RecordSpan> recordSpans;
    thread_local std::vector<PayloadSpan> spans;
    if (size <= 0 || uint32_t(size) != EngineRecordSize(uint32_t(type)) ||
        !RecordFilledSpans(uint32_t(type), record, &recordSpans))
        return SendCopyData(window, g_mainFrameWindow.load(), quint64(type), record, quint32(size), result, stop,
                            trace);
    spans.clear();
    for (const RecordSpan& span : recordSpans)
        spans.push_back({span.offset, span.size});
    return SendCopyData(window, g_mainFrameWindow.load(), quint64(type), record, quint32(size), spans.data(),
                        spans.size(), result, stop, trace);
}
} // namespace

bool SendToEngine(const QString& title, OsWindowHandle* window, int type, int size, const void* record,
                  QString* errorText, qint32* reply, const OsSendStop* stop, OsSendTrace* trace) {
    OsSendTrace scratch;
    if (!trace)
        trace = &scratch;
    *trace = OsSendTrace();
    const bool known = !window->isNull();
    if (!known)
        *window = FindEngineWindow(title);
    qint32 result = 0;
    if (!window->isNull()) {
        if (SendRecordBytes(*window, type, size, record, &result, stop, trace)) {
            if (reply)
                *reply = result;
            return result != 0;
        }
        // Given up after the stop: the engine is still there, only not answering.
        if (trace->gaveUp) {
            if (errorText)
                *errorText = QStringLiteral("The engine did not answer after the run's stop.");
            return false;
        }
        // The send failed: the window is looked for again, so that an engine that is gone is told
        // as before and a window that is still there is used by the next send.
        if (known) {
            *window = FindEngineWindow(title);
            // A killed engine's socket closes a moment before its process is gone, and a look-up in
            // that moment still finds the window. A send to a live engine does not fail, so the
            // window is given a little time to go before the engine counts as still there.
            for (int wait = 0; !window->isNull() && wait < ENGINE_GONE_WAIT_MS / ENGINE_GONE_POLL_MS;
                 ++wait) {
                QThread::msleep(ENGINE_GONE_POLL_MS);
                *window = FindWindow(QString(), title);
            }
        }
        if (!window->isNull())
            return false;
    }
    if (errorText)
        *errorText = ENGINE_ERROR_NO_WINDOW;
    return false;
}

bool SendToEngine(const QString& title, int type, int size, const void* record, QString* errorText,
                  qint32* reply) {
    OsWindowHandle window;
    return SendToEngine(title, &window, type, size, record, errorText, reply);
}

namespace {
// How far each exchange folder's report has been taken, for a report that could not be deleted
// after it was read: by its file, so a new report in its place is read from its start.
struct ReportTaken {
    dev_t device = 0;
    ino_t inode = 0;
    off_t offset = 0;
};
QMutex g_reportsTakenMutex;
QHash<QString, ReportTaken> g_reportsTaken;
} // namespace

bool TakeEngineReport(const QString& exchangeFolder, std::vector<EngineReportEntry>* entries) {
    entries->clear();
    if (exchangeFolder.isEmpty())
        return false;
    const QString file = exchangeFolder + ENGINE_REPORT_FILE;
    const QByteArray path = QFile::encodeName(file);
    // Never through a link, and never waiting on a pipe or a device put in the report's place.
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int code = errno;
        if (code != ENOENT) {
            qCWarning(lcLink).noquote()
                << "the engine's report" << file << "cannot be read:" << std::strerror(code);
            ::unlink(path.constData()); // a link in its place; a report the engine writes again is read
        }
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        qCWarning(lcLink).noquote() << "the engine's report" << file << "is not a file; it is not read";
        ::unlink(path.constData());
        return false;
    }

    QMutexLocker lock(&g_reportsTakenMutex);
    ReportTaken taken = g_reportsTaken.value(exchangeFolder);
    if (taken.device != st.st_dev || taken.inode != st.st_ino || taken.offset > st.st_size)
        taken = ReportTaken{st.st_dev, st.st_ino, 0};
    const off_t fresh = st.st_size - taken.offset;
    QByteArray bytes;
    if (fresh > ENGINE_REPORT_MAX_BYTES) {
        // Its lines are short: this is no report of the engine's, and reading it whole could take
        // all the memory there is.
        qCWarning(lcLink).noquote() << "the engine's report" << file << "holds" << qint64(fresh)
                                    << "bytes, more than a report can; it is not read";
        taken.offset = st.st_size;
    } else {
        bytes.resize(qsizetype(fresh));
        const qsizetype got = ReadFromFile(fd, bytes.data(), bytes.size(), taken.offset);
        bytes.truncate(got);
        // A line without its end was cut short (an engine killed while it wrote): it is not taken
        // (from a report that stays, it is read once it is whole).
        bytes.truncate(bytes.lastIndexOf('\n') + 1);
        if (bytes.size() < got)
            qCWarning(lcLink).noquote()
                << "the engine's report" << file << "ends in a line cut short; that line is not read";
        taken.offset += bytes.size();
    }
    ::close(fd);
    if (::unlink(path.constData()) == 0) {
        g_reportsTaken.remove(exchangeFolder);
    } else {
        // Kept (a folder that has become read-only): what was read is not read again as new.
        const int code = errno;
        if (!g_reportsTaken.contains(exchangeFolder))
            qCWarning(lcLink).noquote()
                << "the engine's report" << file << "cannot be deleted:" << std::strerror(code);
        g_reportsTaken.insert(exchangeFolder, taken);
    }
    lock.unlock();
    *entries = ParseEngineReport(bytes);
    return !bytes.isEmpty();
}

void ForgetEngineReport(const QString& exchangeFolder) {
    QMutexLocker lock(&g_reportsTakenMutex);
    g_reportsTaken.remove(exchangeFolder);
}

qint64 FindProcessByExeName(const QString& exePath) {
    return FindProcessByExePath(exePath);
}
