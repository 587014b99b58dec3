#include "OsWindow.h"

#include "OsPaths.h"
#include "OsPayloadCodec.h"
#include "OsProcess.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSaveFile>
#include <QSocketNotifier>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <deque>
#include <limits>
#include <map>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/uio.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
constexpr quint32 kRequestMagic = 0x4D575650; // "PVWM"
constexpr quint32 kReplyMagic = 0x52575650;   // "PVWR"
constexpr int kRequestHeaderSize = 4 + 4 + 8 + 8 + 4 + 4;
constexpr int kReplySize = 8;
constexpr quint32 kMaxPayload = 64u * 1024u * 1024u;
constexpr off_t kMaxInfoSize = 64 * 1024;
const QString kInfoSuffix = QStringLiteral(".win");
const QString kSocketSuffix = QStringLiteral(".sock");

std::atomic<int> g_windowCounter{0};

template <typename T> void Put(unsigned char*& p, T value) {
    std::memcpy(p, &value, sizeof value);
    p += sizeof value;
}
template <typename T> T Take(const unsigned char*& p) {
    T value;
    std::memcpy(&value, p, sizeof value);
    p += sizeof value;
    return value;
}

bool FillSocketAddress(const QString& path, sockaddr_un* address) {
    const QByteArray native = QFile::encodeName(path);
    std::memset(address, 0, sizeof *address);
    address->sun_family = AF_UNIX;
    if (size_t(native.size()) >= sizeof address->sun_path)
        return false;
    std::memcpy(address->sun_path, native.constData(), size_t(native.size()));
    return true;
}

struct WindowInfo {
    qint64 pid = 0;
    QString className;
    QString title;
};

// Reads a window description. Only a plain file of this user counts: a description that another
// user placed (or linked) here never names a window, and a look-up never removes it.
bool ReadInfo(const QString& path, WindowInfo* info) {
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    QByteArray bytes;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
        st.st_size <= kMaxInfoSize) {
        bytes.resize(qsizetype(st.st_size));
        bytes.truncate(ReadFromFile(fd, bytes.data(), bytes.size()));
    }
    ::close(fd);
    const QJsonObject object = QJsonDocument::fromJson(bytes).object();
    if (object.isEmpty())
        return false;
    info->pid = object.value(QStringLiteral("pid")).toInteger();
    info->className = object.value(QStringLiteral("class")).toString();
    info->title = object.value(QStringLiteral("title")).toString();
    return true;
}

bool OwnedByMe(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && st.st_uid == ::geteuid();
}

// The user of the process at the other end of a connected local socket (the listener's user as it
// was when it started listening, or the connecting process's user).
bool PeerIsMe(int fd) {
    ucred credentials{};
    socklen_t length = sizeof credentials;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0 &&
           credentials.uid == ::geteuid();
}

bool WriteAll(int fd, const void* data, size_t size) {
    auto* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::send(fd, p, size, MSG_NOSIGNAL);
        if (n > 0) {
            p += n;
            size -= size_t(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd pfd{fd, POLLOUT, 0};
            ::poll(&pfd, 1, -1);
        } else {
            return false;
        }
    }
    return true;
}

// ---- sending side -------------------------------------------------------------------------------

struct ThreadConnections {
    std::map<QString, int> fds;
    ~ThreadConnections() {
        for (auto& entry : fds)
            ::close(entry.second);
    }
};
thread_local ThreadConnections t_connections;

