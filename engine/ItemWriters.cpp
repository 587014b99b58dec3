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

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>

#include <sys/stat.h>

namespace {
// Null when there is no folder, or when GetMessages fails or raises a fault; the writers turn null
// into a refusal through NoMessagesReason.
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
    // A fault counts as GW_E_FAIL, so every failure status returns null and the writer refuses the
    // item with the store's last error.
    const GWRESULT status = GuardedCall([&] {
        return messages->CreateByClass(CGWVariant::FromString(className),
                                       CGWVariant::FromI8(CREATE_BY_CLASS_VALUE1),
                                       CGWVariant::FromI8(CREATE_BY_CLASS_VALUE2), &message);
    });
    return GWFailed(status) ? nullptr : message;
}

// A subject that could not be set is a part the item goes without.
void SetSubject(const std::shared_ptr<CGWMessage>& message, const QString& subject,
                ItemShortfall& shortfall) {
    // status starts as a failure, so a fault inside the step still counts as one, and a subject
    // object missing without a failure status becomes GW_E_FAIL. A missed part is recorded only
    // for a non-empty subject, because an empty one loses nothing.
    GWRESULT status = GW_E_FAIL;
    GuardedStep([&] {
        std::shared_ptr<CGWFormattedText> text;
        status = message->GetSubject(&text);
        if (GWFailed(status) || !text) {
            status = GWFailed(status) ? status : GW_E_FAIL;
            return;
        }
        status = text->SetPlainText(subject);
    });
    if (GWFailed(status) && !subject.isEmpty())
        shortfall.MissPart(QStringLiteral("its subject"), GWLastErrorText());
}

// Subject, body and attachments: how an appointment, a task and a note end, in this order. The
// attachment list is handed over to the attachment step, which consumes it.
template <typename Record>
void SetSubjectBodyAndAttachments(const std::shared_ptr<CGWMessage>& message, const Record& record,
                                  CAttachmentListConsumer& attachmentList, ItemShortfall& shortfall) {
    SetSubject(message, record.Subject.Get(), shortfall);
    GuardedCall([&] {
        return SetBodyFromFiles(message, record.BodyPath.Get(), record.RtfBodyPath.Get(),
                                record.TextBodyPath.Get(), &shortfall);
    });
    // The item is marked taken over before AddAttachments runs, so the guard's destructor leaves
    // the list to AddAttachments, which reads and deletes it itself.
    attachmentList.TakenOver();
    if (!GuardedStep([&] { AddAttachments(message, &shortfall); }))
        shortfall.MissPart(QStringLiteral("its attachments"), QStringLiteral("attaching them failed"));
}

// The body file a record names first, in the order ChooseBodyFile tries them; empty when it names
// none.
QString NamedBodyFile(const QString& bodyPath, const QString& rtfBodyPath, const QString& textBodyPath) {
    // Example: with only the body and text paths given, the body path is returned, so a report
    // names the file that would have been tried first.
    for (const QString& path : {rtfBodyPath, bodyPath, textBodyPath})
        if (!path.isEmpty())
            return path;
    return QString();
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
    // trunc cuts toward zero: replyBy 45003.75 and created 45000.5 differ by 3.25, so 3 days, and
    // a negative difference stays negative. The next check also catches a difference that
    // overflowed to infinity from two finite values.
    const double difference = std::trunc(replyBy - created);
    if (!std::isfinite(difference) || difference < double(std::numeric_limits<int32_t>::min()) ||
        difference > double(std::numeric_limits<int32_t>::max()))
        return false;
    *days = int32_t(difference);
    return true;
}
} // namespace

double MailCreateDate() {
    // A fixed value, the same for every mail, passed as CreateMail's last date argument; the
    // record's own Created value goes in separately.
    return ToOleDate(QDateTime(QDate(2010, 5, 24), QTime(12, 30, 20), Qt::UTC));
}

int IsFlagSet(const QString& flag) {
    // Returns 1 or 0 rather than bool. The comparison ignores case, and any other value, empty
    // included, gives 0.
    return flag.compare(RECORD_FLAG_SET, Qt::CaseInsensitive) == 0 ? 1 : 0;
}

