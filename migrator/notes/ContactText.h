#pragma once
// The contact text: a contact record as labelled lines ("label : value" and CR LF), in three parts
// (ContactRecord::FormatPart1, FormatPart2, FormatPart3), with the comment in a marked block. The
// engine's address-book writer reads it back; the item list shows the three parts in three cells.
// The labels keep their irregular spellings: the engine maps some of them by their text.
#include "ContactTextMarkers.h"
#include "ItemRecords.h"

#include <QString>

inline const QString CONTACT_LINE_END = QStringLiteral("\r\n");
// Line 13 of part 1 carries this address for every contact.
inline const QString CONTACT_PLACEHOLDER_ADDRESS = QStringLiteral("unknown@example.com");
inline const QString CONTACT_LABEL_MAIL_ADDRESSES = QStringLiteral("Mail Addresses : ");
inline const QString CONTACT_COMMENT_HEADER = CONTACT_COMMENT_LABEL + CONTACT_COMMENT_START_MARKER;
inline const QString CONTACT_COMMENT_END = CONTACT_COMMENT_END_MARKER;

struct ContactTextLine {
    const char* label;
    QString ContactRecord::*member; // null: the placeholder address
};

// The first of the three parts: the lines from "From : " through "Phone Number : ", then the
// comment block.
inline const ContactTextLine CONTACT_TEXT_PART1[] = {
    {"From : ", &ContactRecord::From},
    {"Full Name : ", &ContactRecord::FullNameInput},
    {"Name Helper : ", &ContactRecord::NameHelperInput},
    {"Company Name : ", &ContactRecord::CompanyName},
    {"Job Title : ", &ContactRecord::JobTitle},
    {"Alt FullName : ", &ContactRecord::AltFullName},
    {"First Name : ", &ContactRecord::FirstName},
    {"Middle Initial : ", &ContactRecord::MiddleInitial},
    {"Last Name : ", &ContactRecord::LastName},
    {"Title : ", &ContactRecord::Title},
    {"Suffix : ", &ContactRecord::Suffix},
    {"Mail Address : ", &ContactRecord::MailAddress},
    {"Mail Addresses : ", nullptr},
    {"Internet Address : ", &ContactRecord::InternetAddress},
    {"Primary PhoneNumber : ", &ContactRecord::primaryPhoneNumber},
    {"Primary Address : ", &ContactRecord::primaryAddress},
    {"Email 1 : ", &ContactRecord::email_1},
    {"Misc Phone1 : ", &ContactRecord::MiscPhone1},
    {"Misc Phone2 : ", &ContactRecord::MiscPhone2},
    {"Misc Phone3 : ", &ContactRecord::MiscPhone3},
    {"Email 5 : ", &ContactRecord::email_5},
    {"Office Phone Number : ", &ContactRecord::OfficePhoneNumber},
    {"Phone Number : ", &ContactRecord::PhoneNumber},
};

inline const ContactTextLine CONTACT_TEXT_PART2[] = {
    {"Cell Phone Number : ", &ContactRecord::CellPhoneNumber},
    {"Office FAX Phone Number : ", &ContactRecord::OfficeFAXPhoneNumber},
    {"Phone Number 6 : ", &ContactRecord::PhoneNumber_6},
    {"Phone Number 8 : ", &ContactRecord::PhoneNumber_8},
    {"Home FAX Phone Number : ", &ContactRecord::HomeFAXPhoneNumber},
    {"Phone Number 9 : ", &ContactRecord::PhoneNumber_9},
    {"Phone Number 10 : ", &ContactRecord::PhoneNumber_10},
    {"Sametime Login : ", &ContactRecord::SametimeLogin},
    {"Department : ", &ContactRecord::Department},
    {"Location : ", &ContactRecord::Location},
    {"Manager : ", &ContactRecord::Manager},
    {"Assistant : ", &ContactRecord::Assistant},
    {"WebSite : ", &ContactRecord::WebSite},
    {"Blogsite : ", &ContactRecord::Blogsite},
    {"Spouse : ", &ContactRecord::Spouse},
    {"Children : ", &ContactRecord::Children},
    {"Birthday : ", &ContactRecord::Birthday},
    {"Anniversary : ", &ContactRecord::Anniversary},
};

inline const ContactTextLine CONTACT_TEXT_PART3[] = {
    {"Office Street Address : ", &ContactRecord::OfficeStreetAddress},
    {"Office City : ", &ContactRecord::OfficeCity},
    {"Office State : ", &ContactRecord::OfficeState},
    {"Office ZIP : ", &ContactRecord::OfficeZIP},
    {"Office Country : ", &ContactRecord::OfficeCountry},
    {"Street Address : ", &ContactRecord::StreetAddress},
    {"City : ", &ContactRecord::City},
    {"State : ", &ContactRecord::State},
    {"Zip : ", &ContactRecord::Zip},
    {"Country : ", &ContactRecord::country},
    {"Other StreetAddress : ", &ContactRecord::OtherStreetAddress},
    {"Other City : ", &ContactRecord::OtherCity},
    {"Other State : ", &ContactRecord::OtherState},
    {"Other Zip : ", &ContactRecord::OtherZip},
    {"Other Country : ", &ContactRecord::OtherCountry},
    {"Categories : ", &ContactRecord::Categories},
    {"Full Name : ", &ContactRecord::FullName},
    {"Short Name : ", &ContactRecord::ShortName},
    {"Alt FullNameSort : ", &ContactRecord::AltFullNameSort},
    {"Mail Domain : ", &ContactRecord::MailDomain},
    {"MailSystem : ", &ContactRecord::MailSystem},
    {"Type : ", &ContactRecord::Type},
    {"Internet Address1 : ", &ContactRecord::InternetAddress1},
    {"Home Address : ", &ContactRecord::HomeAddress},
    {"Business Address : ", &ContactRecord::BusinessAddress},
    {"Attachments : ", &ContactRecord::Attachments},
};

// The whole contact text: part 1, part 2 and part 3, each followed by an empty line. The contact
// migrator writes it in front of the contact's body.
QString FormatContactText(const ContactRecord& contact);
// How many lines of the contact text carry a value, the comment block counting as one: the fields
// the engine makes of it, which a contact whose text does not arrive goes without.
int ContactTextFieldCount(const ContactRecord& contact);