// A negative time-out waits as long as it takes; otherwise connecting, each write and each read on
// the connection give up after that many milliseconds.
int Connect(const OsWindowHandle& window, int timeoutMs = -1) {
    const QString folder = GetRuntimeFolder();
    if (folder.isEmpty())
        return -1;
    sockaddr_un address{};
    if (!FillSocketAddress(folder + window.id + kSocketSuffix, &address))
        return -1;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (timeoutMs >= 0) {
        const timeval limit{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    }
    // A socket of another user's process is not one of our windows, whoever made the file: nothing
    // is written to it.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || !PeerIsMe(fd)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void DropConnection(const OsWindowHandle& window) {
    auto it = t_connections.fds.find(window.id);
    if (it != t_connections.fds.end()) {
        ::close(it->second);
        t_connections.fds.erase(it);
    }
}

// Waits until `fd` is ready for `events`, for as long as the receiver takes, unless `stop` says
// otherwise: once its descriptor is readable (the sender's stop was raised) the wait goes on for at
// most its grace, counted from the first moment the stop is seen, and then gives up.
enum class Readiness { Ready, GaveUp, Failed };
struct StopWait {
    const OsSendStop* stop = nullptr;
    bool stopSeen = false;
    QDeadlineTimer grace;
};

Readiness WaitReady(int fd, short events, StopWait& wait) {
    for (;;) {
        pollfd fds[2] = {{fd, events, 0}, {-1, POLLIN, 0}};
        nfds_t count = 1;
        int timeout = -1;
        if (wait.stopSeen) {
            if (wait.grace.hasExpired())
                return Readiness::GaveUp;
            timeout = int(qMin<qint64>(wait.grace.remainingTime(), std::numeric_limits<int>::max()));
        } else if (wait.stop && wait.stop->stopFd >= 0) {
            fds[1].fd = wait.stop->stopFd;
            count = 2;
        }
        const int n = ::poll(fds, count, timeout);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return Readiness::Failed;
        if (fds[0].revents != 0)
            return Readiness::Ready; // an error or a hang-up shows in the send or read that follows
        if (count == 2 && fds[1].revents != 0) {
            wait.stopSeen = true;
            wait.grace.setRemainingTime(qMax(wait.stop->graceMs, 0));
        }
    }
}

Readiness WriteRequest(int fd, const unsigned char* header, const void* data, size_t size, StopWait& wait) {
    iovec parts[2] = {{const_cast<unsigned char*>(header), kRequestHeaderSize},
                      {const_cast<void*>(data), size}};
    msghdr message{};
    message.msg_iov = parts;
    message.msg_iovlen = size > 0 ? 2 : 1;
    size_t remaining = kRequestHeaderSize + size;
    while (remaining > 0) {
        // Never blocking in the call itself: a receiver that stopped reading (a hung engine) would
        // hold the sender there past any stop.
        const ssize_t n = ::sendmsg(fd, &message, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            const Readiness ready = WaitReady(fd, POLLOUT, wait);
            if (ready != Readiness::Ready)
                return ready;
            continue;
        }
        if (n <= 0)
            return Readiness::Failed;
        remaining -= size_t(n);
        size_t skip = size_t(n);
        while (skip > 0 && message.msg_iovlen > 0) {
            if (skip >= message.msg_iov[0].iov_len) {
                skip -= message.msg_iov[0].iov_len;
                ++message.msg_iov;
                --message.msg_iovlen;
            } else {
                message.msg_iov[0].iov_base = static_cast<char*>(message.msg_iov[0].iov_base) + skip;
                message.msg_iov[0].iov_len -= skip;
                skip = 0;
            }
        }
    }
    return Readiness::Ready;
}

Readiness ReadReply(int fd, qint32* result, StopWait& wait) {
    unsigned char reply[kReplySize];
    size_t got = 0;
    while (got < sizeof reply) {
        const Readiness ready = WaitReady(fd, POLLIN, wait);
        if (ready != Readiness::Ready)
            return ready;
        const ssize_t n = ::recv(fd, reply + got, sizeof reply - got, MSG_DONTWAIT);
        if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
            continue;
        if (n <= 0)
            return Readiness::Failed;
        got += size_t(n);
    }
    const unsigned char* p = reply;
    if (Take<quint32>(p) != kReplyMagic)
        return Readiness::Failed;
    const qint32 value = Take<qint32>(p);
    if (result)
        *result = value;
    return Readiness::Ready;
}

void FillRequestHeader(unsigned char* header, quint32 message, quint64 wParam, quint64 dwData, quint32 size,
                       quint32 encodedSize) {
    unsigned char* p = header;
    Put(p, kRequestMagic);
    Put(p, message);
    Put(p, wParam);
    Put(p, dwData);
    Put(p, size);
    Put(p, encodedSize);
}

// `spans`, when given, are where the payload may hold anything but zero bytes.
bool Transact(const OsWindowHandle& window, quint32 message, quint64 wParam, quint64 dwData, const void* data,
              quint32 size, const PayloadSpan* spans, size_t spanCount, qint32* result,
              const OsSendStop* stop = nullptr, OsSendTrace* trace = nullptr) {
    OsSendTrace scratch;
    if (!trace)
        trace = &scratch;
    *trace = OsSendTrace();
    if (window.isNull())
        return false;
    // The payload goes out without its runs of zero bytes; the buffer is kept for the thread's next
    // send, so a run of records allocates nothing.
    thread_local std::vector<unsigned char> encoded;
    if (spans)
        EncodePayloadSpans(data, size, spans, spanCount, &encoded);
    else
        EncodePayload(data, size, &encoded);
    unsigned char header[kRequestHeaderSize];
    FillRequestHeader(header, message, wParam, dwData, size, quint32(encoded.size()));

    StopWait wait;
    wait.stop = stop;
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto it = t_connections.fds.find(window.id);
        const bool cached = it != t_connections.fds.end();
        int fd = cached ? it->second : Connect(window);
        if (fd < 0)
            return false;
        if (!cached)
            t_connections.fds[window.id] = fd;
        const Readiness written = WriteRequest(fd, header, encoded.data(), encoded.size(), wait);
        if (written != Readiness::Ready) {
            DropConnection(window);
            // Part of the request may have gone out: the receiver never takes a request cut short.
            trace->gaveUp = written == Readiness::GaveUp;
            // A kept connection that the receiver has closed meanwhile: nothing of this request was
            // handled, so one fresh connection may try again.
            if (cached && written == Readiness::Failed)
                continue;
            return false;
        }
        trace->requestSent = true;
        const Readiness answered = ReadReply(fd, result, wait);
        if (answered != Readiness::Ready) {
            // The connection goes with the request: an answer that comes later is never read as the
            // answer to the next one.
            DropConnection(window);
            trace->gaveUp = answered == Readiness::GaveUp;
            return false;
        }
        return true;
    }
    return false;
}
} // namespace

