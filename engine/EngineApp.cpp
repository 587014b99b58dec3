#include "EngineApp.h"

#include "EngineDlg.h"
#include "ExchangeFileReader.h"
#include "OsPrintableText.h"
#include "OsProcess.h"
#include "StarterReport.h"

int CEngineApp::InitInstance(const QString& commandLine) {
    // A handed exchange folder that someone else could read or swap is never used.
    QString error;
    if (!CheckHandedExchangeFolder(&error)) {
        // Not written into that folder: it is the one that cannot be trusted.
        qCCritical(lcEngine).noquote() << PrintableText(error);
        return 1;
    }
    CEngineDlg dialog;
    // A program that has ended will never close us: the engine ends with the program that started
    // it, so a main program (or a test) that crashed never leaves an engine holding a mailbox.
    WatchStarterProcess(&dialog, [&dialog] { dialog.EndDialog(0); });
    dialog.DoModal(commandLine);
    // The process ends with its dialog whatever its result; a failed login is told to the sender by
    // the reply, not by the exit code.
    return 0;
}
