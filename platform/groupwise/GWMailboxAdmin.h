#pragma once
// What the owner of a mailbox sets up outside a migration: its password and the accounts it grants
// proxy access to. Tests and tools use these to make mailboxes whose login has something to check.
#include "GWStatus.h"

#include <QString>

class CGWMailboxAdmin {
public:
    // Sets the password a login must give; an empty password removes it. Only a derived key is kept.
    static GWRESULT SetPassword(const QString& mailboxFolder, const QString& password);
    // Adds an account (with its own root folder, system folders and address book) that the owner may
    // log into by proxy.
    static GWRESULT GrantProxyAccess(const QString& mailboxFolder, const QString& userId);
};