// ---- receiving side -----------------------------------------------------------------------------

namespace {
struct Connection {
    int fd = -1;
    std::unique_ptr<QSocketNotifier> notifier;
    unsigned char header[kRequestHeaderSize];
    int headerBytes = 0;
    OsMessage message;
    quint32 decodedSize = 0;
    // The encoded payload as it arrives; it grows with what has arrived, not with what the header
    // announces, and keeps its room for the connection's next request.
    std::vector<unsigned char> encoded;
    quint32 encodedSize = 0;
    quint32 payloadBytes = 0;
    // The bytes of an earlier request, all zero again, kept for the next request of their size: a
    // record is unpacked into them by writing its literal bytes alone (the mail record is 923,218
    // bytes, of which an item fills a few hundred).
    QByteArray zeroed;
};

// A request unpacked and waiting for the handler, with the window's own reference to its bytes and
// where the unpacking wrote into them.
struct Request {
    int fd = -1;
    OsMessage message;
    QByteArray bytes;
    std::vector<PayloadSpan> written;
};
} // namespace

struct COsWindow::Private {
    COsWindow* q = nullptr;
    QString className;
    QString title;
    QString name;
    QString folder;
    QString error;
    int listenFd = -1;
    std::unique_ptr<QSocketNotifier> listenNotifier;
    std::map<int, std::unique_ptr<Connection>> connections;
    std::deque<Request> queue;
    bool dispatching = false;
    Handler handler;

    bool WriteInfo() {
        QJsonObject object;
        object.insert(QStringLiteral("pid"), qint64(::getpid()));
        object.insert(QStringLiteral("class"), className);
        object.insert(QStringLiteral("title"), title);
        QSaveFile file(folder + name + kInfoSuffix);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write(QJsonDocument(object).toJson(QJsonDocument::Compact));
        return file.commit();
    }

