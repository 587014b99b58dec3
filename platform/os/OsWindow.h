#pragma once
// Cross-process windows and synchronous messages between our two programs.
//
// A "window" is a listening local socket in the private runtime folder (GetRuntimeFolder), described
// by a small file beside it that names its class, its title and the owning process. FindWindow reads
// those files; a file whose process is gone is stale and removed. Only this user's windows exist: a
// description file of another user is ignored (and left alone), a sender refuses a socket whose
// listener runs as another user, and a window refuses a sender of another user.
//
// SendMessage connects to the socket, writes one request and blocks, with no time-out, until the
// receiver's handler has run to its end on the receiver's thread and its 32-bit result has come back
// (a sender may hand over a stop that ends the wait: OsSendStop).
// A receiver that closes or dies makes every waiting send fail at once. Requests to one window are
// handled one at a time in arrival order, also when a handler opens a nested event loop (a message
// box): what arrives meanwhile waits.
//
// Wire form of a request (little-endian): magic "PVWM", message u32, wParam u64, dwData u64, byte
// count u32, encoded byte count u32, then the bytes in the encoded form of OsPayloadCodec.h (without
// their runs of zero bytes). The handler gets exactly the bytes that were sent; a request whose
// encoded form is damaged, or unpacks to another byte count, closes the connection unanswered. A
// request is unpacked into the bytes of the connection's request before when they have its size
// (made zero again at the cost of what was written into them); the window holds a reference of its
// own while the handler runs, so a handler that changes the bytes changes a copy of its own.
// Reply: magic "PVWR", result i32.
#include "OsPayloadCodec.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

enum : quint32 {
    WM_ACTIVATE = 0x0006,
    WM_CLOSE = 0x0010,
    WM_COPYDATA = 0x004A,
    WM_USER = 0x0400,
};
enum : quint64 { WA_ACTIVE = 1 };

// A window as another process sees it: the name of its socket in the runtime folder. Empty is NULL.
struct OsWindowHandle {
    QString id;
    bool isNull() const { return id.isEmpty(); }
    explicit operator bool() const { return !id.isEmpty(); }
    bool operator==(const OsWindowHandle& other) const { return id == other.id; }
};

// One request as the receiving handler sees it.
struct OsMessage {
    quint32 message = 0;
    quint64 wParam = 0;
    quint64 dwData = 0; // WM_COPYDATA only
    QByteArray data;    // WM_COPYDATA only: cbData bytes
};

class COsWindow : public QObject {
    Q_OBJECT
public:
    // The handler may take the message's bytes (move them out): they belong to this request alone.
    using Handler = std::function<qint32(OsMessage&)>;

    explicit COsWindow(QObject* parent = nullptr);
    ~COsWindow() override;

    // Starts listening under the class name and title; false with ErrorText() when it cannot.
    bool Create(const QString& className, const QString& title);
    void Destroy();
    bool IsCreated() const;

    // Changes the title that FindWindow matches.
    void SetTitle(const QString& title);
    QString Title() const;
    OsWindowHandle Handle() const;
    QString ErrorText() const;

    // Called on this object's thread for every request; the result goes back to the sender.
    void SetHandler(Handler handler);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// Finds a live window by exact class and/or exact title (an empty argument matches any).
OsWindowHandle FindWindow(const QString& className, const QString& title);

// A send waits for its answer as long as the receiver takes (a slow item is no error). A sender that
// can be told to stop hands over its stop: a descriptor that becomes readable once the stop is raised
// (and stays so). From the moment a send sees it readable, it waits at most `graceMs` more for its
// request to go out and its answer to come, and then gives up, so a receiver that stopped answering
// (a hung or held process) never keeps a stopped sender.
struct OsSendStop {
    int stopFd = -1;
    int graceMs = 0;
};
// What became of a send, for a sender that must know whether its receiver may have handled it.
struct OsSendTrace {
    // The request went out whole: a receiver that did not answer may still have handled it.
    bool requestSent = false;
    // The sender gave up after its stop; the receiver may still be there. The connection is closed,
    // so an answer that comes later is never read as the answer to another request.
    bool gaveUp = false;
};

// Sends one message and waits for the handler's result. False when the window is gone or goes away
// before it answers.
bool SendMessage(const OsWindowHandle& window, quint32 message, quint64 wParam, qint32* result = nullptr);
bool SendCopyData(const OsWindowHandle& window, quint64 wParam, quint64 dwData, const void* data,
                  quint32 size, qint32* result = nullptr, const OsSendStop* stop = nullptr,
                  OsSendTrace* trace = nullptr);
// As SendCopyData, for a sender that knows where its bytes may be anything but zero: only `spans` are
// read and packed (EncodePayloadSpans), and the bytes outside them arrive as zero bytes, whatever
// they hold here.
bool SendCopyData(const OsWindowHandle& window, quint64 wParam, quint64 dwData, const void* data,
                  quint32 size, const PayloadSpan* spans, size_t spanCount, qint32* result = nullptr,
                  const OsSendStop* stop = nullptr, OsSendTrace* trace = nullptr);
// As SendMessage, but gives up, false, when the receiver has not taken the request or answered within
// `timeoutMs` (connecting, writing and waiting for the reply are each bounded by it). It uses a
// connection of its own, closed afterwards, so an answer that comes too late is never read as the
// answer to a later request; the receiver may still handle the message after the sender gave up.
bool SendMessageTimeout(const OsWindowHandle& window, quint32 message, quint64 wParam, int timeoutMs,
                        qint32* result = nullptr);

// Closes the connections this thread keeps open to windows (each thread keeps one per window so a
// run of sends does not reconnect every time). Called when a thread is done with a window.
void CloseThreadConnections();
