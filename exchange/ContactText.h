#pragma once
// The contact text: the lines "label : value" that the main program writes, in this order, in front
// of a contact's body in its body file, and that the engine turns into fields of an address-book
// entry. Lines end with CR LF; the comment is a block between two markers.
#include <QString>
#include <QStringList>

// Part 1, each label followed by the field's text.
inline const QStringList CONTACT_TEXT_PART1_LABELS = {
    QStringLiteral("From : "),          QStringLiteral("Full Name : "),         QStringLiteral("Name Helper : "),
    QStringLiteral("Company Name : "),  QStringLiteral("Job Title : "),         QStringLiteral("Alt FullName : "),
    QStringLiteral("First Name : "),    QStringLiteral("Middle Initial : "),    QStringLiteral("Last Name : "),
    QStringLiteral("Title : "),         QStringLiteral("Suffix : "),            QStringLiteral("Mail Address : "),
    QStringLiteral("Mail Addresses : "), QStringLiteral("Internet Address : "), QStringLiteral("Primary PhoneNumber : "),
    QStringLiteral("Primary Address : "), QStringLiteral("Email 1 : "),         QStringLiteral("Misc Phone1 : "),
    QStringLiteral("Misc Phone2 : "),   QStringLiteral("Misc Phone3 : "),       QStringLiteral("Email 5 : "),
    QStringLiteral("Office Phone Number : "), QStringLiteral("Phone Number : "),
};
// The comment block that ends part 1: "Comment :<COMMENT_START>", CR LF, the comment, CR LF,
// "<COMMENT_END>", CR LF.
inline const QString CONTACT_COMMENT_LABEL = QStringLiteral("Comment :");
inline const QString CONTACT_COMMENT_START = QStringLiteral("<COMMENT_START>");
inline const QString CONTACT_COMMENT_END = QStringLiteral("<COMMENT_END>");

inline const QStringList CONTACT_TEXT_PART2_LABELS = {
    QStringLiteral("Cell Phone Number : "), QStringLiteral("Office FAX Phone Number : "),
    QStringLiteral("Phone Number 6 : "),    QStringLiteral("Phone Number 8 : "),
    QStringLiteral("Home FAX Phone Number : "), QStringLiteral("Phone Number 9 : "),
    QStringLiteral("Phone Number 10 : "),   QStringLiteral("Sametime Login : "),
    QStringLiteral("Department : "),        QStringLiteral("Location : "),
    QStringLiteral("Manager : "),           QStringLiteral("Assistant : "),
    QStringLiteral("WebSite : "),           QStringLiteral("Blogsite : "),
    QStringLiteral("Spouse : "),            QStringLiteral("Children : "),
    QStringLiteral("Birthday : "),          QStringLiteral("Anniversary : "),
};

inline const QStringList CONTACT_TEXT_PART3_LABELS = {
    QStringLiteral("Office Street Address : "), QStringLiteral("Office City : "),
    QStringLiteral("Office State : "),          QStringLiteral("Office ZIP : "),
    QStringLiteral("Office Country : "),        QStringLiteral("Street Address : "),
    QStringLiteral("City : "),                  QStringLiteral("State : "),
    QStringLiteral("Zip : "),                   QStringLiteral("Country : "),
    QStringLiteral("Other StreetAddress : "),   QStringLiteral("Other City : "),
    QStringLiteral("Other State : "),           QStringLiteral("Other Zip : "),
    QStringLiteral("Other Country : "),         QStringLiteral("Categories : "),
    QStringLiteral("Full Name : "),             QStringLiteral("Short Name : "),
    QStringLiteral("Alt FullNameSort : "),      QStringLiteral("Mail Domain : "),
    QStringLiteral("MailSystem : "),            QStringLiteral("Type : "),
    QStringLiteral("Internet Address1 : "),     QStringLiteral("Home Address : "),
    QStringLiteral("Business Address : "),      QStringLiteral("Attachments : "),
};

inline const QString CONTACT_TEXT_LINE_END = QStringLiteral("\r\n");