    void Accept() {
        for (;;) {
            const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0)
                return;
            // The folder is private already; the peer's user is checked all the same, so nothing
            // but this user's own processes can deliver a message.
            if (!PeerIsMe(fd)) {
                ::close(fd);
                continue;
            }
            auto connection = std::make_unique<Connection>();
            connection->fd = fd;
            connection->notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
            QObject::connect(connection->notifier.get(), &QSocketNotifier::activated, q,
                             [this, fd] { Read(fd); });
            connections[fd] = std::move(connection);
        }
    }

    void Close(int fd) {
        auto it = connections.find(fd);
        if (it == connections.end())
            return;
        it->second->notifier->setEnabled(false);
        it->second->notifier.release()->deleteLater();
        ::close(fd);
        connections.erase(it);
    }

    void Read(int fd) {
        auto it = connections.find(fd);
        if (it == connections.end())
            return;
        Connection& c = *it->second;
        for (;;) {
            ssize_t n;
            if (c.headerBytes < kRequestHeaderSize) {
                n = ::recv(fd, c.header + c.headerBytes, size_t(kRequestHeaderSize - c.headerBytes), 0);
                if (n > 0) {
                    c.headerBytes += int(n);
                    if (c.headerBytes == kRequestHeaderSize && !StartPayload(c)) {
                        Close(fd);
                        return;
                    }
                }
            } else {
                if (c.encoded.size() == c.payloadBytes)
                    c.encoded.resize(
                        std::min<size_t>(c.encodedSize, std::max<size_t>(2 * c.encoded.size(), 1 << 20)));
                n = ::recv(fd, c.encoded.data() + c.payloadBytes, c.encoded.size() - c.payloadBytes, 0);
                if (n > 0)
                    c.payloadBytes += quint32(n);
            }
            if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) {
                Close(fd);
                return;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (c.headerBytes == kRequestHeaderSize && c.payloadBytes == c.encodedSize) {
                Request request;
                request.fd = fd;
                if (!FinishPayload(c, &request)) {
                    Close(fd);
                    return;
                }
                queue.push_back(std::move(request));
                c.message = OsMessage();
                c.headerBytes = 0;
                c.payloadBytes = 0;
                c.encoded.clear();
            }
            if (n < 0)
                break;
        }
        Dispatch();
    }

    bool StartPayload(Connection& c) {
        const unsigned char* p = c.header;
        if (Take<quint32>(p) != kRequestMagic)
            return false;
        c.message.message = Take<quint32>(p);
        c.message.wParam = Take<quint64>(p);
        c.message.dwData = Take<quint64>(p);
        c.decodedSize = Take<quint32>(p);
        c.encodedSize = Take<quint32>(p);
        if (c.decodedSize > kMaxPayload || c.encodedSize > MaxEncodedPayloadSize(c.decodedSize))
            return false;
        c.payloadBytes = 0;
        return true;
    }

    // Unpacks a whole encoded payload into the request's message, once the encoded form has been
    // checked to unpack to exactly the announced byte count: into the connection's zeroed bytes when
    // they have the size, else into new ones.
    bool FinishPayload(Connection& c, Request* request) {
        if (!CheckEncodedPayload(c.encoded.data(), c.encodedSize, c.decodedSize))
            return false;
        request->message = std::move(c.message);
        if (c.decodedSize == 0)
            return true;
        if (c.zeroed.size() == qsizetype(c.decodedSize) && c.zeroed.isDetached())
            request->bytes = std::move(c.zeroed);
        else
            request->bytes = QByteArray(qsizetype(c.decodedSize), '\0');
        c.zeroed = QByteArray();
        DecodePayloadOntoZeros(c.encoded.data(), c.encodedSize,
                               reinterpret_cast<unsigned char*>(request->bytes.data()), &request->written);
        request->message.data = request->bytes;
        return true;
    }

    // After the handler: the request's bytes become the connection's zeroed bytes again, unless the
    // handler kept a reference to them. While the handler ran, the window held a reference of its own,
    // so a handler that changed the bytes changed a copy of its own (Qt's implicit sharing), and the
    // window's bytes are still what it unpacked: clearing what it wrote makes them all zero.
    void KeepZeroed(Request& request) {
        request.message.data = QByteArray();
        const auto connection = connections.find(request.fd);
        if (request.bytes.isEmpty() || !request.bytes.isDetached() || connection == connections.end())
            return;
        auto* bytes = reinterpret_cast<unsigned char*>(request.bytes.data());
        for (const PayloadSpan& span : request.written)
            std::memset(bytes + span.offset, 0, span.size);
        connection->second->zeroed = std::move(request.bytes);
    }

    void Dispatch() {
        if (dispatching)
            return; // a handler is running a nested event loop; the outer call goes on with the queue
        dispatching = true;
        QPointer<COsWindow> alive(q);
        while (!queue.empty()) {
            Request request = std::move(queue.front());
            queue.pop_front();
            const qint32 result = handler ? handler(request.message) : 0;
            if (!alive)
                return;
            const int fd = request.fd;
            KeepZeroed(request);
            if (connections.count(fd)) {
                unsigned char reply[kReplySize];
                unsigned char* p = reply;
                Put(p, kReplyMagic);
                Put(p, result);
                if (!WriteAll(fd, reply, sizeof reply))
                    Close(fd);
            }
        }
        dispatching = false;
    }
};

COsWindow::COsWindow(QObject* parent) : QObject(parent), d(std::make_unique<Private>()) {
    d->q = this;
}

COsWindow::~COsWindow() {
    Destroy();
}

