#include "StopToken.h"

void CStopToken::Stop() {
    std::lock_guard<std::mutex> lock(m_mutex);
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
