#pragma once
// The kind of a Notes document and the plain records of texts that the reader makes of calendar
// entries, tasks, journal entries and contacts. ClassifyDocument is the one place that decides the
// kind. A mail document has no record.
#include "ItemValueReaders.h"
#include "LNDocument.h"

#include <QString>

// The kinds ClassifyDocument returns; 3, 4, 5 and 9 are also the indices of their images in the
// image list that the folder tree and the item list share.
enum ItemKind : int {
    ITEM_KIND_MAIL = 2,
    ITEM_KIND_CALENDAR = 3,
    ITEM_KIND_CONTACT = 4,
    ITEM_KIND_TASK = 5,
    ITEM_KIND_JOURNAL = 9,
};

// The image of a mail row in the item list (mail rows do not use their kind's number).
constexpr int ITEM_KIND_MAIL_ROW = 11;

// Forms and items that decide a kind.
inline const QString FORM_CALENDAR = QStringLiteral("CalendarInfoDoc");
inline const QString FORM_TASK = QStringLiteral("Task");

// Decides the kind of an open document: contact ("MiddleInitial" or "BusinessAddress") before
// calendar entry ("Location" or the form "CalendarInfoDoc") before task ("DueDate" or the form
// "Task") before journal entry ("DiaryDate"); everything else is mail. Forms compare without case.
// A library error raised while an item is looked for reaches the caller; a form that cannot be read
// counts as none, and goes into `unread` when it is given.
ItemKind ClassifyDocument(LNDocument document, UnreadValues* unread = nullptr);

struct CalendarRecord {
    QString Subject;
    QString From;
    QString SendTo;
    QString Location;
    QString Start;
    QString End;
    QString Attachments;
};

struct TaskRecord {
    QString Subject;
    QString From;
    QString SendTo;
    QString Start;
    QString Due;
    QString Attachments;
};

struct JournalRecord {
    QString Subject;
    QString From;
    QString TimeCreated;
    QString DiaryDate;
    QString Attachments;
    QString Categories;
};

// A contact: field 1 the common name of "From", fields 2 to 65 the text of the item of the same
// name (spelled with its case), field 66 the attachment list, field 67 the plain text of the rich
// text "Comment".
struct ContactRecord {
    QString From;
    QString FullNameInput;
    QString NameHelperInput;
    QString CompanyName;
    QString JobTitle;
    QString AltFullName;
    QString FirstName;
    QString MiddleInitial;
    QString LastName;
    QString Title;
    QString Suffix;
    QString MailAddress;
    QString InternetAddress;
    QString primaryPhoneNumber;
    QString primaryAddress;
    QString email_1;
    QString MiscPhone1;
    QString MiscPhone2;
    QString MiscPhone3;
    QString email_5;
    QString OfficePhoneNumber;
    QString PhoneNumber;
    QString CellPhoneNumber;
    QString OfficeFAXPhoneNumber;
    QString PhoneNumber_6;
    QString PhoneNumber_8;
    QString HomeFAXPhoneNumber;
    QString PhoneNumber_9;
    QString PhoneNumber_10;
    QString SametimeLogin;
    QString Department;
    QString Location;
    QString Manager;
    QString Assistant;
    QString WebSite;
    QString Blogsite;
    QString Spouse;
    QString Children;
    QString Birthday;
    QString Anniversary;
    QString OfficeStreetAddress;
    QString OfficeCity;
    QString OfficeState;
    QString OfficeZIP;
    QString OfficeCountry;
    QString StreetAddress;
    QString City;
    QString State;
    QString Zip;
    QString country;
    QString OtherStreetAddress;
    QString OtherCity;
    QString OtherState;
    QString OtherZip;
    QString OtherCountry;
    QString Categories;
    QString FullName;
    QString ShortName;
    QString AltFullNameSort;
    QString MailDomain;
    QString MailSystem;
    QString Type;
    QString InternetAddress1;
    QString HomeAddress;
    QString BusinessAddress;
    QString Attachments;
    QString Comment;

    // The three parts of the contact text (ContactText.h): labelled lines, each ended by CR LF.
    QString FormatPart1() const;
    QString FormatPart2() const;
    QString FormatPart3() const;

    // The item name and member of fields 2 to 65, in field order.
    struct TextField {
        const char* item;
        QString ContactRecord::*member;
    };
    static const TextField TEXT_FIELDS[64];
};
