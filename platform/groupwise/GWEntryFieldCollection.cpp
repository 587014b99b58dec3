#include "GWEntryFieldCollection.h"

#include "GWEntryField.h"
#include "GWFieldDefinitionCollection.h"

// Adds a text field to one entry. It accepts only the text type and a string value, and requires
// that the entry's address book define that name and type. It writes through the entry's item, so
// the field is part of the entry's transaction.
GWRESULT CGWEntryFieldCollection::Add(const QString& name, int32_t type, const CGWVariant& value,
                                      std::shared_ptr<CGWEntryField>* field) {
    if (GWFailed(CheckStore()))
        return GW_E_DISCONNECTED;
    if (type != GW_FIELD_TYPE_TEXT)
        return GWFail(GW_E_INVALIDARG, QStringLiteral("There is no field type %1.").arg(type));
    const GWRESULT status = GWCheckKind(value, CGWVariant::VT_BSTR, "value");
    if (GWFailed(status))
        return status;
    if (!field)
        return GWFail(GW_E_POINTER, QStringLiteral("No place for the result."));
    // The name is matched without regard to case: a definition "Phone" lets a field "PHONE" be
    // added, stored under the name as given here.
    if (GWFieldDefinitionId(*m_store, m_addressBookId, name, type) == 0)
        return GWFail(GW_E_NOT_FOUND, QStringLiteral("The address book defines no field \"%1\".").arg(name));
    const GWRESULT write = m_store->PrepareWrite(CGWStore::ItemKind::Entry, m_id);
    if (GWFailed(write))
        return write;
    if (!m_store
             ->Prepare("INSERT INTO entry_fields (entry_id, name, type, kind, value) VALUES (?, ?, ?, ?, ?)")
             .Bind(1, m_id)
             .Bind(2, name)
             .Bind(3, int64_t(type))
             .BindVariant(4, 5, value)
             .Run())
        return m_store->StoreError(QStringLiteral("Cannot add the field %1").arg(name));
    return GWHandOut(field, std::make_shared<CGWEntryField>(m_store, m_store->LastInsertId()));
}
