/*
 * Carries out an account's calls against its SQL store. Each method first checks the store through
 * CheckStore; all but GetUserId answer GW_E_DISCONNECTED on failure. A method then either reads
 * the accounts table through a prepared statement or builds a new object on the same m_store and
 * hands it out through GWHandOut.
 */
#include "GWAccount.h"

#include "GWAddressBookCollection.h"
#include "GWFolder.h"
#include "GWStoreControl.h"

GWRESULT CGWAccount::GetRootFolder(std::shared_ptr<CGWFolder>* folder) {
    if (GWFailed(CheckStore()))
        return GW_E_DISCONNECTED;
    CGWStatement query = m_store->Prepare("SELECT root_folder_id FROM accounts WHERE id = ?");
    query.Bind(1, m_id);
    // A missing row and a NULL root_folder_id both fail with GW_E_NOT_FOUND.
    if (!query.Next() || query.IsNull(0))
        return GWFail(GW_E_NOT_FOUND, QStringLiteral("The account has no root folder."));
    return GWHandOut(folder, std::make_shared<CGWFolder>(m_store, query.Int(0), m_id));
}

GWRESULT CGWAccount::GetAddressBooks(std::shared_ptr<CGWAddressBookCollection>* addressBooks) {
    if (GWFailed(CheckStore()))
        return GW_E_DISCONNECTED;
    return GWHandOut(addressBooks, std::make_shared<CGWAddressBookCollection>(m_store, m_id));
}

GWRESULT CGWAccount::ProxyLogin(const CGWVariant& userId, std::shared_ptr<CGWAccount>* account) {
    if (GWFailed(CheckStore()))
        return GW_E_DISCONNECTED;
    // A user ID of any other variant kind is refused before any lookup, with the status that
    // GWCheckKind returns.
    const GWRESULT status = GWCheckKind(userId, CGWVariant::VT_BSTR, "user ID");
    if (GWFailed(status))
        return status;
    // Any account other than the store's owner gets GW_E_ACCESSDENIED before the proxy table is
    // searched.
    if (m_id != m_store->OwnerAccountId())
        return GWFail(GW_E_ACCESSDENIED,
                      QStringLiteral("Only the mailbox's owner can log into a proxy account."));
    // The user ID match ignores case and is limited to non-owner rows with proxy_granted set.
    CGWStatement query = m_store->Prepare(
        "SELECT id FROM accounts WHERE owner = 0 AND proxy_granted = 1 AND user_id = ? COLLATE NOCASE");
    query.Bind(1, userId.ToString());
    // An empty user ID is refused with the same access-denied message as an unknown one, whatever
    // the query would find.
    if (userId.ToString().isEmpty() || !query.Next())
        return GWFail(
            GW_E_ACCESSDENIED,
            QStringLiteral("The mailbox grants no proxy access to the account %1.").arg(userId.ToString()));
    // The proxy account is a new object on the same store, carrying the id of the row found.
    return GWHandOut(account, std::make_shared<CGWAccount>(m_store, query.Int(0)));
}

GWRESULT CGWAccount::GetStoreControl(std::shared_ptr<CGWStoreControl>* control) {
    if (GWFailed(CheckStore()))
        return GW_E_DISCONNECTED;
    return GWHandOut(control, std::make_shared<CGWStoreControl>(m_store, m_id));
}

QString CGWAccount::GetUserId() {
    if (GWFailed(CheckStore()))
        return QString();
    CGWStatement query = m_store->Prepare("SELECT user_id FROM accounts WHERE id = ?");
    query.Bind(1, m_id);
    // No matching row gives an empty string, the same answer a failed store check gives.
    return query.Next() ? query.Text(0) : QString();
}
