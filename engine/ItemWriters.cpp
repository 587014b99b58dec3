// The writers of mail, appointments, tasks and notes, and the body, attachment and recipient steps
// that complete each message.
#include "ItemWriters.h"

#include "EngineDlg.h"
#include "ExchangeFileReader.h"
#include "GWAttachment.h"
#include "GWAttachmentCollection.h"
#include "GWFolder.h"
#include "GWFormattedText.h"
#include "GWMessage.h"
#include "GWMessageCollection.h"
#include "GWRecipient.h"
#include "GWRecipientCollection.h"
#include "GuardedCall.h"
#include "OleDate.h"

#include <QFileInfo>

#include <cmath>
#include <limits>

namespace {
std::shared_ptr<CGWMessageCollection> MessagesOf(const std::shared_ptr<CGWFolder>& folder) {
    std::shared_ptr<CGWMessageCollection> messages;
    if (!folder)
        return nullptr;
    const GWRESULT status = GuardedCall([&] { return folder->GetMessages(&messages); });
    return GWFailed(status) ? nullptr : messages;
}

std::shared_ptr<CGWMessage> CreateByClass(const std::shared_ptr<CGWMessageCollection>& messages,
                                          const QString& className) {
    if (!messages)
        return nullptr;
    std::shared_ptr<CGWMessage> message;
    const GWRESULT status = GuardedCall([&] {
        return messages->CreateByClass(CGWVariant::FromString(className),
                                       CGWVariant::FromI8(CREATE_BY_CLASS_VALUE1),
                                       CGWVariant::FromI8(CREATE_BY_CLASS_VALUE2), &message);
    });
    return GWFailed(status) ? nullptr : message;
}

void SetSubject(const std::shared_ptr<CGWMessage>& message, const QString& subject) {
    GuardedStep([&] {
        std::shared_ptr<CGWFormattedText> text;
        if (GWFailed(message->GetSubject(&text)) || !text)
            return;
        text->SetPlainText(subject);
    });
}

// Subject, body and attachments: how an appointment, a task and a note end, in this order. The
// attachment list is handed over to the attachment step, which consumes it.
template <typename Record>
void SetSubjectBodyAndAttachments(const std::shared_ptr<CGWMessage>& message, const Record& record,
                                  CAttachmentListConsumer& attachmentList) {
    SetSubject(message, record.Subject.Get());
    GuardedCall([&] {
        return SetBodyFromFiles(message, record.BodyPath.Get(), record.RtfBodyPath.Get(),
                                record.TextBodyPath.Get());
    });
    attachmentList.TakenOver();
    GuardedStep([&] { AddAttachments(message); });
}

// The three closing calls of mail and notes; their results are not used.
void CloseMessage(const std::shared_ptr<CGWMessage>& message) {
    GuardedCall([&] { return message->Validate(); });
    GuardedStep([&] {
        std::shared_ptr<CGWFolder> folder;
        message->GetFolder(&folder);
    });
    GuardedCall([&] { return message->Refresh(); });
}

// Reply-by days: only when both dates are finite and their whole-day difference fits 32 bits.
bool ReplyDays(double replyBy, double created, int32_t* days) {
    if (!std::isfinite(replyBy) || !std::isfinite(created))
        return false;
    const double difference = std::trunc(replyBy - created);
    if (!std::isfinite(difference) || difference < double(std::numeric_limits<int32_t>::min()) ||
        difference > double(std::numeric_limits<int32_t>::max()))
        return false;
    *days = int32_t(difference);
    return true;
}
} // namespace

double MailCreateDate() {
    return ToOleDate(QDateTime(QDate(2010, 5, 24), QTime(12, 30, 20), Qt::UTC));
}

int IsFlagSet(const QString& flag) {
    return flag.compare(RECORD_FLAG_SET, Qt::CaseInsensitive) == 0 ? 1 : 0;
}

int PriorityFromFlag(const QString& flag) {
    if (flag.compare(RECORD_FLAG_SET, Qt::CaseInsensitive) == 0)
        return 3;
    if (flag.compare(RECORD_FLAG_LOW, Qt::CaseInsensitive) == 0)
        return 1;
    return 2;
}

CAttachmentListConsumer::~CAttachmentListConsumer() {
    if (!m_takenOver)
        GuardedStep([] { DiscardAttachments(); });
}

