#pragma once
// A logged-in account: the owner of the mailbox, or an account it was granted proxy access to.
#include "GWObject.h"
#include "GWVariant.h"

#include <memory>

class CGWAddressBookCollection;
class CGWFolder;
class CGWStoreControl;

class CGWAccount : public CGWObject {
public:
    using CGWObject::CGWObject;

    GWRESULT GetRootFolder(std::shared_ptr<CGWFolder>* folder);
    GWRESULT GetAddressBooks(std::shared_ptr<CGWAddressBookCollection>* addressBooks);
    // Logs into another account of this mailbox (a string user ID); only the owner may, and only
    // into an account the mailbox grants proxy access to.
    GWRESULT ProxyLogin(const CGWVariant& userId, std::shared_ptr<CGWAccount>* account);
    // The account's store control, whose one call writes out what the account holds.
    GWRESULT GetStoreControl(std::shared_ptr<CGWStoreControl>* control);

    QString GetUserId();
};
