/*
 * Looks up and creates the subfolders of one folder. FindChild scans the children and compares
 * names without regard to case. ItemByName uses it to find a folder, and Add uses it to refuse a
 * name already in use before asking the store to create the folder.
 */
#include "GWFolderCollection.h"

#include "GWFolder.h"

int64_t CGWFolderCollection::FindChild(const QString& name) {
    // Rows come in id order, so if two names match, the earlier folder is the one returned.
    CGWStatement query = m_store->Prepare("SELECT id, name FROM folders WHERE parent_id = ? ORDER BY id");
    query.Bind(1, m_id);
    while (query.Next())
        if (query.Text(1).compare(name, Qt::CaseInsensitive) == 0)
            return query.Int(0);
    return 0;
}

GWRESULT CGWFolderCollection::ItemByName(const CGWVariant& name, std::shared_ptr<CGWFolder>* folder) {
    if (GWFailed(CheckStore()))
        return GW_E_DISCONNECTED;
    const GWRESULT status = GWCheckKind(name, CGWVariant::VT_BSTR, "name");
    if (GWFailed(status))
        return status;
    // An empty name matches nothing and runs no query.
    const int64_t child = name.ToString().isEmpty() ? 0 : FindChild(name.ToString());
    if (child == 0)
        return GWFail(GW_E_NOT_FOUND, QStringLiteral("There is no folder \"%1\" here.").arg(name.ToString()));
    return GWHandOut(folder, std::make_shared<CGWFolder>(m_store, child, m_accountId));
}

GWRESULT CGWFolderCollection::Add(const CGWVariant& name, const CGWVariant& kind,
                                  std::shared_ptr<CGWFolder>* folder) {
    if (GWFailed(CheckStore()))
        return GW_E_DISCONNECTED;
    GWRESULT status = GWCheckKind(name, CGWVariant::VT_BSTR, "name");
    if (GWFailed(status))
        return status;
    status = GWCheckKind(kind, CGWVariant::VT_EMPTY, "kind");
    if (GWFailed(status))
        return status;
    if (!folder)
        return GWFail(GW_E_POINTER, QStringLiteral("No place for the result."));
    const QString text = name.ToString();
    if (text.isEmpty())
        return GWFail(GW_E_INVALIDARG, QStringLiteral("A folder needs a name."));
    // The check ignores case: with "Inbox" present, adding "INBOX" fails with GW_E_EXISTS.
    if (FindChild(text) != 0)
        return GWFail(GW_E_EXISTS, QStringLiteral("There is a folder \"%1\" here already.").arg(text));
    int64_t child = 0;
    status = m_store->CreateFolder(m_accountId, m_id, text, false, &child);
    if (GWFailed(status))
        return status;
    return GWHandOut(folder, std::make_shared<CGWFolder>(m_store, child, m_accountId));
}
