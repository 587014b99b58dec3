#pragma once
// The messages of one folder: where new messages are made. A message is in the store from the
// moment it is created; every later setter writes its value at once.
#include "GWObject.h"
#include "GWVariant.h"

#include <memory>

class CGWMessage;

class CGWMessageCollection : public CGWObject {
public:
    // `id` is the folder that holds the messages.
    CGWMessageCollection(std::shared_ptr<CGWStore> store, int64_t id, int64_t accountId)
        : CGWObject(std::move(store), id), m_accountId(accountId) {}

    // A new mail message. The store keeps every value as given, under the property names
    // CreateText1-3, Created, CreateValue1, CreateFlags, CreateValue2, CreateValue3, CreateVariant1
    // and CreateVariant2; `created` is a finite OLE date, `variant1` a string, `variant2` a date.
    GWRESULT CreateMail(const QString& text1, const QString& text2, const QString& text3, double created,
                        int32_t value1, int32_t flags, int32_t value2, int32_t value3,
                        const CGWVariant& variant1, const CGWVariant& variant2,
                        std::shared_ptr<CGWMessage>* message);
    // A new message of a class (a string naming one of the GW_CLASS_ texts but mail) with two
    // 64-bit values, kept as CreateValue1 and CreateValue2.
    GWRESULT CreateByClass(const CGWVariant& className, const CGWVariant& value1, const CGWVariant& value2,
                           std::shared_ptr<CGWMessage>* message);

private:
    GWRESULT Insert(const QString& className, int64_t* messageId);
    int64_t m_accountId;
};
