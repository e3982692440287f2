#pragma once

#include <QString>

class TKuvoDatabase;

// The day a visit's payment counts on in the monthly figures: its paid date,
// or its visit date when it has none. Statements that select visits by it
// must use this very text to be served by the index on it.
QString VisitPaidDayExpression();

// Indices beyond the schema's own that keep the client and visit lists
// quick on a large practice: a client's first and last visit and visit list
// (Visit(ClientID, Deleted, Date)), the clients in a guardian's care
// (Client(GuardianID)) and the invoices holding a visit
// (InvoiceItem(VisitID)), the invoice search by status and by reference
// number, and the monthly figures (by the day a visit was paid, by the day a
// client was added). All are non-unique and created with "if not exists",
// so they can be added to any file at every start; older versions of the
// program simply ignore them. Two index an expression, which the engine
// reads from version 3.9 on. Indices that nothing uses any more are dropped.
void CreatePerformanceIndices(TKuvoDatabase& database);
