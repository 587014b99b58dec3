#pragma once
// Sections and keys of the main program's profile that more than one part of the program reads or
// writes. The spellings are the stored ones and must not change.
#include <QSettings>
#include <QString>

#include <memory>

inline const QString PROFILE_ORGANIZATION = QStringLiteral("Local AppWizard-Generated Applications");
inline const QString PROFILE_APPLICATION = QStringLiteral("Pavrel Migrator");

// Folder mapping switch: section "CDlgAdvancesETTINGS1", key "Check" (1 = on, default 0).
inline const QString PROFILE_SECTION_MAPPING_SWITCH = QStringLiteral("CDlgAdvancesETTINGS1");
inline const QString PROFILE_KEY_MAPPING_CHECK = QStringLiteral("Check");

// The fixed folder pairs: section "Saction1", one key per fixed Notes folder.
inline const QString PROFILE_SECTION_FIXED_FOLDERS = QStringLiteral("Saction1");
inline const QString PROFILE_KEY_MAILBOX = QStringLiteral("Mailbox");
inline const QString PROFILE_KEY_TRASH = QStringLiteral("Trash");
inline const QString PROFILE_KEY_WORK_IN_PROGRESS = QStringLiteral("Work In Progress");
inline const QString PROFILE_KEY_TASKS_LIST = QStringLiteral("TasksList");

// The user's folder pairs, in the program's folder.
inline const QString USER_FOLDER_FILE_NAME = QStringLiteral("UserFolder.txt");
inline const QString USER_FOLDER_COUNT_LINE = QStringLiteral("User Folder Count :");
inline const QString USER_FOLDER_ENTRY_LINE = QStringLiteral("User Folder :");

// The profile: an INI file in the user's configuration folder (XDG_CONFIG_HOME), sections as groups.
inline std::unique_ptr<QSettings> OpenProfile() {
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, PROFILE_ORGANIZATION,
                                       PROFILE_APPLICATION);
}
