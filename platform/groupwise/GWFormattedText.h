#pragma once
// A formatted text of a message, its subject or its body, set as plain text or as RTF text.
#include "GWObject.h"

// Formats of a stored text, as the store keeps them.
enum GWTextFormat : int { GW_TEXT_NONE = 0, GW_TEXT_PLAIN = 1, GW_TEXT_RTF = 2 };

class CGWFormattedText : public CGWObject {
public:
    enum Target { Subject, Body };

    // `id` is the message.
    CGWFormattedText(std::shared_ptr<CGWStore> store, int64_t id, Target target)
        : CGWObject(std::move(store), id), m_target(target) {}

    GWRESULT SetPlainText(const QString& text);
    GWRESULT SetRtfText(const QString& text);

private:
    GWRESULT Set(const QString& text, GWTextFormat format);
    Target m_target;
};
