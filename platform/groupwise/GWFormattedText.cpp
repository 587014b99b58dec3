/*
 * Writes the subject or body text of a message with its format. Both public setters go through
 * Set. Set picks the statement by target, asks the store to prepare a write on the message, then
 * updates the text and format together.
 */
#include "GWFormattedText.h"

GWRESULT CGWFormattedText::Set(const QString& text, GWTextFormat format) {
    if (GWFailed(CheckStore()))
        return GW_E_DISCONNECTED;
    const char* sql = m_target == Subject ? "UPDATE messages SET subject = ?, subject_format = ? WHERE id = ?"
                                          : "UPDATE messages SET body = ?, body_format = ? WHERE id = ?";
    const GWRESULT write = m_store->PrepareWrite(m_id);
    if (GWFailed(write))
        return write;
    // A null text is still a text that was set: it is kept as an empty one.
    if (!m_store->Prepare(sql)
             .Bind(1, text.isNull() ? QStringLiteral("") : text)
             .Bind(2, int(format))
             .Bind(3, m_id)
             .Run())
        return m_store->StoreError(QStringLiteral("Cannot set the text"));
    return GW_S_OK;
}

GWRESULT CGWFormattedText::SetPlainText(const QString& text) {
    // Plain and RTF differ only in the format number stored, 1 or 2.
    return Set(text, GW_TEXT_PLAIN);
}

GWRESULT CGWFormattedText::SetRtfText(const QString& text) {
    return Set(text, GW_TEXT_RTF);
}