int PriorityFromFlag(const QString& flag) {
    // Set maps to 3, low to 1, and every other value, empty included, to 2.
    if (flag.compare(RECORD_FLAG_SET, Qt::CaseInsensitive) == 0)
        return 3;
    if (flag.compare(RECORD_FLAG_LOW, Qt::CaseInsensitive) == 0)
        return 1;
    return 2;
}

CAttachmentListConsumer::~CAttachmentListConsumer() {
    // A writer that refuses its item returns before calling TakenOver, so this discard deletes the
    // list and its files, and they are not attached to the next item. A fault in the discard is
    // swallowed, so the destructor never throws.
    if (!m_takenOver)
        GuardedStep([] { DiscardAttachments(); });
}

QString UnreadableFileReason(const QString& path) {
    struct stat st {};
    // stat follows links, so a link is judged by its target. A failed stat gives the system's
    // error text, a non-regular file its own reason, and anything else the general one.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    if (!S_ISREG(st.st_mode))
        return QStringLiteral("it is not a regular file");
    return QStringLiteral("it cannot be read");
}

GWRESULT SetBodyFromFiles(const std::shared_ptr<CGWMessage>& message, const QString& bodyPath,
                          const QString& rtfBodyPath, const QString& textBodyPath, ItemShortfall* shortfall) {
    // Returns GW_E_POINTER for no message, GW_S_FALSE when no body was taken from a file, and
    // otherwise the store's status for setting the body.
    if (!message)
        return GW_E_POINTER;
    // A record that names a body file the engine cannot read goes without its body, and says so; a
    // record that names none has no body to lose.
    QString path;
    bool isRtf = false;
    if (!ChooseBodyFile(bodyPath, rtfBodyPath, textBodyPath, &path, &isRtf)) {
        // When ChooseBodyFile accepts no path, the first one named in its order is reported, with
        // the reason UnreadableFileReason finds for it.
        const QString named = NamedBodyFile(bodyPath, rtfBodyPath, textBodyPath);
        if (shortfall && !named.isEmpty())
            shortfall->MissPart(QStringLiteral("its body file ") + named, UnreadableFileReason(named));
        return GW_S_FALSE;
    }
    QString text;
    // Opening can still fail after the file was chosen; the same reason lookup explains it for the
    // chosen path.
    if (!ReadBodyFile(path, &text)) {
        if (shortfall)
            shortfall->MissPart(QStringLiteral("its body file ") + path, UnreadableFileReason(path));
        return GW_S_FALSE;
    }
    std::shared_ptr<CGWFormattedText> body;
    GWRESULT status = GuardedCall([&] { return message->GetBodyText(&body); });
    // A body object that is missing despite a success status counts as GW_E_FAIL. The RTF flag
    // from ChooseBodyFile decides whether the text is set as RTF or as plain text.
    if (GWSucceeded(status) && body)
        status = GuardedCall([&] { return isRtf ? body->SetRtfText(text) : body->SetPlainText(text); });
    else if (GWSucceeded(status))
        status = GW_E_FAIL;
    if (GWFailed(status) && shortfall)
        shortfall->MissPart(QStringLiteral("its body"), GWLastErrorText());
    return status;
}

