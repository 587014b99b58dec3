/*
 * Creates messages in one folder and records the values they were created with. Each create checks
 * the session and the argument kinds, opens an item transaction in the store, inserts the messages
 * row through Insert, and then writes each creation value as a message_properties row. Every row
 * carries a kind column and a value column filled by BindVariant. If any write fails, the store's
 * error text is recorded and the item transaction is rolled back. On success the store is told
 * that the new message is its open item, so later writes for that message join the same
 * transaction, and a CGWMessage for it is handed out.
 */
#include "GWMessageCollection.h"

#include "GWMessage.h"

#include <cmath>

namespace {
// Writes one property row, with the variant's kind at parameter 3 and its value at 4. A second row
// with the same message and name breaks the UNIQUE (message_id, name) constraint, and the false
// result reaches the caller.
bool PutProperty(CGWStore& store, int64_t message, const char* name, const CGWVariant& value) {
    return store.Prepare("INSERT INTO message_properties (message_id, name, kind, value) VALUES (?, ?, ?, ?)")
        .Bind(1, message)
        .Bind(2, QString::fromLatin1(name))
        .BindVariant(3, 4, value)
        .Run();
}

struct NamedValue {
    const char* name;
    CGWVariant value;
};

// The ten creation values of a mail as one statement: rows in the order given.
bool PutMailCreateValues(CGWStore& store, int64_t message, const NamedValue (&values)[10]) {
    // Forty parameters, four per row. A failed preparation gives a statement that cannot run, so
    // Run on it returns false and the caller handles it as a failed write.
    CGWStatement insert =
        store.Prepare("INSERT INTO message_properties (message_id, name, kind, value) VALUES "
                      "(?, ?, ?, ?), (?, ?, ?, ?), (?, ?, ?, ?), (?, ?, ?, ?), (?, ?, ?, ?), "
                      "(?, ?, ?, ?), (?, ?, ?, ?), (?, ?, ?, ?), (?, ?, ?, ?), (?, ?, ?, ?)");
    // SQLite counts parameters from 1. Row k (counted from 0) takes parameters 4k+1 to 4k+4, so
    // the first row binds 1 to 4 and the tenth binds 37 to 40.
    int index = 1;
    for (const NamedValue& named : values) {
        insert.Bind(index, message).Bind(index + 1, QString::fromLatin1(named.name));
        insert.BindVariant(index + 2, index + 3, named.value);
        index += 4;
    }
    return insert.Run();
}
} // namespace

// Adds the messages row to this folder (m_id is the folder_id). The new id is read right after the
// run, before any other insert on the connection can change it. On failure *messageId is left as
// it was.
GWRESULT CGWMessageCollection::Insert(const QString& className, int64_t* messageId) {
    if (!m_store->Prepare("INSERT INTO messages (folder_id, class_name) VALUES (?, ?)")
             .Bind(1, m_id)
             .Bind(2, className)
             .Run())
        return m_store->StoreError(QStringLiteral("Cannot create the message"));
    *messageId = m_store->LastInsertId();
    return GW_S_OK;
}

