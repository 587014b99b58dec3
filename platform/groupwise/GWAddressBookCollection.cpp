/*
 * Counts and adds the address books of one account, whose id this collection holds. Add checks the
 * name, refuses one that matches an existing book of the account without regard to case, and then
 * creates the book inside a store transaction. Only after the commit does it hand out an object
 * for the new row.
 */
#include "GWAddressBookCollection.h"

#include "GWAddressBook.h"

#include <sqlite3.h>

GWRESULT CGWAddressBookCollection::GetCount(int32_t* count) {
    if (GWFailed(CheckStore()))
        return GW_E_DISCONNECTED;
    // The count is written straight through `count`, so a null pointer is refused before the
    // query.
    if (!count)
        return GWFail(GW_E_POINTER, QStringLiteral("No place for the result."));
    CGWStatement query = m_store->Prepare("SELECT COUNT(*) FROM address_books WHERE account_id = ?");
    query.Bind(1, m_id);
    // COUNT(*) yields one row, so no row means the statement failed, and the status comes from
    // StoreError.
    if (!query.Next())
        return m_store->StoreError(QStringLiteral("Cannot count the address books"));
    *count = int32_t(query.Int(0));
    return GW_S_OK;
}

GWRESULT CGWAddressBookCollection::Add(const CGWVariant& name, std::shared_ptr<CGWAddressBook>* addressBook) {
    if (GWFailed(CheckStore()))
        return GW_E_DISCONNECTED;
    GWRESULT status = GWCheckKind(name, CGWVariant::VT_BSTR, "name");
    if (GWFailed(status))
        return status;
    // This is checked before anything is written, so a null result pointer cannot leave a book
    // created but unreported.
    if (!addressBook)
        return GWFail(GW_E_POINTER, QStringLiteral("No place for the result."));
    const QString text = name.ToString();
    if (text.isEmpty())
        return GWFail(GW_E_INVALIDARG, QStringLiteral("An address book needs a name."));
    {
        // Every book of the account is scanned with Qt's case-insensitive compare: adding "WORK"
        // fails with GW_E_EXISTS when "Work" exists.
        CGWStatement query = m_store->Prepare("SELECT name FROM address_books WHERE account_id = ?");
        query.Bind(1, m_id);
        while (query.Next())
            if (query.Text(0).compare(text, Qt::CaseInsensitive) == 0)
                return GWFail(GW_E_EXISTS,
                              QStringLiteral("There is an address book \"%1\" already.").arg(text));
    }
    m_store->PrepareWrite(0);
    // Every return between here and the commit leaves this transaction uncommitted, as when
    // CreateAddressBook fails.
    CSqliteTransaction transaction = m_store->BeginTransaction();
    if (!transaction.IsActive())
        return m_store->StoreError(QStringLiteral("Cannot add the address book"));
    int64_t book = 0;
    status = m_store->CreateAddressBook(m_id, text, &book);
    if (GWFailed(status))
        return status;
    // The new book's id is handed out only after a successful commit, so a failed commit returns
    // the store error and no object.
    if (transaction.Commit() != SQLITE_OK)
        return m_store->StoreError(QStringLiteral("Cannot add the address book"));
    return GWHandOut(addressBook, std::make_shared<CGWAddressBook>(m_store, book));
}
