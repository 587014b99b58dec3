/*
 * Holds a message's class and writes its properties, texts, attachments and recipients. Each
 * property setter goes through SetProperty, which refuses the property when the message's class is
 * not among those listed and refuses non-finite dates. It then writes one row per property name,
 * with the value's kind. The getters hand out objects bound to the same message id, and a message
 * made by MakeItem owns its item, which its destructor ends.
 */
#include "GWMessage.h"

#include "GWAttachmentCollection.h"
#include "GWFolder.h"
#include "GWFormattedText.h"
#include "GWRecipientCollection.h"

#include <cmath>

std::shared_ptr<CGWMessage> CGWMessage::MakeItem(std::shared_ptr<CGWStore> store, int64_t id,
                                                 int64_t accountId, const QString& className) {
    auto message = std::make_shared<CGWMessage>(std::move(store), id, accountId, className);
    message->m_ownsItem = true;
    return message;
}

CGWMessage::~CGWMessage() {
    // Only the owning object ends the item; a message built by the constructor alone leaves it to
    // its owner.
    if (m_ownsItem && m_store)
        m_store->EndItem(CGWStore::ItemKind::Message, m_id);
}

GWRESULT CGWMessage::SetProperty(const QString& name, const CGWVariant& value,
                                 std::initializer_list<const QString*> classes) {
    if (GWFailed(CheckStore()))
        return GW_E_DISCONNECTED;
    // An empty class list lets any class have the property; SetFromText passes none.
    if (classes.size() > 0) {
        bool allowed = false;
        // The class must equal one in the list exactly, case included: for SetStartDate an
        // appointment or a task passes and a note does not.
        for (const QString* className : classes)
            allowed = allowed || *className == m_className;
        if (!allowed)
            return GWFail(GW_E_INVALIDARG,
                          QStringLiteral("A message of class %1 has no %2.").arg(m_className, name));
    }
    // NaN or an infinity as an OLE date is refused before anything is written.
    if (value.GetKind() == CGWVariant::VT_DATE && !std::isfinite(value.ToDate()))
        return GWFail(GW_E_INVALIDARG, QStringLiteral("%1 must be a finite OLE date.").arg(name));
    // The write is prepared before the insert; a failure there is returned as it is.
    const GWRESULT write = m_store->PrepareWrite(m_id);
    if (GWFailed(write))
        return write;
    // There is one row per message and name, so setting a property again replaces its kind and
    // value: SetPriority(1) then SetPriority(2) leaves 2.
    if (!m_store
             ->Prepare(
                 "INSERT INTO message_properties (message_id, name, kind, value) VALUES (?, ?, ?, ?) "
                 "ON CONFLICT (message_id, name) DO UPDATE SET kind = excluded.kind, value = excluded.value")
             .Bind(1, m_id)
             .Bind(2, name)
             .BindVariant(3, 4, value)
             .Run())
        return m_store->StoreError(QStringLiteral("Cannot set %1").arg(name));
    return GW_S_OK;
}

GWRESULT CGWMessage::SetClassName(const QString& className) {
    if (GWFailed(CheckStore()))
        return GW_E_DISCONNECTED;
    // The class it has already: the store holds it, nothing to write.
    if (className != m_className)
        return GWFail(GW_E_INVALIDARG,
                      QStringLiteral("A message of class %1 cannot become %2.").arg(m_className, className));
    return GW_S_OK;
}

GWRESULT CGWMessage::SetFromText(const QString& text) {
    return SetProperty(GW_PROPERTY_FROM_TEXT, CGWVariant::FromString(text), {});
}

GWRESULT CGWMessage::GetSubject(std::shared_ptr<CGWFormattedText>* subject) {
    if (GWFailed(CheckStore()))
        return GW_E_DISCONNECTED;
    // Subject and body are the same formatted-text type, told apart only by the target given here.
    return GWHandOut(subject, std::make_shared<CGWFormattedText>(m_store, m_id, CGWFormattedText::Subject));
}

GWRESULT CGWMessage::GetBodyText(std::shared_ptr<CGWFormattedText>* body) {
    if (GWFailed(CheckStore()))
        return GW_E_DISCONNECTED;
    return GWHandOut(body, std::make_shared<CGWFormattedText>(m_store, m_id, CGWFormattedText::Body));
}

GWRESULT CGWMessage::GetAttachments(std::shared_ptr<CGWAttachmentCollection>* attachments) {
    if (GWFailed(CheckStore()))
        return GW_E_DISCONNECTED;
    return GWHandOut(attachments, std::make_shared<CGWAttachmentCollection>(m_store, m_id));
}

GWRESULT CGWMessage::GetRecipients(std::shared_ptr<CGWRecipientCollection>* recipients) {
    if (GWFailed(CheckStore()))
        return GW_E_DISCONNECTED;
    return GWHandOut(recipients, std::make_shared<CGWRecipientCollection>(m_store, m_id));
}

