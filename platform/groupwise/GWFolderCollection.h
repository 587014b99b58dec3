#pragma once
// The subfolders of one folder. Names are compared without regard to case; no two subfolders of a
// folder share a name, and a folder has a name.
#include "GWObject.h"
#include "GWVariant.h"

#include <memory>

class CGWFolder;

class CGWFolderCollection : public CGWObject {
public:
    // `id` is the folder whose subfolders these are.
    CGWFolderCollection(std::shared_ptr<CGWStore> store, int64_t id, int64_t accountId)
        : CGWObject(std::move(store), id), m_accountId(accountId) {}

    // The subfolder of that name (a string); GW_E_NOT_FOUND when there is none.
    GWRESULT ItemByName(const CGWVariant& name, std::shared_ptr<CGWFolder>* folder);
    // A new subfolder of that name (a string); the second argument, the folder's kind, is empty.
    GWRESULT Add(const CGWVariant& name, const CGWVariant& kind, std::shared_ptr<CGWFolder>* folder);

private:
    int64_t FindChild(const QString& name);
    int64_t m_accountId;
};
