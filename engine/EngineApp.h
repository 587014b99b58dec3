#pragma once
#include <QString>

// The engine's application object: runs the control window modally and ends with it.
class CEngineApp {
public:
    // Returns the process exit code.
    int InitInstance(const QString& commandLine);
};