GWRESULT CGWMessageCollection::CreateMail(const QString& text1, const QString& text2, const QString& text3,
                                          double created, int32_t value1, int32_t flags, int32_t value2,
                                          int32_t value3, const CGWVariant& variant1,
                                          const CGWVariant& variant2, std::shared_ptr<CGWMessage>* message) {
    if (GWFailed(CheckStore()))
        return GW_E_DISCONNECTED;
    GWRESULT status = GWCheckKind(variant1, CGWVariant::VT_BSTR, "variant1");
    if (GWFailed(status))
        return status;
    status = GWCheckKind(variant2, CGWVariant::VT_DATE, "variant2");
    if (GWFailed(status))
        return status;
    // NaN and infinity are refused for both the creation date and variant2's date. This check only
    // runs after variant2 is known to be a date.
    if (!std::isfinite(created) || !std::isfinite(variant2.ToDate()))
        return GWFail(GW_E_INVALIDARG, QStringLiteral("A message date must be a finite OLE date."));
    // Every check comes before BeginItem. A refused call therefore opens no transaction and leaves
    // any item already open in the store untouched.
    if (!message)
        return GWFail(GW_E_POINTER, QStringLiteral("No place for the result."));

    // The create opens the message's item: the message and its creation values, and everything
    // written for it until it is released, are one transaction.
    status = m_store->BeginItem(QStringLiteral("Cannot create the message"));
    if (GWFailed(status))
        return status;
    int64_t id = 0;
    status = Insert(GW_CLASS_MAIL, &id);
    const NamedValue values[10] = {{"CreateText1", CGWVariant::FromString(text1)},
                                   {"CreateText2", CGWVariant::FromString(text2)},
                                   {"CreateText3", CGWVariant::FromString(text3)},
                                   {"Created", CGWVariant::FromDate(created)},
                                   {"CreateValue1", CGWVariant::FromI4(value1)},
                                   {"CreateFlags", CGWVariant::FromI4(flags)},
                                   {"CreateValue2", CGWVariant::FromI4(value2)},
                                   {"CreateValue3", CGWVariant::FromI4(value3)},
                                   {"CreateVariant1", variant1},
                                   {"CreateVariant2", variant2}};
    const bool written = GWSucceeded(status) && PutMailCreateValues(*m_store, id, values);
    if (!written) {
        // The status is rebuilt from the connection's current error. BeginItem has already
        // finished any earlier item, so no item is marked, and the rollback here ends the new
        // transaction.
        status = m_store->StoreError(QStringLiteral("Cannot create the message"));
        m_store->RollBackItem();
        return status;
    }
    // The store is told about the item only after every row is written. From now on, writes for
    // this message pass PrepareWrite inside the transaction, and a write for any other item
    // commits it first.
    m_store->ItemCreated(CGWStore::ItemKind::Message, id);
    // The message pointer was checked above, so the hand-out cannot fail here.
    return GWHandOut(message, CGWMessage::MakeItem(m_store, id, m_accountId, GW_CLASS_MAIL));
}

GWRESULT CGWMessageCollection::CreateByClass(const CGWVariant& className, const CGWVariant& value1,
                                             const CGWVariant& value2, std::shared_ptr<CGWMessage>* message) {
    if (GWFailed(CheckStore()))
        return GW_E_DISCONNECTED;
    GWRESULT status = GWCheckKind(className, CGWVariant::VT_BSTR, "class");
    if (GWFailed(status))
        return status;
    status = GWCheckKind(value1, CGWVariant::VT_I8, "value1");
    if (GWFailed(status))
        return status;
    status = GWCheckKind(value2, CGWVariant::VT_I8, "value2");
    if (GWFailed(status))
        return status;
    const QString text = className.ToString();
    // Only the appointment, task and note classes pass, for example "Task" when GW_CLASS_TASK has
    // that text. Mail has its own create because it takes ten values.
    if (text != GW_CLASS_APPOINTMENT && text != GW_CLASS_TASK && text != GW_CLASS_NOTE)
        return GWFail(GW_E_INVALIDARG, QStringLiteral("There is no message class \"%1\".").arg(text));
    if (!message)
        return GWFail(GW_E_POINTER, QStringLiteral("No place for the result."));

    status = m_store->BeginItem(QStringLiteral("Cannot create the message"));
    if (GWFailed(status))
        return status;
    int64_t id = 0;
    status = Insert(text, &id);
    // Two single-row inserts, each storing the VT_I8 kind the checks above required. If the second
    // fails, the first is undone with it by the rollback.
    const bool written = GWSucceeded(status) && PutProperty(*m_store, id, "CreateValue1", value1) &&
                         PutProperty(*m_store, id, "CreateValue2", value2);
    if (!written) {
        status = m_store->StoreError(QStringLiteral("Cannot create the message"));
        m_store->RollBackItem();
        return status;
    }
    m_store->ItemCreated(CGWStore::ItemKind::Message, id);
    return GWHandOut(message, CGWMessage::MakeItem(m_store, id, m_accountId, text));
}