void AddAttachments(const std::shared_ptr<CGWMessage>& message, ItemShortfall* shortfall) {
    if (!AttachmentListExists())
        return;
    std::shared_ptr<CGWAttachmentCollection> attachments;
    // The default reason covers a null message and a collection that comes back empty with a
    // success status; a failed GetAttachments replaces it with the store's error.
    QString noAttachments = QStringLiteral("the message has no attachments to add to");
    if (message && GWFailed(GuardedCall([&] { return message->GetAttachments(&attachments); })))
        noAttachments = GWLastErrorText();
    // The list is consumed whether or not the attachments can be had, so nothing of this item is
    // left for the next one.
    std::vector<AttachmentListEntry> entries;
    QStringList refused;
    if (!ReadAttachmentList(&entries, &refused)) {
        if (shortfall)
            shortfall->MissPart(QStringLiteral("its attachment list"),
                                QStringLiteral("it could not be read"));
        return;
    }
    // Each refused path is reported on its own, so the starter learns which files were left out.
    if (shortfall)
        for (const QString& path : std::as_const(refused))
            shortfall->MissPart(
                QStringLiteral("its attachment file ") + path,
                QStringLiteral("it is no readable regular file directly in the exchange folder"));
    for (const AttachmentListEntry& entry : entries) {
        // A missing name is the file's own name.
        const QString name = entry.name.isEmpty() ? QFileInfo(entry.path).fileName() : entry.name;
        // failure starts as the reason there is no collection. With a collection it becomes the
        // general text, which stays when a fault ends the step, is replaced by the store's error
        // on a failure status, and is cleared on success. Only a non-empty failure is reported.
        QString failure = noAttachments;
        if (attachments) {
            GWRESULT status = GW_E_FAIL;
            failure = QStringLiteral("attaching it failed");
            GuardedStep([&] {
                std::shared_ptr<CGWAttachment> attachment;
                status = attachments->Add(CGWVariant::FromString(entry.path), CGWVariant(),
                                          CGWVariant::FromString(name), &attachment);
                if (GWFailed(status))
                    failure = GWLastErrorText();
            });
            if (GWSucceeded(status))
                failure.clear();
        }
        if (shortfall && !failure.isEmpty())
            shortfall->MissPart(QStringLiteral("its attachment \"%1\"").arg(name), failure);
        // Every accepted file is deleted after its attempt, whether or not it was attached, so no
        // attachment file outlives its item.
        DeleteAttachmentFile(entry.path);
    }
}

void AddRecipients(const std::shared_ptr<CGWMessage>& message, const QStringList& sendTo,
                   const QStringList& sendToNames, const QStringList& copyTo, const QStringList& copyToNames,
                   const QStringList& blindCopyTo, const QStringList& blindCopyToNames,
                   ItemShortfall* shortfall) {
    if (!message)
        return;
    std::shared_ptr<CGWRecipientCollection> recipients;
    const GWRESULT status = GuardedCall([&] { return message->GetRecipients(&recipients); });
    if (GWFailed(status) || !recipients) {
        // Empty entries (the lists split between two ";") are no recipients to lose.
        const bool anyAddress =
            std::any_of(sendTo.begin(), sendTo.end(), [](const QString& a) { return !a.isEmpty(); }) ||
            std::any_of(copyTo.begin(), copyTo.end(), [](const QString& a) { return !a.isEmpty(); }) ||
            std::any_of(blindCopyTo.begin(), blindCopyTo.end(),
                        [](const QString& a) { return !a.isEmpty(); });
        if (shortfall && anyAddress)
            shortfall->MissPart(QStringLiteral("its recipients"),
                                GWFailed(status) ? GWLastErrorText()
                                                 : QStringLiteral("the message has no recipients to add to"));
        return;
    }
    // References to the caller's lists, each paired with its recipient type, so the three kinds go
    // through one loop in To, CC, BC order.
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
            // A null recipient returned with a success status counts as a failure too.
            if (GWFailed(GuardedCall([&] { return recipients->Add(address, type, &recipient); })) ||
                !recipient) {
                // An empty entry is no recipient: the store refuses it, and nothing is lost.
                if (shortfall && !address.isEmpty())
                    shortfall->MissPart(QStringLiteral("its recipient ") + address, GWLastErrorText());
                continue;
            }
            // Type and display name are set after Add and their results are not checked, so the
            // recipient stays added even when these calls fail.
            GuardedCall([&] { return recipient->SetType(type); });
            GuardedCall([&] { return recipient->SetDisplayName(name); });
        }
    }
}

