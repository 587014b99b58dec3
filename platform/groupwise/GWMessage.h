#pragma once
// One message: its class, its properties (each kept with the kind of its value), its subject and
// body (formatted texts), its attachments and recipients. Properties that belong to one class only
// (a due date to a task, a place to an appointment) are refused on messages of another class.
#include "GWObject.h"
#include "GWVariant.h"

#include <memory>

class CGWAttachmentCollection;
class CGWFolder;
class CGWFormattedText;
class CGWRecipientCollection;

inline const QString GW_CLASS_MAIL = QStringLiteral("GW.MESSAGE.MAIL");
inline const QString GW_CLASS_APPOINTMENT = QStringLiteral("GW.MESSAGE.APPOINTMENT");
inline const QString GW_CLASS_TASK = QStringLiteral("GW.MESSAGE.TASK");
inline const QString GW_CLASS_NOTE = QStringLiteral("GW.MESSAGE.NOTE");

// Property names as the store keeps them.
inline const QString GW_PROPERTY_FROM_TEXT = QStringLiteral("FromText");
inline const QString GW_PROPERTY_RETURN_RECEIPT = QStringLiteral("ReturnReceipt");
inline const QString GW_PROPERTY_PRIORITY = QStringLiteral("Priority");
inline const QString GW_PROPERTY_REPLY_MODE = QStringLiteral("ReplyMode");
inline const QString GW_PROPERTY_REPLY_DAYS = QStringLiteral("ReplyDays");
inline const QString GW_PROPERTY_CONFIDENTIAL = QStringLiteral("Confidential");
inline const QString GW_PROPERTY_PLACE = QStringLiteral("Place");
inline const QString GW_PROPERTY_START_DATE = QStringLiteral("StartDate");
inline const QString GW_PROPERTY_END_DATE = QStringLiteral("EndDate");
inline const QString GW_PROPERTY_DUE_DATE = QStringLiteral("DueDate");
inline const QString GW_PROPERTY_NOTE_DATE = QStringLiteral("NoteDate");
inline const QString GW_PROPERTY_CLASS_FLAG = QStringLiteral("ClassFlag");

class CGWMessage : public CGWObject {
public:
    CGWMessage(std::shared_ptr<CGWStore> store, int64_t id, int64_t accountId, const QString& className)
        : CGWObject(std::move(store), id), m_accountId(accountId), m_className(className) {}
    // A message just created, whose item stays open until this object is released.
    static std::shared_ptr<CGWMessage> MakeItem(std::shared_ptr<CGWStore> store, int64_t id,
                                                int64_t accountId, const QString& className);
    // Releasing the message that made an item ends the item: it commits, or rolls back when any
    // part of it could not be stored.
    ~CGWMessage() override;

    QString GetClassName() const { return m_className; }
    // A message keeps the class it was made with: setting that class again is accepted, any other
    // is refused.
    GWRESULT SetClassName(const QString& className);

    GWRESULT SetFromText(const QString& text);
    GWRESULT GetSubject(std::shared_ptr<CGWFormattedText>* subject);
    GWRESULT GetBodyText(std::shared_ptr<CGWFormattedText>* body);
    GWRESULT GetAttachments(std::shared_ptr<CGWAttachmentCollection>* attachments);
    GWRESULT GetRecipients(std::shared_ptr<CGWRecipientCollection>* recipients);

    GWRESULT SetReturnReceipt(int32_t flag);
    GWRESULT SetPriority(int32_t level); // 1 to 3
    // Mail only.
    GWRESULT SetReplyRequested(int32_t mode);
    GWRESULT SetReplyDays(int32_t days);
    // Appointments only.
    GWRESULT SetConfidential(int32_t flag);
    GWRESULT SetPlace(const QString& place);
    GWRESULT SetEndDate(double oleDate);
    // Appointments and tasks.
    GWRESULT SetStartDate(double oleDate);
    // Tasks only.
    GWRESULT SetDueDate(double oleDate);
    // Notes only.
    GWRESULT SetNoteDate(double oleDate);
    // Appointments, tasks and notes: the class's own flag.
    GWRESULT SetClassFlag(int32_t flag);

    // Closing calls after a message is complete: Validate checks that it is whole in the store,
    // GetFolder hands out the folder that holds it, Refresh reads it back from the store.
    GWRESULT Validate();
    GWRESULT GetFolder(std::shared_ptr<CGWFolder>* folder);
    GWRESULT Refresh();

private:
    GWRESULT SetProperty(const QString& name, const CGWVariant& value,
                         std::initializer_list<const QString*> classes);
    int64_t m_accountId;
    QString m_className;
    bool m_ownsItem = false;
};
