#include "StopToken.h"

#include <cstdint>

#include <sys/eventfd.h>
#include <unistd.h>

namespace {
void Signal(int fd) {
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(fd, &one, sizeof one);
}
} // namespace

CStopToken::~CStopToken() {
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
}

int CStopToken::WakeFd() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_wakeFd < 0) {
        // Never read: once signalled it stays readable for every wait that comes after the stop.
        m_wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (m_wakeFd >= 0 && m_bStopped)
            Signal(m_wakeFd);
    }
    return m_wakeFd;
}

void CStopToken::Stop() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_bStopped && m_wakeFd >= 0)
        Signal(m_wakeFd);
    m_bStopped = true;
    if (m_pRunningFlag)
        *m_pRunningFlag = true;
}

bool CStopToken::IsStopped() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bStopped;
}

CReaderOperation::CReaderOperation(std::atomic<bool>& readerFlag, StopToken token)
    : m_readerFlag(readerFlag), m_token(std::move(token)) {
    if (!m_token) {
        readerFlag = false;
        return;
    }
    std::lock_guard<std::mutex> lock(m_token->m_mutex);
    readerFlag = m_token->m_bStopped;
    m_token->m_pRunningFlag = &readerFlag;
}

CReaderOperation::~CReaderOperation() {
    if (m_token) {
        std::lock_guard<std::mutex> lock(m_token->m_mutex);
        m_token->m_pRunningFlag = nullptr;
    }
    // A stop ends its own operation: the reader is left unstopped for whoever comes next.
    m_readerFlag = false;
}
