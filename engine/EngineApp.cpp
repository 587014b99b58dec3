#include "EngineApp.h"

#include "EngineDlg.h"

int CEngineApp::InitInstance(const QString& commandLine) {
    CEngineDlg dialog;
    dialog.DoModal(commandLine);
    // The process ends with its dialog whatever its result; a failed login is told to the sender by
    // the reply, not by the exit code.
    return 0;
}
