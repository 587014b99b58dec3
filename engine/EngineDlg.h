#pragma once
// The engine's control window: never shown, found by the main program under the title it was given
// on the command line, and fed one exchange record per WM_COPYDATA. Every record is handled to its
// end on this one thread before its reply goes back, so the sender waits until an item is written.
#include "EngineRecords.h"
#include "ItemWriters.h"
#include "OsWindow.h"

#include <QEventLoop>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

// Engine-private messages: what the dispatcher hands on to the handler of a record.
enum : quint32 {
    WM_ENGINE_SETTINGS = WM_USER + 100,
    WM_ENGINE_FOLDER = WM_USER + 104,
    WM_ENGINE_MAIL = WM_USER + 105,
    WM_ENGINE_APPOINTMENT = WM_USER + 106,
    WM_ENGINE_TASK = WM_USER + 107,
    WM_ENGINE_CONTACT = WM_USER + 108,
    WM_ENGINE_NOTE = WM_USER + 109,
};

inline const QString ENGINE_WINDOW_CLASS = QStringLiteral("PavrelEngineDlg");
inline const QString GUID_TITLE_MARKER = QStringLiteral("<GUID>");
// The GroupWise client's main window class.
inline const QString GROUPWISE_CLIENT_WINDOW_CLASS = QStringLiteral("OFCalView");
// Rounds of the close sequence that ask client windows to close, one second apart, before the
// engine gives up on a window that will not close.
constexpr int CLIENT_WINDOW_CLOSE_ROUNDS = 10;
constexpr int CLIENT_WINDOW_CLOSE_PAUSE_MS = 1000;
// How long any message to a client window may take to be answered. A client that does not answer
// in time is hung: it is given up on, so it can hold neither the engine nor the program waiting for
// the engine's reply.
constexpr int CLIENT_WINDOW_ANSWER_TIMEOUT_MS = 1000;

// The main program's main frame, as the wParam of the last WM_COPYDATA: the owner of our prompts.
extern quint64 g_ownerHwnd;

class CGWAccount;
class CGWAddressBook;
class CGWFolder;
class CGWSession;

class CEngineDlg : public QObject {
    Q_OBJECT
public:
    explicit CEngineDlg(QObject* parent = nullptr);
    ~CEngineDlg() override;

    // The modal run: OnInitDialog, then the window answers records until EndDialog. Returns the
    // dialog's result; 0 at once when the command line has no "<GUID>".
    int DoModal(const QString& commandLine);
    // Registers the window under the title taken from the command line; false when it has no "<GUID>"
    // or the window cannot be made.
    bool OnInitDialog(const QString& commandLine);
    void EndDialog(int result);
    QString GetWindowTitle() const;

    // Hands the message's bytes on; they are only read.
    qint32 OnCopyData(OsMessage& message);
    // `type` is the whole dwData of the message: a value outside the record table, whatever its upper
    // bits, is answered 1 and does nothing. An item record is copied, at the cost of its texts, into
    // the engine's own record of its type and handled there (`data` is only read, so the window that
    // unpacked it keeps its bytes for the next record), and answered with an ENGINE_REPLY_... value
    // (EngineReplies.h); a reply of 0 or 2 has its report written.
    qint32 DispatchRecord(quint64 type, QByteArray data);
    void OnClose();
    void OnDestroy();

    qint32 OnSettingsReceived();
    qint32 OnFolderReceived();
    qint32 OnMailItem();
    qint32 OnAppointmentItem();
    qint32 OnTaskItem();
    qint32 OnContactItem();
    qint32 OnNoteItem();

    // GroupWise login and logout (the session, account, current folder and address book of the run).
    bool Login();
    void Logout();
    void FlushAccount();

    // Makes the folder at the path (components each ended by "\") the current folder; false, with a
    // report line that names the path and where its items go instead, when that folder could not be
    // made or the walk to it could not begin.
    bool OpenFolderPath(const QString& folderPath);

    // Item writers: each writes one record into the current folder; TRUE when the item was made.
    // Why an item was not made, and the parts it was made without, go into the item's shortfall.
    bool WriteMail(const CEngineMailRecord& record);
    bool WriteAppointment(const CEngineAppointmentRecord& record);
    bool WriteTask(const CEngineTaskRecord& record);
    bool WriteNote(const CEngineNoteRecord& record);
    bool WriteContact(const CEngineContactRecord& record);

