/*
 * Sorts a Notes document into an item kind by the items it holds and by its form name. Also holds
 * the table that pairs each contact text field's Notes item name with the ContactRecord member it
 * belongs to.
 */
#include "ItemRecords.h"

#include "ItemValueReaders.h"

// The tests run in a fixed order and the first match wins. For example, a document holding both
// "Location" and "DueDate" counts as a calendar entry, not a task.
ItemKind ClassifyDocument(LNDocument document, UnreadValues* unread) {
    // The form is read before any test, whatever the outcome.
    const QString form = NameToCommonName(GetTextItemText(QStringLiteral("Form"), document, unread));
    // Contacts are tested first because "Location" is also a contact field (see TEXT_FIELDS).
    // Without this order, a contact with a location would be classed as a calendar entry.
    if (document.HasItem("MiddleInitial") || document.HasItem("BusinessAddress"))
        return ITEM_KIND_CONTACT;
    // Either the item or a matching form name is enough, and the form is compared without regard
    // to case.
    if (document.HasItem("Location") || form.compare(FORM_CALENDAR, Qt::CaseInsensitive) == 0)
        return ITEM_KIND_CALENDAR;
    if (document.HasItem("DueDate") || form.compare(FORM_TASK, Qt::CaseInsensitive) == 0)
        return ITEM_KIND_TASK;
    // "DiaryDate" alone decides a journal entry, but only after every earlier test has failed.
    if (document.HasItem("DiaryDate"))
        return ITEM_KIND_JOURNAL;
    // Anything else counts as mail, including a document whose form is empty.
    return ITEM_KIND_MAIL;
}

// The 64 entries fill the array exactly, so a 65th entry would not compile. A field added to
// ContactRecord needs the size raised along with its entry. Item names are kept as Notes writes
// them, mixed case included ("country", "primaryPhoneNumber"). "MiddleInitial" and
// "BusinessAddress" are also the items ClassifyDocument tests to recognise a contact.
const ContactRecord::TextField ContactRecord::TEXT_FIELDS[64] = {
    {"FullNameInput", &ContactRecord::FullNameInput},
    {"NameHelperInput", &ContactRecord::NameHelperInput},
    {"CompanyName", &ContactRecord::CompanyName},
    {"JobTitle", &ContactRecord::JobTitle},
    {"AltFullName", &ContactRecord::AltFullName},
    {"FirstName", &ContactRecord::FirstName},
    {"MiddleInitial", &ContactRecord::MiddleInitial},
    {"LastName", &ContactRecord::LastName},
    {"Title", &ContactRecord::Title},
    {"Suffix", &ContactRecord::Suffix},
    {"MailAddress", &ContactRecord::MailAddress},
    {"InternetAddress", &ContactRecord::InternetAddress},
    {"primaryPhoneNumber", &ContactRecord::primaryPhoneNumber},
    {"primaryAddress", &ContactRecord::primaryAddress},
    {"email_1", &ContactRecord::email_1},
    {"MiscPhone1", &ContactRecord::MiscPhone1},
    {"MiscPhone2", &ContactRecord::MiscPhone2},
    {"MiscPhone3", &ContactRecord::MiscPhone3},
    {"email_5", &ContactRecord::email_5},
    {"OfficePhoneNumber", &ContactRecord::OfficePhoneNumber},
    {"PhoneNumber", &ContactRecord::PhoneNumber},
    {"CellPhoneNumber", &ContactRecord::CellPhoneNumber},
    {"OfficeFAXPhoneNumber", &ContactRecord::OfficeFAXPhoneNumber},
    {"PhoneNumber_6", &ContactRecord::PhoneNumber_6},
    {"PhoneNumber_8", &ContactRecord::PhoneNumber_8},
    {"HomeFAXPhoneNumber", &ContactRecord::HomeFAXPhoneNumber},
    {"PhoneNumber_9", &ContactRecord::PhoneNumber_9},
    {"PhoneNumber_10", &ContactRecord::PhoneNumber_10},
    {"SametimeLogin", &ContactRecord::SametimeLogin},
    {"Department", &ContactRecord::Department},
    {"Location", &ContactRecord::Location},
    {"Manager", &ContactRecord::Manager},
    {"Assistant", &ContactRecord::Assistant},
    {"WebSite", &ContactRecord::WebSite},
    {"Blogsite", &ContactRecord::Blogsite},
    {"Spouse", &ContactRecord::Spouse},
    {"Children", &ContactRecord::Children},
    {"Birthday", &ContactRecord::Birthday},
    {"Anniversary", &ContactRecord::Anniversary},
    {"OfficeStreetAddress", &ContactRecord::OfficeStreetAddress},
    {"OfficeCity", &ContactRecord::OfficeCity},
    {"OfficeState", &ContactRecord::OfficeState},
    {"OfficeZIP", &ContactRecord::OfficeZIP},
    {"OfficeCountry", &ContactRecord::OfficeCountry},
    {"StreetAddress", &ContactRecord::StreetAddress},
    {"City", &ContactRecord::City},
    {"State", &ContactRecord::State},
    {"Zip", &ContactRecord::Zip},
    {"country", &ContactRecord::country},
    {"OtherStreetAddress", &ContactRecord::OtherStreetAddress},
    {"OtherCity", &ContactRecord::OtherCity},
    {"OtherState", &ContactRecord::OtherState},
    {"OtherZip", &ContactRecord::OtherZip},
    {"OtherCountry", &ContactRecord::OtherCountry},
    {"Categories", &ContactRecord::Categories},
    {"FullName", &ContactRecord::FullName},
    {"ShortName", &ContactRecord::ShortName},
    {"AltFullNameSort", &ContactRecord::AltFullNameSort},
    {"MailDomain", &ContactRecord::MailDomain},
    {"MailSystem", &ContactRecord::MailSystem},
    {"Type", &ContactRecord::Type},
    {"InternetAddress1", &ContactRecord::InternetAddress1},
    {"HomeAddress", &ContactRecord::HomeAddress},
    {"BusinessAddress", &ContactRecord::BusinessAddress},
};
