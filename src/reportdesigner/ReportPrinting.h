#pragma once

#include "reportengine/PreparedReport.h"

class QPrinter;
class QWidget;

// Sets the printer's paper to the report's page size and orientation with
// the whole sheet as the painting area.
void SetupReportPrinter(const TPreparedReport& report, QPrinter& printer);

// Prints pages first..last (0-based, inclusive) of the prepared report on
// the printer. False when the printer cannot be started.
bool PrintReportPages(const TPreparedReport& report, QPrinter& printer, int first, int last);

// Asks for the printer and pages with the system's print dialog and prints.
// current is the page shown (for "current page"). False when cancelled or
// failed.
bool PrintReportWithDialog(const TPreparedReport& report, int current, QWidget* parent);
