#pragma once
// LNAttachment: a file attached to a document, with its name and size; Detach writes its bytes.
#include "LNString.h"

#include <memory>
#include <vector>

struct LNDatabaseImpl;

class LNAttachment {
public:
    LNAttachment() = default;

    // The name under which the file was attached, exactly as stored (it may hold any characters,
    // path separators included: whoever makes a file name of it must clean it).
    LNString GetAttachmentName() const { return m_name; }
    LNSIZE GetFileSize() const { return m_size; }
    // Writes the file's bytes to `path` (UTF-8), replacing a file that is there.
    LNSTATUS Detach(const LNString& path) const;

private:
    friend class LNNote;
    std::shared_ptr<LNDatabaseImpl> m_db;
    qint64 m_id = 0;
    LNString m_name;
    LNSIZE m_size = 0;
};

class LNAttachmentArray {
public:
    LNINT GetCount() const { return LNINT(m_attachments.size()); }
    // Out of range fails with LNERR_INDEX_OUT_OF_RANGE and gives an empty attachment.
    LNAttachment operator[](LNINT index) const;

private:
    friend class LNNote;
    std::vector<LNAttachment> m_attachments;
};
