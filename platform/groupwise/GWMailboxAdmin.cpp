/*
 * Sets up a mailbox outside a migration. Each call opens the store of the given folder on its own.
 * The proxy grant creates the account inside a transaction and commits only after the creation
 * succeeded.
 */
#include "GWMailboxAdmin.h"

#include "GWStore.h"

#include <sqlite3.h>

GWRESULT CGWMailboxAdmin::SetPassword(const QString& mailboxFolder, const QString& password) {
    std::shared_ptr<CGWStore> store;
    const GWRESULT status = CGWStore::Open(mailboxFolder, &store);
    if (GWFailed(status))
        return status;
    return store->SetPassword(password);
}

GWRESULT CGWMailboxAdmin::GrantProxyAccess(const QString& mailboxFolder, const QString& userId) {
    // Checked before the store is opened, so an empty ID fails without touching the mailbox.
    if (userId.isEmpty())
        return GWFail(GW_E_INVALIDARG, QStringLiteral("A proxy account needs a user ID."));
    std::shared_ptr<CGWStore> store;
    GWRESULT status = CGWStore::Open(mailboxFolder, &store);
    if (GWFailed(status))
        return status;
    CSqliteTransaction transaction = store->BeginTransaction();
    if (!transaction.IsActive())
        return store->StoreError(QStringLiteral("Cannot grant proxy access"));
    status = store->CreateAccount(userId, false, true, nullptr);
    if (GWSucceeded(status) && transaction.Commit() != SQLITE_OK)
        status = store->StoreError(QStringLiteral("Cannot grant proxy access"));
    return status;
}
