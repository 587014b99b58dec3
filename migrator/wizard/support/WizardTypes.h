#pragma once
// Types and fixed values that the wizard's steps, dialogs and main frame share: the file groups of a
// run, the migration mode, the step and tab numbers, the private message ids, and the mailbox names
// derived from database paths.
#include "ProfileKeys.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

// The item list's columns by their headings; the preview pane's header reads its texts by the same
// names.
constexpr int ITEM_GRID_COLUMNS = 5;
inline const QString ITEM_GRID_HEADERS[ITEM_GRID_COLUMNS] = {
    QStringLiteral("From"), QStringLiteral("Subject"), QStringLiteral("Date"),
    QStringLiteral("Size in Bytes"), QStringLiteral("Attachment")};

// The mailbox name of the default group. Compared without regard to case wherever it is tested.
inline const QString DEFAULT_GROUP_NAME = QStringLiteral("PAVREL_GROUP");
inline const QString FILE_KIND_LOCAL = QStringLiteral("Local");
inline const QString FILE_KIND_REMOTE = QStringLiteral("Remote");

bool IsDefaultGroupName(const QString& name);

// One GroupWise mailbox name with its database files. Index i of the three lists describes one file;
// the lists always have the same length.
struct FileGroup {
    QStringList Files;   // database paths: local files, or database paths on a Domino server
    QStringList Kinds;   // FILE_KIND_LOCAL or FILE_KIND_REMOTE, per file
    QStringList Servers; // the Domino server per file; empty for a local file
    QString GroupName = DEFAULT_GROUP_NAME;

    void AddFile(const QString& path, const QString& server, const QString& kind) {
        Files.append(path);
        Servers.append(server);
        Kinds.append(kind);
    }
    int FileCount() const { return int(Files.size()); }
};

enum MigrationMode : qint32 {
    MIGRATION_MODE_CHOSEN_FOLDERS = 1, // the chosen folders of one database
    MIGRATION_MODE_ALL_FILES = 2,      // every database of the file list, all folders
};

// The step that activated last; the toolbar's enabling follows it.
enum WizardStep : qint32 {
    STEP_NONE = 0,
    STEP_SELECT_FILES = 1,
    STEP_SELECT_FOLDERS = 2,
    STEP_MIGRATE = 3,
};

// The page index of each step in the main view.
enum WizardTab : qint32 {
    TAB_SELECT_FILES = 0,
    TAB_SELECT_FOLDERS = 1,
    TAB_MIGRATE = 2,
    TAB_COUNT = 3,
};

// The wizard's private messages. They never cross a process: each travels as a direct call or a
// signal on the user-interface thread, and the ids name what is delivered. 0x46A to 0x46C are unused.
// They share their numbers with the engine's own messages but are a separate set.
enum WizardMessage : quint32 {
    WM_STEP_ACTIVATE = 0x464,
    WM_GOTO_STEP = 0x465,
    WM_FOLDER_SELECTED = 0x466,
    WM_ITEM_SELECTED = 0x467,
    WM_STOP_PROCESS = 0x468,
    WM_FILE_OPEN_NSF = 0x469,
    WM_LOCATE_NSF = 0x46D,
    WM_ADD_DOMINO_FILES = 0x46E,
    WM_START_EXPORT = 0x46F,
};

// The default mailbox name of a database path: the file name (after the last "\" or "/") without
// anything from its last dot. A name without a dot, or with nothing before its last dot, gives the
// whole file name, so a database always gets a mailbox of its own rather than none. Characters that
// are not allowed in a mailbox name (\ / : * ? " < > |) become "_". An empty path, or one that ends
// in a separator, gives "".
QString MailboxNameFromPath(const QString& path);

// The remote mailbox path that an engine start uses: the destination folder with its trailing
// separators removed, one "/", and the mailbox name: the group's own name, or for the default group
// (any case) MailboxNameFromPath of the database path.
QString RemoteMailboxPath(const QString& destination, const QString& groupName, const QString& nsfPath);

// The layout of the main frame's menu bar and toolbar.
inline const QString PROFILE_SECTION_COMMAND_BARS = QStringLiteral("CommandBars");