GWRESULT SetBodyFromFiles(const std::shared_ptr<CGWMessage>& message, const QString& bodyPath,
                          const QString& rtfBodyPath, const QString& textBodyPath) {
    if (!message)
        return GW_E_POINTER;
    QString path;
    bool isRtf = false;
    if (!ChooseBodyFile(bodyPath, rtfBodyPath, textBodyPath, &path, &isRtf))
        return GW_S_FALSE;
    QString text;
    if (!ReadBodyFile(path, &text))
        return GW_S_FALSE;
    std::shared_ptr<CGWFormattedText> body;
    GWRESULT status = GuardedCall([&] { return message->GetBodyText(&body); });
    if (GWFailed(status) || !body)
        return GWFailed(status) ? status : GW_E_FAIL;
    return GuardedCall([&] { return isRtf ? body->SetRtfText(text) : body->SetPlainText(text); });
}

void AddAttachments(const std::shared_ptr<CGWMessage>& message) {
    if (!AttachmentListExists())
        return;
    std::shared_ptr<CGWAttachmentCollection> attachments;
    if (message)
        GuardedCall([&] { return message->GetAttachments(&attachments); });
    // The list is consumed whether or not the attachments can be had, so nothing of this item is
    // left for the next one.
    std::vector<AttachmentListEntry> entries;
    if (!ReadAttachmentList(&entries))
        return;
    for (const AttachmentListEntry& entry : entries) {
        if (attachments) {
            // A missing name is the file's own name.
            const QString name = entry.name.isEmpty() ? QFileInfo(entry.path).fileName() : entry.name;
            GuardedStep([&] {
                std::shared_ptr<CGWAttachment> attachment;
                attachments->Add(CGWVariant::FromString(entry.path), CGWVariant(),
                                 CGWVariant::FromString(name), &attachment);
            });
        }
        DeleteAttachmentFile(entry.path);
    }
}

void AddRecipients(const std::shared_ptr<CGWMessage>& message, const QStringList& sendTo,
                   const QStringList& sendToNames, const QStringList& copyTo, const QStringList& copyToNames,
                   const QStringList& blindCopyTo, const QStringList& blindCopyToNames) {
    if (!message)
        return;
    std::shared_ptr<CGWRecipientCollection> recipients;
    const GWRESULT status = GuardedCall([&] { return message->GetRecipients(&recipients); });
    if (GWFailed(status) || !recipients)
        return;
    const struct {
        const QStringList& addresses;
        const QStringList& names;
        int64_t type;
    } pairs[] = {{sendTo, sendToNames, GW_RECIPIENT_TO},
                 {copyTo, copyToNames, GW_RECIPIENT_CC},
                 {blindCopyTo, blindCopyToNames, GW_RECIPIENT_BC}};
    for (const auto& pair : pairs) {
        const CGWVariant type = CGWVariant::FromI8(pair.type);
        for (qsizetype i = 0; i < pair.addresses.size(); ++i) {
            const QString& address = pair.addresses[i];
            // A name list shorter than its address list: the address stands for the missing name.
            const QString& name = i < pair.names.size() ? pair.names[i] : address;
            std::shared_ptr<CGWRecipient> recipient;
            if (GWFailed(GuardedCall([&] { return recipients->Add(address, type, &recipient); })) ||
                !recipient)
                continue;
            GuardedCall([&] { return recipient->SetType(type); });
            GuardedCall([&] { return recipient->SetDisplayName(name); });
        }
    }
}

void SplitList(const QString& text, QStringList* entries) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin) == RECIPIENT_LIST_SEPARATOR)
        ++begin;
    while (end > begin && text.at(end - 1) == RECIPIENT_LIST_SEPARATOR)
        --end;
    const QStringList pieces =
        text.mid(begin, end - begin).split(RECIPIENT_LIST_SEPARATOR, Qt::KeepEmptyParts);
    for (const QString& piece : pieces)
        entries->append(piece);
}

