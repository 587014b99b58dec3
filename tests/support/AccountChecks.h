#pragma once
// Checks that a run's account adds up, and that what it says was written is what the mailbox holds.
#include "GWStoreView.h"
#include "RunAccount.h"

#include <gtest/gtest.h>

// Every folder that was read: each entry it listed is written, already written, left out by the
// options or not migrated; the totals are the sums of the folders.
inline void ExpectAccountAddsUp(const RunAccount& account) {
    int listed = 0;
    for (const DatabaseAccount& database : account.databases) {
        for (const FolderAccount& folder : database.folders) {
            EXPECT_EQ(folder.listed,
                      folder.written + folder.alreadyWritten + folder.leftOut + folder.NotMigratedCount())
                << database.path.toStdString() << ' ' << folder.notesFolder.toStdString();
            if (!folder.notRead.isEmpty()) {
                EXPECT_EQ(folder.listed, 0) << folder.notesFolder.toStdString();
            }
            listed += folder.listed;
        }
    }
    EXPECT_EQ(account.Totals().listed, listed);
    EXPECT_EQ(account.Totals().listed, account.Totals().written + account.Totals().alreadyWritten +
                                           account.Totals().leftOut + account.Totals().notMigrated);
}

// The items of one database's mailbox: the account's written count is what the store holds
// (messages and address-book entries).
inline int StoredItems(const QString& mailboxFolder) {
    CGWStoreView view;
    if (!view.Open(mailboxFolder))
        return -1;
    int entries = 0;
    for (const GWViewAddressBook& book : view.AddressBooks())
        entries += int(book.entries.size());
    return int(view.MessageCount()) + entries;
}
