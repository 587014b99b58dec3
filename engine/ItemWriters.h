#pragma once
// The message item writers' helpers: flags of the records, the body from the exchange files, the
// attachments of the attachment list, and a mail's recipients.
#include "GWStatus.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <memory>

class CGWMessage;

// What the engine could not do for the item it is writing: why the item was not made, and each part
// it was made without (what, and why). The dispatcher turns it into the item's reply and report.
struct ItemShortfall {
    QString refusal;
    QList<QPair<QString, QString>> missingParts;

    void MissPart(const QString& what, const QString& why) { missingParts.append({what, why}); }
};

// Why a body file (or a contact text) the record names cannot be read: the system's words, or that
// it is no regular file.
QString UnreadableFileReason(const QString& path);

// The values a mail is created with; what they stand for is the component's business.
inline const QString MAIL_CREATE_TEXT3 = QStringLiteral("ttt");
constexpr int32_t MAIL_CREATE_VALUE1 = 4;
constexpr int32_t MAIL_CREATE_VALUE2 = 2;
constexpr int32_t MAIL_CREATE_VALUE3 = 0;
constexpr int32_t MAIL_FLAG_RETURN_RECEIPT = 0x20;
// The date value of a mail's creation: 24 May 2010, 12:30:20.
double MailCreateDate();
// The two values of a create by class.
constexpr int64_t CREATE_BY_CLASS_VALUE1 = 3;
constexpr int64_t CREATE_BY_CLASS_VALUE2 = 1;
// The further flag of appointments, tasks and notes.
constexpr int32_t ITEM_FURTHER_FLAG = -1;
constexpr int32_t CONFIDENTIAL_FLAG = -1;
constexpr int32_t REPLY_MODE_WITHIN_DAYS = 2;

inline const QString RECORD_FLAG_SET = QStringLiteral("1");
inline const QString RECORD_FLAG_LOW = QStringLiteral("3");
inline const QChar RECIPIENT_LIST_SEPARATOR = QLatin1Char(';');

// 1 when the flag text is "1", else 0.
int IsFlagSet(const QString& flag);
// 3 for "1", 1 for "3", 2 for anything else.
int PriorityFromFlag(const QString& flag);

// Sets the message's body from the chosen body file; the status of the last call (GW_S_FALSE when
// no body was set). A body the record names that cannot be read or set goes into `shortfall`.
GWRESULT SetBodyFromFiles(const std::shared_ptr<CGWMessage>& message, const QString& bodyPath,
                          const QString& rtfBodyPath, const QString& textBodyPath,
                          ItemShortfall* shortfall = nullptr);
// Attaches the files of the attachment list and consumes the list and the files, also when the
// message's attachments cannot be had. Each attachment that could not be attached (and each list
// entry that names no file the engine may take) goes into `shortfall`.
void AddAttachments(const std::shared_ptr<CGWMessage>& message, ItemShortfall* shortfall = nullptr);
// Adds the recipients of the three pairs of lists in order: to (type 0), copy (1), blind copy (2).
// Each recipient with an address that could not be added goes into `shortfall`.
void AddRecipients(const std::shared_ptr<CGWMessage>& message, const QStringList& sendTo,
                   const QStringList& sendToNames, const QStringList& copyTo, const QStringList& copyToNames,
                   const QStringList& blindCopyTo, const QStringList& blindCopyToNames,
                   ItemShortfall* shortfall = nullptr);
// Cuts a ";"-separated list into its entries: ";" stripped from both ends, empty entries between two
// ";" kept, so an empty text gives one empty entry.
void SplitList(const QString& text, QStringList* entries);

// A writer's promise that the attachment list is consumed on every way out: unless AddAttachments
// took it over, the list and its files are discarded when the writer returns.
class CAttachmentListConsumer {
public:
    CAttachmentListConsumer() = default;
    CAttachmentListConsumer(const CAttachmentListConsumer&) = delete;
    CAttachmentListConsumer& operator=(const CAttachmentListConsumer&) = delete;
    ~CAttachmentListConsumer();
    void TakenOver() { m_takenOver = true; }

private:
    bool m_takenOver = false;
};
