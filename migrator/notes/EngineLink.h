#pragma once
// The main program's handle on one engine process: starts "Pavrel Engine" from the program's own
// folder under a fresh window title, sends it the settings record and every further exchange
// record as a synchronous WM_COPYDATA, and closes it at the end.
#include "EngineRecords.h"
#include "EngineReplies.h"
#include "EngineReport.h"
#include "OsWindow.h"
#include "StopToken.h"

#include <QList>
#include <QLoggingCategory>
#include <QPair>
#include <QString>

#include <atomic>
#include <vector>

Q_DECLARE_LOGGING_CATEGORY(lcLink)

inline const QString ENGINE_FILE_NAME = QStringLiteral("Pavrel Engine");
inline const QString ENGINE_TITLE_PREFIX = QStringLiteral("<GUID>");
inline const QString ENGINE_ERROR_NO_FILE = QStringLiteral("Unable to open GroupWise engne");
inline const QString ENGINE_ERROR_NO_WINDOW = QStringLiteral("Can not comunicate with service");
inline const QString ENGINE_ERROR_QUOTE_IN_PATH = QStringLiteral(
    "The mailbox path %1 holds a double quote, which GroupWise cannot take in a mailbox path.");

constexpr int ENGINE_START_PAUSE_MS = 500;
constexpr int ENGINE_LOOKUP_RETRIES = 3;
constexpr int ENGINE_LOOKUP_PAUSE_MS = 1000;
// After a failed send, how long a window that is still listed may take to go with its process.
constexpr int ENGINE_GONE_WAIT_MS = 2000;
constexpr int ENGINE_GONE_POLL_MS = 50;
// How long StopEngine waits for the engine to end by itself after the close (it removes its own
// window files on the way out) before it ends the process.
constexpr int ENGINE_EXIT_WAIT_MS = 5000;
// How long StopEngine waits for the engine to answer the close: an engine that does not is hung (or
// held), and is ended at once.
constexpr int ENGINE_CLOSE_ANSWER_MS = 5000;
// Sends keep no time limit while a run goes (a slow item is not an error). Once the run's stop is
// raised, a send waits at most this long more for the engine's answer; an engine that has not
// answered by then is ended, so a stop ends the run within seconds whatever the engine does.
constexpr int ENGINE_STOP_GRACE_MS = 3000;

// The main frame's window handle, sent as wParam with every record (the engine owns its prompts by it).
extern std::atomic<quint64> g_mainFrameWindow;

// Where the items of the last folder record go. The engine walks a folder record's path and makes
// what is missing; a folder it cannot make (the store refuses it: a full disk, a read-only store)
// leaves the walk where it stopped, and the items that follow go there. When the walk cannot begin
// (the mailbox's root folder cannot be opened) the folder before stays current. Either way the
// engine answers the folder record 0 and names the folder it was asked for in its report.
struct EngineFolderPlacement {
    bool madeAsAsked = true;
    QString placedIn; // the folder the items go to, "\"-separated as in folder records; empty: the root
    QString reason;   // why the folder asked for was not made or opened; empty when the engine gave none
};

// How the engine took the last item record (mail to note).
struct EngineItemOutcome {
    enum Kind {
        NotDelivered,       // not sent: the engine is gone, or the record could not be handed to it
        Unanswered,         // sent whole, and no answer came: the engine went away or was ended on a
                            // stop before it answered; the item may be in the store
        NotWritten,         // answered 0: the item is not in the store
        Written,            // answered 1: in the store, whole
        WrittenWithoutPart, // answered 2: in the store without the parts the engine named
    };
    Kind kind = NotDelivered;
    QString reason;                              // NotWritten: the engine's reason, empty when it gave none
    QList<QPair<QString, QString>> missingParts; // WrittenWithoutPart: each part (what, why)
};

class CEngineLink {
public:
    CEngineLink() = default;
    virtual ~CEngineLink() = default; // deleting a link does not stop its engine

