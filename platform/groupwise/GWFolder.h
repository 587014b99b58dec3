#pragma once
// A folder of an account: its subfolders and the messages in it.
#include "GWObject.h"

#include <memory>

class CGWFolderCollection;
class CGWMessageCollection;

class CGWFolder : public CGWObject {
public:
    CGWFolder(std::shared_ptr<CGWStore> store, int64_t id, int64_t accountId)
        : CGWObject(std::move(store), id), m_accountId(accountId) {}

    GWRESULT GetSubfolders(std::shared_ptr<CGWFolderCollection>* folders);
    GWRESULT GetMessages(std::shared_ptr<CGWMessageCollection>* messages);

private:
    int64_t m_accountId;
};
