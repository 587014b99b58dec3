#include "EngineApp.h"

#include "EngineDlg.h"
#include "ExchangeFileReader.h"

#include <QTextStream>

int CEngineApp::InitInstance(const QString& commandLine) {
    // A handed exchange folder that someone else could read or swap is never used.
    QString error;
    if (!CheckHandedExchangeFolder(&error)) {
        QTextStream(stderr) << error << '\n';
        return 1;
    }
    CEngineDlg dialog;
    dialog.DoModal(commandLine);
    // The process ends with its dialog whatever its result; a failed login is told to the sender by
    // the reply, not by the exit code.
    return 0;
}
