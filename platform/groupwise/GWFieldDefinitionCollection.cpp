/*
 * Finds and adds the field definitions of an address book. The free function GWFieldDefinitionId
 * does the lookup for both methods here and for the entry field collection. Add refuses a name
 * already defined for that type, then writes through the store's definition write.
 */
#include "GWFieldDefinitionCollection.h"

#include "GWFieldDefinition.h"

int64_t GWFieldDefinitionId(CGWStore& store, int64_t addressBookId, const QString& name, int32_t type) {
    CGWStatement query =
        store.Prepare("SELECT id, name FROM field_definitions WHERE address_book_id = ? AND type = ?");
    query.Bind(1, addressBookId).Bind(2, int64_t(type));
    // Names are compared here rather than in SQL, so case is ignored: with a row "Email", a search
    // for "EMAIL" returns its id. The first matching row wins.
    while (query.Next())
        if (query.Text(1).compare(name, Qt::CaseInsensitive) == 0)
            return query.Int(0);
    return 0;
}

GWRESULT CGWFieldDefinitionCollection::Find(const CGWVariant& name, const CGWVariant& type,
                                            std::shared_ptr<CGWFieldDefinition>* definition) {
    if (GWFailed(CheckStore()))
        return GW_E_DISCONNECTED;
    GWRESULT status = GWCheckKind(name, CGWVariant::VT_BSTR, "name");
    if (GWFailed(status))
        return status;
    status = GWCheckKind(type, CGWVariant::VT_I4, "type");
    if (GWFailed(status))
        return status;
    // The type was checked as a 32-bit integer, so the narrowing keeps its value.
    const int64_t id = GWFieldDefinitionId(*m_store, m_id, name.ToString(), int32_t(type.ToInteger()));
    if (id == 0)
        return GWFail(GW_E_NOT_FOUND, QStringLiteral("There is no field \"%1\".").arg(name.ToString()));
    return GWHandOut(definition, std::make_shared<CGWFieldDefinition>(m_store, id));
}

GWRESULT CGWFieldDefinitionCollection::Add(const QString& name, int32_t type,
                                           std::shared_ptr<CGWFieldDefinition>* definition) {
    if (GWFailed(CheckStore()))
        return GW_E_DISCONNECTED;
    if (type != GW_FIELD_TYPE_TEXT)
        return GWFail(GW_E_INVALIDARG, QStringLiteral("There is no field type %1.").arg(type));
    if (name.isEmpty())
        return GWFail(GW_E_INVALIDARG, QStringLiteral("A field needs a name."));
    if (!definition)
        return GWFail(GW_E_POINTER, QStringLiteral("No place for the result."));
    // Duplicates are judged per type and without case: adding "email" when "Email" of the same
    // type exists fails with GW_E_EXISTS.
    if (GWFieldDefinitionId(*m_store, m_id, name, type) != 0)
        return GWFail(GW_E_EXISTS, QStringLiteral("There is a field \"%1\" already.").arg(name));
    const GWRESULT write = m_store->PrepareDefinitionWrite(m_id);
    if (GWFailed(write))
        return write;
    if (!m_store->Prepare("INSERT INTO field_definitions (address_book_id, name, type) VALUES (?, ?, ?)")
             .Bind(1, m_id)
             .Bind(2, name)
             .Bind(3, int64_t(type))
             .Run())
        return m_store->StoreError(QStringLiteral("Cannot add the field %1").arg(name));
    return GWHandOut(definition, std::make_shared<CGWFieldDefinition>(m_store, m_store->LastInsertId()));
}
