#pragma once
// The application: lets the program run once per user (a lock file in the private runtime folder,
// named after the instance name below), makes the main frame, which checks for Notes, and shows it
// maximised.
#include <QLockFile>
#include <QString>

#include <memory>

inline const QString SINGLE_INSTANCE_NAME =
    QStringLiteral("Global\\{LN_TO_GW771267F0-DCC6-45A5-9C61-DE92275D8187}");
inline const QString MSG_ANOTHER_INSTANCE = QStringLiteral("Another Instance of Pavrel Migrator is running.");

// The lock file that stands for the single-instance name: the name with "\" made "_" and ".lock"
// appended, in the runtime folder. Empty when there is no usable runtime folder.
QString SingleInstanceLockPath();

// Takes the single-instance lock for the life of the process. False when another live process holds
// it, and on any failure to take it (the program then behaves as if another one runs). A lock left
// by a process that has died is taken over.
std::unique_ptr<QLockFile> TakeSingleInstanceLock();

// True when Qt can show windows here: a platform was named, or a display is set.
bool HasDisplay();

class CPavrelEmlConverterGuiApp {
public:
    // Runs the program inside an existing QApplication; returns the process's exit code.
    int Run();

private:
    bool InitInstance();
    std::unique_ptr<QLockFile> m_instanceLock;
};

// main() of "Pavrel Migrator".
int PavrelMigratorMain(int argc, char** argv);