    bool StartEngine(int mode, const QString& userId, const QString& password, const QString& serverAddress,
                     const QString& serverPort, const QString& clientCommandLine,
                     const QString& cachingMailboxPath, const QString& remoteMailboxPath,
                     const QString& networkUser, const QString& networkPassword,
                     const QString& networkSharePath, quint8 useProxy, const QString& proxyUserId,
                     quint8 reservedFlag1, quint8 reservedFlag2);
    // True when the items that follow can be sent: the folder was made as asked, or the engine named
    // (by the path sent) the folder its items go to instead. False when the engine is gone, when it
    // has no folder for them, or when it answered 0 without a word on this folder.
    bool SendFolderName(const QString& folderPath);
    // Of the last SendFolderName: whether the folder was made as asked, else where its items go and
    // why (after a false return: why not, when the engine said). Made as asked until the engine
    // reports otherwise.
    const EngineFolderPlacement& GetFolderPlacement() const { return m_folderPlacement; }
    // Sends one record; for an item record true when the engine has the item in its store (whole or
    // without a part), and GetItemOutcome tells which, or why not. The engine's report is read only
    // after an answer of 0 or 2, so an item answered 1 costs no look-up.
    bool SendRecord(CEngineRecord* record, quint16 type);
    const EngineItemOutcome& GetItemOutcome() const { return m_itemOutcome; }
    void StopEngine();

    void SetErrorText(const QString& text) { m_strErrorText = text; }
    QString GetErrorText() const { return m_strErrorText; }

    QString GetWindowTitle() const { return m_strWindowTitle; }
    // The run's stop: raised when a send finds the engine gone, so every loop of the run ends at its
    // next check (IsEngineGone tells the cause from the user's stop).
    void SetRunStop(const StopToken& stop) { m_runStop = stop; }
    // True once a send found this link's engine gone; it does not come back.
    bool IsEngineGone() const { return m_bEngineGone; }
    // True once the run's stop ended this link's engine because it did not answer in time (it was
    // hung or held): the run was stopped, the engine did not go away by itself. Sends fail at once
    // from then on.
    bool WasEndedOnStop() const { return m_bEndedOnStop; }
    // True once the engine went away, was ended on the run's stop, or StopEngine ran (its owner ended
    // it, which counts as a stop too): sends fail at once, and the run ends at its next check.
    bool IsEngineEnded() const { return m_bEngineGone || m_bEndedOnStop || m_bStopped; }
    // The mailbox folder the engine made at its start (it may have added a number to the name asked
    // for); empty before a start that logged in.
    QString GetMailboxFolder() const { return m_strMailboxFolder; }
    // How many item records (mail to note) this link delivered and the engine wrote into its store.
    int GetItemRecordsDelivered() const { return m_nItemRecordsDelivered; }
    // True when the last StartEngine failed for a reason that the error text names, which is not a
    // missing GroupWise: the run's own values (a path that does not fit or that holds a double
    // quote), no exchange folder, a runtime folder that cannot be used, or the engine's own refusal
    // of the settings record (a mailbox path it will not use, a mailbox folder it cannot make).
    bool WasStartRefused() const { return m_bStartRefused; }
    QString GetEnginePath() const { return m_strEnginePath; }
    // The private exchange folder of this link's run, with one trailing separator: made by
    // StartEngine and handed to the engine; removed by StopEngine once the engine is gone. Empty
    // before a start and when the start failed before the engine was started.
    QString GetExchangeFolder() const { return m_strExchangeFolder; }
    // The engine process this link started, or 0.
    qint64 GetEnginePid() const { return m_nEnginePid; }
    // That process's ProcessIdentity as taken at its start: StopEngine ends it only while it holds.
    // Empty before a start, and when the engine had ended before it could be taken.
    QString GetEngineIdentity() const { return m_strEngineIdentity; }

private:
    // Steps of StartEngine.
    // The runtime folder checked and the run's exchange folder made; false with the reason as error text.
    bool PrepareRunFolders();
    // Starts the engine with the run's title and exchange folder and finds its window.
    bool LaunchEngine(const QString& enginePath);
    // The engine's refusal, when it names one, becomes the error text.
    bool SendSettings(const CEngineSettingsRecord& settings);
    // SendToEngine for this link's engine, which the run's stop can end (OsSendStop); remembers when
    // the engine's window was not found, and from then on fails at once without looking for it again.
    // An engine that did not answer a send after the stop is ended. `reply` as SendToEngine's;
    // `requestSent` tells whether the record went out whole.
    bool Send(int type, int size, const void* record, qint32* reply = nullptr, bool* requestSent = nullptr);
    // Ends this link's engine, which did not answer after the run's stop, by its identity.
    void EndEngineOnStop();
    // An item record's send and the engine's answer to it, into m_itemOutcome.
    bool SendItemRecord(CEngineRecord* record, quint16 type, int32_t size);
    // The engine's reason for an item answered 0, or the parts of one answered 2, from its report.
    void TakeItemReport();
    void RemoveExchangeFolder();
    // Whether the engine this link started still runs (by its identity when it has one).
    bool IsOwnEngineRunning() const;
    // The engine's reason for refusing the start, from its report; empty when it gave none.
    QString TakeRefusalReason();
    // Why the engine's window cannot be found: the engine's report, else the runtime folder's
    // refusal; empty when neither says.
    QString WindowFailureReason();

