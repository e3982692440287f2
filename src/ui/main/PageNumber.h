#pragma once

// The pages of the main window by number. The numbers are kept in the page
// history and name the targets of the breadcrumbs.
enum TPageNumber {
  pnNone = 0,           // before the first page is shown
  pnFrontPage = 1,      // PanelFrontPage
  pnClientSearch = 2,   // PanelClientSearch
  pnClientList = 3,     // PanelClientList
  pnClientData = 4,     // PanelClientData
  pnClientInvoice = 5,  // PanelInvoiceData, reached from the shown client
  pnVisit = 6,          // VisitFrame1
  pnPrintouts = 7,      // ScrollBoxReports
  pnInvoiceSearch = 8,  // PanelInvoiceSearch
  pnInvoiceList = 9,    // PanelInvoiceList
  pnInvoiceData = 10,   // PanelInvoiceData
  pnSettings = 11,      // PanelSettings
};
inline constexpr int kFirstPage = pnFrontPage;
inline constexpr int kLastPage = pnSettings;