    // Remote mailbox creation.
    bool CreateRemoteMailbox(const QString& basePath);
    bool CreateMailboxDirectories(const QString& mailboxFolder);
    bool WriteMailboxTemplates(const QString& mailboxFolder);
    QString GetRemoteMailboxPath() const { return m_strRemoteMailboxPath; }
    // Why the last settings record was refused; empty when it was not.
    QString GetErrorText() const { return m_strErrorText; }
    // Of the last item record: why it was not written, or the parts it was written without.
    const ItemShortfall& GetItemShortfall() const { return m_itemShortfall; }
    const CEngineFolderRecord& GetFolder() const { return m_folder; }

private:
    // Step 1-3 of the close sequence, shared by WM_CLOSE and the finish record.
    void CloseSequence();
    void CloseClientWindows();
    // Keeps the reason of a refusal and reports it to the starting program: the reply to the
    // record can only say 0.
    void SetErrorText(const QString& text);
    // Keeps the first thing that failed while the mailbox was made (the folder and the system's
    // reason); it is the reason of a login that then fails.
    void NoteMailboxFault(const QString& fault);
    qint32 OnMessage(OsMessage& message);
    // Runs the item record's writer and answers it: 0 with the reason in the report when the item was
    // not made or the store refused a part of it, 2 with each missing part in the report, else 1.
    qint32 WriteItem(quint32 type);
    // The writer's way out for an item it does not make: keeps the reason and gives false.
    bool RefuseItem(const QString& reason);
    // Why the current folder's messages cannot be had.
    QString NoMessagesReason() const;
    // The engine's copy of a received item record, in its record of that type.
    CEngineRecord* TakeItemRecord(quint32 type, QByteArray* data);

    QStringList m_pMailboxDirs;
    QString m_strRemoteMailboxPath;
    CEngineSettingsRecord m_settings;
    CEngineRecord* m_pRecord = nullptr;
    // One record of each item type for the run, in memory that starts as untouched zero pages and is
    // cleared after each item at the cost of the texts it held.
    EngineRecordBuffer<CEngineMailRecord> m_mailRecord;
    EngineRecordBuffer<CEngineAppointmentRecord> m_appointmentRecord;
    EngineRecordBuffer<CEngineTaskRecord> m_taskRecord;
    EngineRecordBuffer<CEngineContactRecord> m_contactRecord;
    EngineRecordBuffer<CEngineNoteRecord> m_noteRecord;
    std::shared_ptr<CGWSession> m_pSession;
    std::shared_ptr<CGWAccount> m_pAccount;
    std::shared_ptr<CGWAddressBook> m_pAddressBook;
    std::shared_ptr<CGWFolder> m_pFolder;
    // Where m_pFolder stands, its components each ended by "\" as in folder records (empty: the root).
    QString m_strFolderPath;
    CEngineFolderRecord m_folder;
    ItemShortfall m_itemShortfall;
    // True while m_strRemoteMailboxPath names a folder this run made (and so may remove again).
    bool m_bMailboxFolderMade = false;
    QString m_strErrorText;
    QString m_strMailboxFault;

    COsWindow m_window;
    QEventLoop* m_pModalLoop = nullptr;
    int m_nModalResult = 0;
    int m_nItemRecordsHandled = 0; // for ENGINE_HOLD_AFTER_ITEM_ENV
    bool m_bEnded = false;
};

// A folder or file of a new mailbox that could not be written: the folder (or file) and the
// system's reason.
inline const QString ENGINE_ERROR_CANNOT_WRITE = QStringLiteral("Cannot write to %1: %2.");

// Folder helpers of the engine. Paths use "/"; a path that begins with two separators is a network
// path "//server/share/...", whose server and share levels are a mounted share and are never created.
bool CreateDirectoryChain(const QString& path);
// False, making nothing, when the path's share is not mounted.
bool CreateDirectoryChainUnc(const QString& path);
// Creates the chain by the path's form, as the mailbox directories are made.
bool CreateDirectoryChainByForm(const QString& path);
// Removes the folder and everything in it; the result is that of removing the folder itself. No
// link is ever followed: one inside the tree is removed as a link, and one in the folder's own place
// is left alone (false).
bool DeleteDirectoryTree(const QString& folder);
// Why a base path given for a new mailbox cannot hold one (a double quote in it, a network path
// whose share is not mounted or that names no folder inside its share); empty when it can.
QString MailboxPathFault(const QString& basePath);
// Why the mailbox name the settings record's path ends in cannot name a new mailbox: an empty name
// (the path ends in a separator), "." or "..", or a name that holds "\" (the program that starts
// the engine refuses the same names); empty when it can, and for an empty path, which names none.
QString MailboxNameFault(const QString& basePath);
// The engine program's folder + "Temp/", created when missing.
QString GetEngineTempFolder();