void SplitList(const QString& text, QStringList* entries) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    // Separators at both ends are cut off first, then the inner ones are split with empty parts
    // kept. Example: ";a;;b;" gives "a", "", "b"; an empty or all-separator text gives one empty
    // entry, since splitting an empty text yields one empty part. Entries are appended to what the
    // list already holds.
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
    // Made first, so every early return below discards this item's attachment list through the
    // guard's destructor.
    CAttachmentListConsumer attachmentList;
    QStringList sendTo, sendToNames, copyTo, copyToNames, blindCopyTo, blindCopyToNames;
    SplitList(record.SendTo.Get(), &sendTo);
    SplitList(record.SendToNames.Get(), &sendToNames);
    SplitList(record.CopyTo.Get(), &copyTo);
    SplitList(record.CopyToNames.Get(), &copyToNames);
    SplitList(record.BlindCopyTo.Get(), &blindCopyTo);
    SplitList(record.BlindCopyToNames.Get(), &blindCopyToNames);

    const std::shared_ptr<CGWMessageCollection> messages = MessagesOf(m_pFolder);
    // The lists are split before the folder check. A refusal stores its reason in
    // m_itemShortfall.refusal and returns false.
    if (!messages)
        return RefuseItem(NoMessagesReason());
    const double created = record.Created;
    // The return-receipt flag is folded into CreateMail's flags and also set again on the message
    // below.
    const int32_t flags = IsFlagSet(record.ReturnReceipt.Get()) ? MAIL_FLAG_RETURN_RECEIPT : 0;
    std::shared_ptr<CGWMessage> message;
    const GWRESULT status = GuardedCall([&] {
        return messages->CreateMail(QStringLiteral(""), QStringLiteral(""), MAIL_CREATE_TEXT3, created,
                                    MAIL_CREATE_VALUE1, flags, MAIL_CREATE_VALUE2, MAIL_CREATE_VALUE3,
                                    CGWVariant::FromString(QStringLiteral("")),
                                    CGWVariant::FromDate(MailCreateDate()), &message);
    });
    // A null message with a success status gives an empty reason, which RefuseItem turns into its
    // general text.
    if (GWFailed(status) || !message)
        return RefuseItem(GWFailed(status) ? GWLastErrorText() : QString());

    GuardedCall([&] { return message->SetFromText(record.FromName.Get()); });
    SetSubject(message, record.Subject.Get(), m_itemShortfall);
    GuardedCall([&] { return message->SetReturnReceipt(IsFlagSet(record.ReturnReceipt.Get())); });
    GuardedCall([&] { return message->SetPriority(PriorityFromFlag(record.Importance.Get())); });
    const double replyBy = record.ReplyBy;
    int32_t days = 0;
    // A reply-by of 0 means none was given; a non-zero one is used only when ReplyDays can turn it
    // into whole days.
    if (replyBy != 0 && ReplyDays(replyBy, created, &days)) {
        GuardedCall([&] { return message->SetReplyRequested(REPLY_MODE_WITHIN_DAYS); });
        GuardedCall([&] { return message->SetReplyDays(days); });
    }
    GuardedCall([&] {
        return SetBodyFromFiles(message, record.BodyPath.Get(), record.RtfBodyPath.Get(),
                                record.TextBodyPath.Get(), &m_itemShortfall);
    });
    // Attachments are handed over after the body and before the recipients. A fault in either step
    // is recorded as a missed part, and the mail is still kept.
    attachmentList.TakenOver();
    if (!GuardedStep([&] { AddAttachments(message, &m_itemShortfall); }))
        m_itemShortfall.MissPart(QStringLiteral("its attachments"), QStringLiteral("attaching them failed"));
    if (!GuardedStep([&] {
            AddRecipients(message, sendTo, sendToNames, copyTo, copyToNames, blindCopyTo, blindCopyToNames,
                          &m_itemShortfall);
        }))
        m_itemShortfall.MissPart(QStringLiteral("its recipients"), QStringLiteral("adding them failed"));
    // True even when parts were missed; those are recorded in m_itemShortfall.
    CloseMessage(message);
    return true;
}

