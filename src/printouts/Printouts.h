#pragma once

#include "invoicing/Invoice.h"
#include "printouts/MonthlyReport.h"
#include "printouts/PrintedInvoices.h"
#include "printouts/Reports.h"
#include "reportengine/Report.h"
#include "storage/Settings.h"

#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TClient;
class TInvoices;
class TKuvoDatabase;
class TPrintPages;
class TVisit;

// One search term of an invoice-list printout: its label and value.
struct TSearchTermPair {
  QString label;
  QString value;
  friend bool operator==(const TSearchTermPair&, const TSearchTermPair&) = default;
};

// The search-term pairs of an invoice-list printout made from the invoice
// search: always "Tila" with the status choice's text, then "Nimi",
// "Viitenumero", "Käynyt ajalla" and "Lasku lähetetty" when those terms are
// given.
std::vector<TSearchTermPair> InvoiceListSearchTerms(const TInvoices& search);

// The print state: the datasets' cursors and what they walk through. Each
// dataset resets its own cursor when it starts.
struct TPrintState {
  int clientCursor = 0;
  int visitCursor = 0;
  int invoiceCursor = 0;
  int itemCursor = 0;
  int invoiceVisitCursor = 0;
  int monthCursor = 0;
  int searchTermCursor = 0;
  // The field numbers frUserDatasetVisitFields walks through.
  std::vector<int> visitFields;
  int visitFieldCursor = 0;
  int imageCursor = 0;
  // True: invoice printouts print the shown invoice; false:
  // frUserDatasetInvoice takes its invoices from the invoice list.
  bool openInvoice = true;
  // The lines frUserDatasetInvoiceItems walks through.
  TInvoiceItems items;
  std::vector<TSearchTermPair> searchTerms;
  int reportYear = 0;
};

// The names of the eleven datasets the printouts supply, in the order they
// are listed in the documentation.
QStringList PrintoutDatasetNames();
// What the report designer calls a dataset of PrintoutDatasetNames.
QString PrintoutDatasetCaption(const QString& name);

// A variable's printed text by name, or nothing for a name no handler knows
// (the e-mail placeholders' lookup).
using TPrintVariableLookup = std::function<std::optional<QString>(const QString& name)>;

// The program's printouts: the eight report objects with their built-in
// definitions, the eleven datasets, the three value handlers, the picture
// hook of the client extract, and the print state. The printouts read the
// records shown on the pages and, for the list printouts, open each listed
// record on its page.
class TPrintouts {
public:
  // Each report object starts with its built-in definition, which is also
  // kept as text for as long as the object lives. Raises when a built-in
  // definition cannot be read (a fault of the program itself).
  TPrintouts(TKuvoDatabase& database, TPrintPages& pages);
  ~TPrintouts();
  TPrintouts(const TPrintouts&) = delete;
  TPrintouts& operator=(const TPrintouts&) = delete;

  // The eight report objects. Printouts run through the client, client
  // list, invoice, invoice list and monthly objects; the other three exist
  // to hold their built-in definitions.
  TReport frReportClient;
  TReport frReportClientList;
  TReport frReportInvoice;
  TReport frReportReminder;
  TReport frReportReceipt;
  TReport frReportInvoiceList;
  TReport frReportMonthly;
  TReport frReportMonthlyAccounting;

  TReport& Report(TBuiltInReport report);
  // The built-in definition as it was captured at start.
  const QString& BuiltInText(TBuiltInReport report) const { return m_builtInTexts[report]; }
  // The template text of a list position: a built-in's kept text, or the
  // user template's (position minus the kind's built-ins).
  QString TemplateText(const TReports& reports, const QString& kind, int position) const;

  TPrintState& State() { return m_state; }