    QString m_strErrorText;
    QString m_strWindowTitle;
    QString m_strEnginePath;
    QString m_strExchangeFolder;
    qint64 m_nEnginePid = 0;
    QString m_strEngineIdentity;
    std::atomic<bool> m_bEngineGone{false}; // a send found no window: no later send or stop looks for it
    std::atomic<bool> m_bEndedOnStop{false}; // ended by this link after the run's stop (EndEngineOnStop)
    std::atomic<bool> m_bStopped{false};     // StopEngine has run: the engine and its folder are gone
    StopToken m_runStop;
    QString m_strMailboxFolder;
    // The engine's window, found once when the engine starts and again only after a failed send.
    OsWindowHandle m_window;
    int m_nItemRecordsDelivered = 0;
    bool m_bStartRefused = false;
    EngineFolderPlacement m_folderPlacement;
    EngineItemOutcome m_itemOutcome;
};

// Reads and deletes the engine's report (ENGINE_REPORT_FILE) in the exchange folder; true when it
// held entire lines not read before. When the engine had nothing to report this costs one look-up
// and gives false. The report is opened without following a link and without waiting, and read only
// when it is a regular file whose unread part is at most ENGINE_REPORT_MAX_BYTES; a last line
// without its end is not taken. A report that cannot be deleted is remembered (per folder, by its
// file) with how far it was read, so the next take reads only what was appended since.
bool TakeEngineReport(const QString& exchangeFolder, std::vector<EngineReportEntry>* entries);
// Drops what TakeEngineReport remembers of the folder's report (its folder is gone).
void ForgetEngineReport(const QString& exchangeFolder);

// Finds the engine's window by its exact title: one look-up, then up to three more a second apart.
OsWindowHandle FindEngineWindow(const QString& title);

// The one place that sends a record, and reports whether the engine answered non-zero; `reply`, when
// given, receives the engine's answer when there was one and is left as it was otherwise. `window`
// holds the engine's window as last found: it is looked up (by the title) only when it is not known
// yet or a send to it failed; a window that is then found is kept for the next send, and the failed
// send is not repeated, since the engine may have handled it. A window that cannot be found sets
// *errorText and leaves `window` null: the engine is gone. A record of its type's full size travels
// without the rest of its text arrays after their texts (RecordFilledSpans): the engine gets zeros
// there, which it never reads.
// `stop`, when given, ends the wait for the answer (OsSendStop); `trace` tells what became of the send.
// A send given up after the stop is not followed by look-ups: the engine may well still be there.
bool SendToEngine(const QString& title, OsWindowHandle* window, int type, int size, const void* record,
                  QString* errorText, qint32* reply = nullptr, const OsSendStop* stop = nullptr,
                  OsSendTrace* trace = nullptr);
// The same for a caller that keeps no window: it is looked up for this send.
bool SendToEngine(const QString& title, int type, int size, const void* record, QString* errorText,
                  qint32* reply = nullptr);

// The ID of one process of this user (not this one) that runs exactly the engine file `exePath`, or 0.
qint64 FindProcessByExeName(const QString& exePath);
