#pragma once

#include "reportengine/Report.h"

#include <QString>

#include <memory>

// The sample invoice of the designer's tests and demo: its definition file
// (data/invoice.xml) and an invoice's worth of values and item rows.
QString SampleInvoicePath();

// Registers the datasets and the value handler of a sample invoice on the
// report. The returned object holds the cursors; keep it alive while the
// report prints.
std::shared_ptr<void> AttachSampleInvoice(TReport& report, int items = 3);
