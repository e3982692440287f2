#pragma once

#include "cli/CliCommon.h"

// The sub-commands of kuvo-cli, one function per command file.
TCliCommand DbStatusCommand();
TCliCommand MaintainCommand();
TCliCommand BackupCommand();
TCliCommand RestoreCommand();
// Client, visit and attachment records (ClientCommands.cpp, VisitCommands.cpp,
// AttachmentCommands.cpp).
TCliCommand ClientAddCommand();
TCliCommand ClientShowCommand();
TCliCommand ClientSearchCommand();
TCliCommand VisitAddCommand();
TCliCommand VisitShowCommand();
TCliCommand VisitListCommand();
TCliCommand AttachmentAddCommand();
TCliCommand AttachmentListCommand();
TCliCommand AttachmentSaveCommand();
// Invoices, exports, payment import and monthly figures (InvoiceCommands.cpp).
TCliCommand InvoiceCreateCommand();
TCliCommand InvoiceShowCommand();
TCliCommand InvoiceStatusCommand();
TCliCommand ExportInvoicesCommand();
TCliCommand ExportClientsCommand();
TCliCommand ImportPaymentsCommand();
TCliCommand MonthlyCommand();
// Printouts to files (PrintCommand.cpp).
TCliCommand PrintCommand();
// Invoice e-mail (EmailInvoiceCommand.cpp).
TCliCommand EmailInvoiceCommand();