GWRESULT CGWMessage::SetReturnReceipt(int32_t flag) {
    return SetProperty(GW_PROPERTY_RETURN_RECEIPT, CGWVariant::FromI4(flag), {});
}

GWRESULT CGWMessage::SetPriority(int32_t level) {
    // Checked before any store access: 0 or 4 fails, and 1 to 3 pass.
    if (level < 1 || level > 3)
        return GWFail(GW_E_INVALIDARG, QStringLiteral("A priority is 1, 2 or 3, not %1.").arg(level));
    return SetProperty(GW_PROPERTY_PRIORITY, CGWVariant::FromI4(level), {});
}

GWRESULT CGWMessage::SetReplyRequested(int32_t mode) {
    // Reply settings go to mail only; on an appointment this returns GW_E_INVALIDARG naming the
    // class and the property.
    return SetProperty(GW_PROPERTY_REPLY_MODE, CGWVariant::FromI4(mode), {&GW_CLASS_MAIL});
}

GWRESULT CGWMessage::SetReplyDays(int32_t days) {
    return SetProperty(GW_PROPERTY_REPLY_DAYS, CGWVariant::FromI4(days), {&GW_CLASS_MAIL});
}

GWRESULT CGWMessage::SetConfidential(int32_t flag) {
    return SetProperty(GW_PROPERTY_CONFIDENTIAL, CGWVariant::FromI4(flag), {&GW_CLASS_APPOINTMENT});
}

GWRESULT CGWMessage::SetPlace(const QString& place) {
    return SetProperty(GW_PROPERTY_PLACE, CGWVariant::FromString(place), {&GW_CLASS_APPOINTMENT});
}

GWRESULT CGWMessage::SetEndDate(double oleDate) {
    return SetProperty(GW_PROPERTY_END_DATE, CGWVariant::FromDate(oleDate), {&GW_CLASS_APPOINTMENT});
}

GWRESULT CGWMessage::SetStartDate(double oleDate) {
    return SetProperty(GW_PROPERTY_START_DATE, CGWVariant::FromDate(oleDate),
                       {&GW_CLASS_APPOINTMENT, &GW_CLASS_TASK});
}

GWRESULT CGWMessage::SetDueDate(double oleDate) {
    return SetProperty(GW_PROPERTY_DUE_DATE, CGWVariant::FromDate(oleDate), {&GW_CLASS_TASK});
}

GWRESULT CGWMessage::SetNoteDate(double oleDate) {
    return SetProperty(GW_PROPERTY_NOTE_DATE, CGWVariant::FromDate(oleDate), {&GW_CLASS_NOTE});
}

GWRESULT CGWMessage::SetClassFlag(int32_t flag) {
    return SetProperty(GW_PROPERTY_CLASS_FLAG, CGWVariant::FromI4(flag),
                       {&GW_CLASS_APPOINTMENT, &GW_CLASS_TASK, &GW_CLASS_NOTE});
}

// The join also requires the message's folder to belong to this object's account, so a message
// whose folder belongs to another account counts as not in the store.
GWRESULT CGWMessage::Validate() {
    if (GWFailed(CheckStore()))
        return GW_E_DISCONNECTED;
    CGWStatement query = m_store->Prepare("SELECT 1 FROM messages m JOIN folders f ON f.id = m.folder_id "
                                          "WHERE m.id = ? AND f.account_id = ?");
    query.Bind(1, m_id).Bind(2, m_accountId);
    return query.Next() ? GW_S_OK
                        : GWFail(GW_E_NOT_FOUND, QStringLiteral("The message is not in the store."));
}

GWRESULT CGWMessage::GetFolder(std::shared_ptr<CGWFolder>* folder) {
    if (GWFailed(CheckStore()))
        return GW_E_DISCONNECTED;
    CGWStatement query = m_store->Prepare("SELECT folder_id FROM messages WHERE id = ?");
    query.Bind(1, m_id);
    if (!query.Next())
        return GWFail(GW_E_NOT_FOUND, QStringLiteral("The message is not in the store."));
    // The folder is built with this message's account id, not one read from the store.
    return GWHandOut(folder, std::make_shared<CGWFolder>(m_store, query.Int(0), m_accountId));
}

GWRESULT CGWMessage::Refresh() {
    if (GWFailed(CheckStore()))
        return GW_E_DISCONNECTED;
    CGWStatement query = m_store->Prepare("SELECT class_name FROM messages WHERE id = ?");
    query.Bind(1, m_id);
    if (!query.Next())
        return GWFail(GW_E_NOT_FOUND, QStringLiteral("The message is not in the store."));
    // Only the class is read back. A class changed in the store replaces the cached one, which the
    // setters' class checks then use.
    m_className = query.Text(0);
    return GW_S_OK;
}