bool CEngineDlg::WriteMail(const CEngineMailRecord& record) {
    CAttachmentListConsumer attachmentList;
    QStringList sendTo, sendToNames, copyTo, copyToNames, blindCopyTo, blindCopyToNames;
    SplitList(record.SendTo.Get(), &sendTo);
    SplitList(record.SendToNames.Get(), &sendToNames);
    SplitList(record.CopyTo.Get(), &copyTo);
    SplitList(record.CopyToNames.Get(), &copyToNames);
    SplitList(record.BlindCopyTo.Get(), &blindCopyTo);
    SplitList(record.BlindCopyToNames.Get(), &blindCopyToNames);

    const std::shared_ptr<CGWMessageCollection> messages = MessagesOf(m_pFolder);
    if (!messages)
        return false;
    const double created = record.Created;
    const int32_t flags = IsFlagSet(record.ReturnReceipt.Get()) ? MAIL_FLAG_RETURN_RECEIPT : 0;
    std::shared_ptr<CGWMessage> message;
    const GWRESULT status = GuardedCall([&] {
        return messages->CreateMail(QStringLiteral(""), QStringLiteral(""), MAIL_CREATE_TEXT3, created,
                                    MAIL_CREATE_VALUE1, flags, MAIL_CREATE_VALUE2, MAIL_CREATE_VALUE3,
                                    CGWVariant::FromString(QStringLiteral("")),
                                    CGWVariant::FromDate(MailCreateDate()), &message);
    });
    if (GWFailed(status) || !message)
        return false;

    GuardedCall([&] { return message->SetFromText(record.FromName.Get()); });
    SetSubject(message, record.Subject.Get());
    GuardedCall([&] { return message->SetReturnReceipt(IsFlagSet(record.ReturnReceipt.Get())); });
    GuardedCall([&] { return message->SetPriority(PriorityFromFlag(record.Importance.Get())); });
    const double replyBy = record.ReplyBy;
    int32_t days = 0;
    if (replyBy != 0 && ReplyDays(replyBy, created, &days)) {
        GuardedCall([&] { return message->SetReplyRequested(REPLY_MODE_WITHIN_DAYS); });
        GuardedCall([&] { return message->SetReplyDays(days); });
    }
    GuardedCall([&] {
        return SetBodyFromFiles(message, record.BodyPath.Get(), record.RtfBodyPath.Get(),
                                record.TextBodyPath.Get());
    });
    attachmentList.TakenOver();
    GuardedStep([&] { AddAttachments(message); });
    GuardedStep([&] {
        AddRecipients(message, sendTo, sendToNames, copyTo, copyToNames, blindCopyTo, blindCopyToNames);
    });
    CloseMessage(message);
    return true;
}

bool CEngineDlg::WriteAppointment(const CEngineAppointmentRecord& record) {
    CAttachmentListConsumer attachmentList;
    const std::shared_ptr<CGWMessage> message = CreateByClass(MessagesOf(m_pFolder), GW_CLASS_APPOINTMENT);
    if (!message)
        return false;
    GuardedCall([&] { return message->SetClassName(GW_CLASS_APPOINTMENT); });
    GuardedCall([&] {
        return message->SetConfidential(IsFlagSet(record.OrgConfidential.Get()) ? CONFIDENTIAL_FLAG : 0);
    });
    GuardedCall([&] { return message->SetFromText(record.FromName.Get()); });
    GuardedCall([&] { return message->SetPlace(record.Location.Get()); });
    GuardedCall([&] { return message->SetStartDate(record.Start); });
    GuardedCall([&] { return message->SetEndDate(record.End); });
    GuardedCall([&] { return message->SetReturnReceipt(IsFlagSet(record.ReturnReceipt.Get())); });
    GuardedCall([&] { return message->SetClassFlag(ITEM_FURTHER_FLAG); });
    SetSubjectBodyAndAttachments(message, record, attachmentList);
    return true;
}

bool CEngineDlg::WriteTask(const CEngineTaskRecord& record) {
    CAttachmentListConsumer attachmentList;
    const std::shared_ptr<CGWMessage> message = CreateByClass(MessagesOf(m_pFolder), GW_CLASS_TASK);
    if (!message)
        return false;
    GuardedCall([&] { return message->SetClassName(GW_CLASS_TASK); });
    GuardedCall([&] { return message->SetFromText(record.FromName.Get()); });
    GuardedCall([&] { return message->SetStartDate(record.Start); });
    GuardedCall([&] { return message->SetDueDate(record.Due); });
    GuardedCall([&] { return message->SetClassFlag(ITEM_FURTHER_FLAG); });
    SetSubjectBodyAndAttachments(message, record, attachmentList);
    return true;
}

bool CEngineDlg::WriteNote(const CEngineNoteRecord& record) {
    CAttachmentListConsumer attachmentList;
    const std::shared_ptr<CGWMessage> message = CreateByClass(MessagesOf(m_pFolder), GW_CLASS_NOTE);
    if (!message)
        return false;
    GuardedCall([&] { return message->SetFromText(record.FromName.Get()); });
    GuardedCall([&] { return message->SetNoteDate(record.Created); });
    GuardedCall([&] { return message->SetClassFlag(ITEM_FURTHER_FLAG); });
    SetSubjectBodyAndAttachments(message, record, attachmentList);
    CloseMessage(message);
    return true;
}
