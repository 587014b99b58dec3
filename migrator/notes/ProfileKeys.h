#pragma once
// Sections and keys of the main program's profile that more than one part of the program reads or
// writes. The spellings are the stored ones and must not change.
#include <QSettings>
#include <QString>

#include <memory>

inline const QString PROFILE_ORGANIZATION = QStringLiteral("Local AppWizard-Generated Applications");
inline const QString PROFILE_APPLICATION = QStringLiteral("Pavrel Migrator");

// The two switches of the advanced settings, each stored under the key "Check" (1 = on, default 0):
// "CDlgAdvancesETTINGS" makes the folder tree list every view, "CDlgAdvancesETTINGS1" switches the
// folder mapping on.
inline const QString PROFILE_KEY_CHECK = QStringLiteral("Check");
inline const QString PROFILE_SECTION_ADVANCED_SETTINGS = QStringLiteral("CDlgAdvancesETTINGS");
inline const QString& PROFILE_KEY_ADVANCED_CHECK = PROFILE_KEY_CHECK;
inline const QString PROFILE_SECTION_MAPPING_SWITCH = QStringLiteral("CDlgAdvancesETTINGS1");
inline const QString& PROFILE_KEY_MAPPING_CHECK = PROFILE_KEY_CHECK;

// The four fixed folder rows. "Saction" holds the Notes names the advanced settings show for them,
// "Saction1" the GroupWise folders they go to; every value defaults to its own key.
inline const QString PROFILE_SECTION_FIXED_NOTES_NAMES = QStringLiteral("Saction");
inline const QString PROFILE_SECTION_FIXED_FOLDERS = QStringLiteral("Saction1");
inline const QString PROFILE_KEY_MAILBOX = QStringLiteral("Mailbox");
inline const QString PROFILE_KEY_TRASH = QStringLiteral("Trash");
inline const QString PROFILE_KEY_WORK_IN_PROGRESS = QStringLiteral("Work In Progress");
inline const QString PROFILE_KEY_TASKS_LIST = QStringLiteral("TasksList");

struct FixedFolderRow {
    QString folder;       // the Notes folder's display name, matched without case by the mapper
    QString notesKey;     // key in "Saction"
    QString groupWiseKey; // key in "Saction1"
};
inline const FixedFolderRow FIXED_FOLDER_ROWS[] = {
    {QStringLiteral("Inbox"), QStringLiteral("Inbox"), PROFILE_KEY_MAILBOX},
    {QStringLiteral("Trash"), QStringLiteral("Trash"), PROFILE_KEY_TRASH},
    {QStringLiteral("To Do"), QStringLiteral("To Do"), PROFILE_KEY_WORK_IN_PROGRESS},
    {QStringLiteral("Tasks"), QStringLiteral("Tasks"), PROFILE_KEY_TASKS_LIST},
};
inline constexpr int FIXED_FOLDER_ROW_COUNT = int(sizeof(FIXED_FOLDER_ROWS) / sizeof(FIXED_FOLDER_ROWS[0]));

// The user's folder pairs, in the program's folder; UserFolderFile.h reads and writes it.
inline const QString USER_FOLDER_FILE_NAME = QStringLiteral("UserFolder.txt");
inline const QString USER_FOLDER_COUNT_LINE = QStringLiteral("User Folder Count :");
inline const QString USER_FOLDER_ENTRY_LINE = QStringLiteral("User Folder :");

// The profile: an INI file in the user's configuration folder (XDG_CONFIG_HOME), sections as groups.
inline std::unique_ptr<QSettings> OpenProfile() {
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, PROFILE_ORGANIZATION,
                                       PROFILE_APPLICATION);
}

// The stored switch of the advanced settings that lists every view of a database as a folder: the
// folder tree and every run follow it, the window's and pavrel-migrate's alike.
inline bool ReadListAllViewsSetting() {
    return OpenProfile()
               ->value(PROFILE_SECTION_ADVANCED_SETTINGS + "/" + PROFILE_KEY_ADVANCED_CHECK, 0)
               .toInt() != 0;
}
