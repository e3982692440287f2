#pragma once

class TFormMain;

// Puts the invoice pages in place in the main window: the search page (8),
// the list page (9) and the data page (10, also page 5 for an invoice made
// for the shown client). The window owns them.
void BuildInvoicePages(TFormMain& form);
