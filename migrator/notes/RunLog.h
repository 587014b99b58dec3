#pragma once
// The run log: one plain-text file per run that a person can read, written beside the mailboxes the
// run made (in the destination folder). It names the databases and folders with their counts, every
// item not migrated and every item written without a part, each with its reason.
#include "RunAccount.h"

#include <QString>

// The log's file name starts with this, followed by the run's start ("2026-12-12 20.15.03") and,
// where a file of that name is there already, a number.
inline const QString RUN_LOG_NAME_PREFIX = QStringLiteral("Pavrel Migrator run ");
inline const QString RUN_LOG_EXTENSION = QStringLiteral(".txt");

// One named item as the log and the driver's output show it: its entry, subject (cut when long) and
// date, its note ID when no entry places it, and why.
QString AccountItemText(const AccountItem& item);
// A whole database's documents ("10: written 9, left out by the options 0, not migrated 1"), or why
// they could not be counted.
QString DocumentsText(const DatabaseAccount& database);

// Of a folder not read: why, with the entries that left out ("not reached: the run was stopped (40
// entries)"). Of a folder cut short: the entries after the last one tried, and why.
QString FolderNotReadText(const FolderAccount& folder);
QString EntriesNotReachedText(const FolderAccount& folder);

// The whole text of the log.
QString RunLogText(const RunAccount& account);

// Where a log goes that cannot be written in the destination: under the user's data folder.
inline const QString RUN_LOG_FALLBACK_SUBFOLDER = QStringLiteral("/pavrel/run logs");
QString RunLogFallbackFolder();

// Writes the log as a new file in `account.destination` and records its path in the account; when it
// cannot be written there, it goes to RunLogFallbackFolder and logError says why and where. True when
// it was written somewhere.
bool WriteRunLog(RunAccount* account);