bool COsWindow::Create(const QString& className, const QString& title) {
    Destroy();
    d->className = className;
    d->title = title;
    d->folder = GetRuntimeFolder(&d->error);
    if (d->folder.isEmpty())
        return false;
    d->name = QStringLiteral("w%1-%2").arg(::getpid()).arg(++g_windowCounter);
    const QString socketPath = d->folder + d->name + kSocketSuffix;
    sockaddr_un address{};
    if (!FillSocketAddress(socketPath, &address)) {
        d->error =
            QStringLiteral("The runtime folder path %1 is too long for a local socket.").arg(d->folder);
        return false;
    }
    QFile::remove(socketPath);
    d->listenFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (d->listenFd < 0 || ::bind(d->listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(d->listenFd, 64) != 0) {
        d->error = QStringLiteral("Cannot listen on %1: %2")
                       .arg(socketPath, QString::fromLocal8Bit(std::strerror(errno)));
        Destroy();
        return false;
    }
    if (!d->WriteInfo()) {
        d->error = QStringLiteral("Cannot write the window description in %1.").arg(d->folder);
        Destroy();
        return false;
    }
    d->listenNotifier = std::make_unique<QSocketNotifier>(d->listenFd, QSocketNotifier::Read);
    connect(d->listenNotifier.get(), &QSocketNotifier::activated, this, [this] { d->Accept(); });
    return true;
}

void COsWindow::Destroy() {
    if (d->listenFd < 0)
        return;
    d->listenNotifier.reset();
    ::close(d->listenFd);
    d->listenFd = -1;
    QFile::remove(d->folder + d->name + kInfoSuffix);
    QFile::remove(d->folder + d->name + kSocketSuffix);
    while (!d->connections.empty())
        d->Close(d->connections.begin()->first);
    d->queue.clear();
}

bool COsWindow::IsCreated() const {
    return d->listenFd >= 0;
}

void COsWindow::SetTitle(const QString& title) {
    d->title = title;
    if (IsCreated())
        d->WriteInfo();
}

QString COsWindow::Title() const {
    return d->title;
}

OsWindowHandle COsWindow::Handle() const {
    return IsCreated() ? OsWindowHandle{d->name} : OsWindowHandle{};
}

QString COsWindow::ErrorText() const {
    return d->error;
}

void COsWindow::SetHandler(Handler handler) {
    d->handler = std::move(handler);
}

OsWindowHandle FindWindow(const QString& className, const QString& title) {
    const QString folder = GetRuntimeFolder();
    if (folder.isEmpty())
        return {};
    QDir dir(folder);
    const QStringList entries = dir.entryList(QDir::Files, QDir::Name);
    for (const QString& infoName : entries) {
        if (!infoName.endsWith(kInfoSuffix))
            continue;
        WindowInfo info;
        if (!ReadInfo(folder + infoName, &info))
            continue;
        const QString name = infoName.left(infoName.size() - kInfoSuffix.size());
        if (!IsProcessAlive(info.pid)) {
            // Left behind by a process that ended without cleaning up: not a window.
            dir.remove(infoName);
            if (OwnedByMe(folder + name + kSocketSuffix))
                dir.remove(name + kSocketSuffix);
            continue;
        }
        if ((className.isEmpty() || info.className == className) && (title.isEmpty() || info.title == title))
            return OsWindowHandle{name};
    }
    return {};
}

bool SendMessage(const OsWindowHandle& window, quint32 message, quint64 wParam, qint32* result) {
    return Transact(window, message, wParam, 0, nullptr, 0, nullptr, 0, result);
}

bool SendCopyData(const OsWindowHandle& window, quint64 wParam, quint64 dwData, const void* data,
                  quint32 size, const PayloadSpan* spans, size_t spanCount, qint32* result,
                  const OsSendStop* stop, OsSendTrace* trace) {
    static const PayloadSpan none;
    // No spans at all is a payload of zero bytes only, not one to be scanned.
    return Transact(window, WM_COPYDATA, wParam, dwData, data, size, spans ? spans : &none,
                    spans ? spanCount : 0, result, stop, trace);
}

bool SendCopyData(const OsWindowHandle& window, quint64 wParam, quint64 dwData, const void* data,
                  quint32 size, qint32* result, const OsSendStop* stop, OsSendTrace* trace) {
    return Transact(window, WM_COPYDATA, wParam, dwData, data, size, nullptr, 0, result, stop, trace);
}

bool SendMessageTimeout(const OsWindowHandle& window, quint32 message, quint64 wParam, int timeoutMs,
                        qint32* result) {
    if (window.isNull())
        return false;
    const int fd = Connect(window, qMax(timeoutMs, 1));
    if (fd < 0)
        return false;
    unsigned char header[kRequestHeaderSize];
    FillRequestHeader(header, message, wParam, 0, 0, 0);
    // The whole exchange is bounded: the wait starts as one whose grace is running.
    StopWait wait;
    wait.stopSeen = true;
    wait.grace.setRemainingTime(qMax(timeoutMs, 1));
    const bool answered = WriteRequest(fd, header, nullptr, 0, wait) == Readiness::Ready &&
                          ReadReply(fd, result, wait) == Readiness::Ready;
    ::close(fd);
    return answered;
}

void CloseThreadConnections() {
    for (auto& entry : t_connections.fds)
        ::close(entry.second);
    t_connections.fds.clear();
}
