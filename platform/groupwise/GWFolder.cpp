/*
 * Hands out a folder's subfolders and messages as collections bound to the folder's id; the
 * account id is passed along to each.
 */
#include "GWFolder.h"

#include "GWFolderCollection.h"
#include "GWMessageCollection.h"

GWRESULT CGWFolder::GetSubfolders(std::shared_ptr<CGWFolderCollection>* folders) {
    if (GWFailed(CheckStore()))
        return GW_E_DISCONNECTED;
    return GWHandOut(folders, std::make_shared<CGWFolderCollection>(m_store, m_id, m_accountId));
}

GWRESULT CGWFolder::GetMessages(std::shared_ptr<CGWMessageCollection>* messages) {
    if (GWFailed(CheckStore()))
        return GW_E_DISCONNECTED;
    return GWHandOut(messages, std::make_shared<CGWMessageCollection>(m_store, m_id, m_accountId));
}
