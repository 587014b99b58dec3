#pragma once
// The stop of one operation on the reader: a folder scan, an item listing, a preview, a migration run,
// a Domino listing. Whoever started the operation holds its token and stops it, and nothing else:
// a stop meant for one operation never ends another, and no one needs to clear a stop afterwards.
//
// The reader keeps the one flag its loops poll (CLotusNotesReader::m_bCancel). While an operation
// runs on the reader (a CReaderOperation lives, made under the reader's lock), that flag follows the
// operation's token: it starts as the token stands, Stop raises it at once, and it is down again
// when the operation ends.
//
// Threads: Stop and IsStopped from any thread.
#include <atomic>
#include <memory>
#include <mutex>

class CStopToken {
public:
    CStopToken() = default;
    ~CStopToken();
    CStopToken(const CStopToken&) = delete;
    CStopToken& operator=(const CStopToken&) = delete;

    void Stop();
    bool IsStopped() const;
    // A descriptor that becomes readable when Stop is called (at once when it has been), for a wait
    // that must end with the operation (a send to the engine, which may never answer). It lives as
    // long as the token; -1 when the system gives none, and such a wait then ends only by itself.
    int WakeFd();

private:
    friend class CReaderOperation;
    mutable std::mutex m_mutex;
    bool m_bStopped = false;
    int m_wakeFd = -1;
    std::atomic<bool>* m_pRunningFlag = nullptr; // the reader's flag while the operation runs on it
};

using StopToken = std::shared_ptr<CStopToken>;
inline StopToken NewStopToken() {
    return std::make_shared<CStopToken>();
}

// While it lives, `token`'s operation is the one that runs on the reader whose stop flag is
// `readerFlag`. A null token stands for an operation that nothing stops but the reader's owner.
class CReaderOperation {
public:
    CReaderOperation(std::atomic<bool>& readerFlag, StopToken token);
    ~CReaderOperation();
    CReaderOperation(const CReaderOperation&) = delete;
    CReaderOperation& operator=(const CReaderOperation&) = delete;

private:
    std::atomic<bool>& m_readerFlag;
    StopToken m_token;
};
