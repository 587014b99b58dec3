#pragma once
// What the engine tells the program that started it beyond a record's reply: entries of the report
// file in the run's exchange folder (exchange/EngineReport.h), written before the reply goes back.
#include "EngineReport.h"

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcEngine)

// Appends the entry to the report of the exchange folder the starter handed over, and logs it. An
// engine started without a handed folder (a preview, a test) has nobody to read a report: the entry
// is only logged. False when the entry could not be written.
bool ReportToStarter(const EngineReportEntry& entry);