  // Each loads the template text into its report object and sets the print
  // state up; the caller then previews or exports the report. A template
  // text that cannot be read raises and nothing is set up.
  TReport& StartClientPrintout(const QString& templateText);
  TReport& StartClientListPrintout(const QString& templateText);
  // Prints the invoices of the invoice list with the search terms.
  TReport& StartInvoiceListPrintout(const QString& templateText,
                                    std::vector<TSearchTermPair> searchTerms);
  TReport& StartMonthlyPrintout(const QString& templateText, int year);
  // The invoice printout set-up for the shown invoice: its lines (the
  // overdue-fee line first when it has fees, shown paid on a paid invoice)
  // become the prepared item list.
  // EndInvoicePrintout discards them after the preview or export.
  TReport& StartInvoicePrintout(const QString& templateText);
  void EndInvoicePrintout();
  // The shown invoice as a PDF file: when the report cannot be prepared the
  // information box "Tulosteen muodostaminen epäonnistui" is shown, nothing
  // is written and the answer is false.
  bool ExportInvoicePdf(const QString& templateText, const QString& fileName);

  // The value handlers (Report variables), the picture hook and the
  // datasets' current visit.
  void ClientValue(const QString& name, TReportValue& value);
  void InvoiceValue(const QString& name, TReportValue& value);
  void MonthlyValue(const QString& name, TReportValue& value);
  void PictureHook(TReportObjectOutput& object);
  // The visit at the visit cursor, counted from the bottom of the shown
  // client's visit list; nullptr when the cursor is outside it.
  const TVisit* CurrentVisit();
  // The shown invoice's visit at the invoice-visit cursor, or nullptr.
  const TVisit* InvoiceVisit();

  // The invoice variables of the shown invoice as printed texts, for the
  // e-mail subject, body and PDF file name; while an invoice printout is
  // set up, with the lines and records it read.
  TPrintVariableLookup InvoiceVariableLookup();

private:
  void RegisterDatasets(TReport& report);
  void BuildVisitFieldList();
  void LoadInvoiceListRow(int row);
  // Reads the invoices of the list from the row on (kListBatch of them)
  // and makes them the group of m_invoices.
  void ReadInvoiceListRows(int firstRow);
  // Forgets what the printouts read of invoices and visits.
  void ForgetReadRecords();
  const TClient* InvoiceClient();
  // The shown invoice's lines.
  TInvoiceItems ShownInvoiceItems() const;

  bool SettingValue(const QString& name, TReportValue& value, bool withCompanyId) const;
  bool ClientRecordValue(const TClient* client, const QString& name, TReportValue& value,
                         bool codesAsText) const;
  bool VisitValue(const TVisit* visit, const QString& name, TReportValue& value) const;
  bool InvoiceRecordValue(const QString& name, TReportValue& value);
  bool ItemValue(const QString& name, TReportValue& value) const;

  TKuvoDatabase& m_database;
  TPrintPages& m_pages;
  TKuvoSettings m_settings;
  TMonthlyReport m_monthly;
  TPrintState m_state;
  std::array<QString, kBuiltInReportCount> m_builtInTexts;
  // The visit at the client printouts' visit cursor, kept while the cursor
  // stays on it.
  std::unique_ptr<TVisit> m_currentVisit;
  // What the invoice printouts read of the invoices they print: the shown
  // invoice, or the invoice list's batch around the printed row.
  TPrintedInvoices m_invoices;
  // The invoice-list printout reads the list's invoices kListBatch at a
  // time, from list row m_listFirst on; each record goes to the pages when
  // its row is printed. A batch costs five statements at most (the
  // invoices, their visit links, their lines, their visits, their
  // clients), so a long list about one per 500 invoices.
  static constexpr int kListBatch = 2500;
  std::vector<std::unique_ptr<TInvoice>> m_listInvoices;
  int m_listFirst = 0;
};

// The invoice printout of the shown invoice for as long as the object
// lives: set up when made, its item list discarded when it goes. The
// e-mail flow prepares it, names the file with the invoice's variables and
// writes the PDF.
class TInvoicePrintout {
public:
  TInvoicePrintout(TPrintouts& printouts, const QString& templateText);
  ~TInvoicePrintout();
  TInvoicePrintout(const TInvoicePrintout&) = delete;
  TInvoicePrintout& operator=(const TInvoicePrintout&) = delete;

  TReport& Report() { return m_report; }
  // Prepares the report; when the engine cannot, shows "Tulosteen
  // muodostaminen epäonnistui" and answers false.
  bool Prepare();
  // Writes the prepared report as a PDF file.
  void ExportPdf(const QString& fileName);

private:
  TPrintouts& m_printouts;
  TReport& m_report;
};
