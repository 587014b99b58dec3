#pragma once
// The attachments of a message. Adding one reads the file's bytes into the store at once, so the
// caller may delete the file right after.
#include "GWObject.h"
#include "GWVariant.h"

#include <memory>

class CGWAttachment;

class CGWAttachmentCollection : public CGWObject {
public:
    // `id` is the message.
    using CGWObject::CGWObject;

    // Attaches the regular file at `path` (a string, absolute) under `displayName` (a string; empty
    // or an empty string takes the file's own name). `kind` is empty: a file attachment.
    GWRESULT Add(const CGWVariant& path, const CGWVariant& kind, const CGWVariant& displayName,
                 std::shared_ptr<CGWAttachment>* attachment);
};