bool CEngineDlg::WriteAppointment(const CEngineAppointmentRecord& record) {
    CAttachmentListConsumer attachmentList;
    const std::shared_ptr<CGWMessageCollection> messages = MessagesOf(m_pFolder);
    if (!messages)
        return RefuseItem(NoMessagesReason());
    // The item is created by its class name, and the class name is then set again on the new
    // message.
    const std::shared_ptr<CGWMessage> message = CreateByClass(messages, GW_CLASS_APPOINTMENT);
    if (!message)
        return RefuseItem(GWLastErrorText());
    GuardedCall([&] { return message->SetClassName(GW_CLASS_APPOINTMENT); });
    // Only a set OrgConfidential flag gives CONFIDENTIAL_FLAG; any other value gives 0.
    GuardedCall([&] {
        return message->SetConfidential(IsFlagSet(record.OrgConfidential.Get()) ? CONFIDENTIAL_FLAG : 0);
    });
    GuardedCall([&] { return message->SetFromText(record.FromName.Get()); });
    GuardedCall([&] { return message->SetPlace(record.Location.Get()); });
    GuardedCall([&] { return message->SetStartDate(record.Start); });
    GuardedCall([&] { return message->SetEndDate(record.End); });
    GuardedCall([&] { return message->SetReturnReceipt(IsFlagSet(record.ReturnReceipt.Get())); });
    GuardedCall([&] { return message->SetClassFlag(ITEM_FURTHER_FLAG); });
    // Appointments and tasks end here without CloseMessage.
    SetSubjectBodyAndAttachments(message, record, attachmentList, m_itemShortfall);
    return true;
}

bool CEngineDlg::WriteTask(const CEngineTaskRecord& record) {
    CAttachmentListConsumer attachmentList;
    const std::shared_ptr<CGWMessageCollection> messages = MessagesOf(m_pFolder);
    if (!messages)
        return RefuseItem(NoMessagesReason());
    const std::shared_ptr<CGWMessage> message = CreateByClass(messages, GW_CLASS_TASK);
    if (!message)
        return RefuseItem(GWLastErrorText());
    GuardedCall([&] { return message->SetClassName(GW_CLASS_TASK); });
    GuardedCall([&] { return message->SetFromText(record.FromName.Get()); });
    GuardedCall([&] { return message->SetStartDate(record.Start); });
    GuardedCall([&] { return message->SetDueDate(record.Due); });
    GuardedCall([&] { return message->SetClassFlag(ITEM_FURTHER_FLAG); });
    SetSubjectBodyAndAttachments(message, record, attachmentList, m_itemShortfall);
    return true;
}

bool CEngineDlg::WriteNote(const CEngineNoteRecord& record) {
    CAttachmentListConsumer attachmentList;
    const std::shared_ptr<CGWMessageCollection> messages = MessagesOf(m_pFolder);
    if (!messages)
        return RefuseItem(NoMessagesReason());
    const std::shared_ptr<CGWMessage> message = CreateByClass(messages, GW_CLASS_NOTE);
    if (!message)
        return RefuseItem(GWLastErrorText());
    GuardedCall([&] { return message->SetFromText(record.FromName.Get()); });
    GuardedCall([&] { return message->SetNoteDate(record.Created); });
    GuardedCall([&] { return message->SetClassFlag(ITEM_FURTHER_FLAG); });
    SetSubjectBodyAndAttachments(message, record, attachmentList, m_itemShortfall);
    // Notes are closed after their attachments, as mail is.
    CloseMessage(message);
    return true;
}

bool CEngineDlg::RefuseItem(const QString& reason) {
    // Always returns false, so a writer can return its refusal in one statement. An empty reason,
    // as from an empty last error, becomes the general text.
    m_itemShortfall.refusal = reason.isEmpty() ? QStringLiteral("the item could not be made") : reason;
    return false;
}

QString CEngineDlg::NoMessagesReason() const {
    // Without a folder, the reason depends on whether an account is logged in; with one, the
    // store's last error is used, or a general text when that error is empty.
    if (!m_pFolder)
        return m_pAccount ? QStringLiteral("there is no folder to write it into")
                          : QStringLiteral("the engine is not logged in to a mailbox");
    const QString reason = GWLastErrorText();
    return reason.isEmpty() ? QStringLiteral("the folder's messages could not be had") : reason;
}
