/*
 * Detaches an attachment through the database store that handed it out, and indexes attachment
 * arrays with a range check.
 */
#include "LNAttachment.h"

#include "LNImpl.h"

LNSTATUS LNAttachment::Detach(const LNString& path) const {
    return LNGuard([&] {
        if (!m_db)
            LNFail(LNERR_INVALID_ARGUMENT);
        if (path.IsNull())
            LNFail(LNERR_INVALID_ARGUMENT);
        m_db->Store().DetachAttachment(m_id, QString::fromUtf8(path.GetBytes()));
    });
}

LNAttachment LNAttachmentArray::operator[](LNINT index) const {
    // The negative test comes first, because a negative index cast to size_t would wrap to a huge
    // value.
    if (index < 0 || size_t(index) >= m_attachments.size()) {
        LNRaise(LNERR_INDEX_OUT_OF_RANGE);
        return LNAttachment();
    }
    return m_attachments[size_t(index)];
}
