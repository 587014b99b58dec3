#pragma once
// Checks that a run's account adds up, and that what it says was written is what the mailbox holds.
#include "GWStoreView.h"
#include "RunAccount.h"

#include <gtest/gtest.h>

// Every folder: each entry it listed is written, already written from another folder, left out by
// the options, a deletion stub or not migrated (a folder not read lists only what it would have
// carried, all of it not reached); the totals are the sums of the folders, of the documents no folder
// lists and of the databases not reached. A whole database's documents each count once.
inline void ExpectAccountAddsUp(const RunAccount& account) {
    int listed = 0;
    for (const DatabaseAccount& database : account.databases) {
        for (const FolderAccount& folder : database.folders) {
            EXPECT_EQ(folder.listed, folder.written + folder.alreadyWritten + folder.leftOut +
                                         folder.deleted + folder.NotMigratedCount())
                << database.path.toStdString() << ' ' << folder.notesFolder.toStdString();
            if (!folder.notRead.isEmpty()) {
                EXPECT_EQ(folder.listed, folder.notReached) << folder.notesFolder.toStdString();
            }
            listed += folder.listed;
        }
        listed += int(database.inNoFolder.size()) + database.notReached;
        if (database.wholeDatabase && database.documents >= 0) {
            EXPECT_EQ(database.documents,
                      database.documentsWritten + database.documentsLeftOut + database.documentsNotMigrated)
                << database.path.toStdString();
            EXPECT_LE(database.documentsWritten, database.Totals().written) << database.path.toStdString();
        }
    }
    const AccountTotals totals = account.Totals();
    EXPECT_EQ(totals.listed, listed);
    EXPECT_EQ(totals.listed,
              totals.written + totals.alreadyWritten + totals.leftOut + totals.deleted + totals.notMigrated);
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
