#pragma once

#include "foundation/DateTime.h"
#include "invoicing/BankFiles.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class TKuvoDatabase;

// One row of the payment grid: the three editable cells and the result.
struct TPaymentRow {
  QString date;       // the user's short date format
  QString amount;     // a decimal amount in the user's number format
  QString reference;  // digits (an RF reference: RF, check digits, digits), blanks allowed
  QString result;
  // A row read from a file that can never mark an invoice (a correction, a
  // reversal, another currency); its result says why.
  bool blocked = false;
  bool operator==(const TPaymentRow&) const = default;
};

// The payment date cell: written in the user's short date format, read in
// that format (a two-digit year in the window around the reference year)
// or as d.M.yyyy. Nothing when it is neither.
QString PaymentDateText(TDateTime date);
std::optional<TDateTime> ParsePaymentDate(const QString& text, int referenceYear);

// The grid of "Laskujen merkintä maksetuiksi": rows loaded from a bank file
// or typed in, a preview of what marking would do, the marking of the
// matching invoices as paid with a result text per row, and the undoing of
// the last marking. The rows survive between openings of the dialog.
class TPaymentImport {
public:
  // Four empty rows, as the dialog starts.
  TPaymentImport();

  std::vector<TPaymentRow>& Rows() { return m_rows; }
  const std::vector<TPaymentRow>& Rows() const { return m_rows; }
  // "Lisää rivejä": empty rows at the end.
  void AddRows(int count = 5);

  // "Lataa tiedosto...": replaces the rows with the incoming payments of
  // the file, whose kind (delimited as the format says, camt.054 or the
  // fixed-width reference payment file) is told from its content. Dates
  // and amounts are written in the user's formats. When no row was found
  // the message "Tiedostosta ei löytynyt yhtään sopivaa riviä..." is shown
  // and false returned; problems of the file as a whole (totals that do
  // not match) are shown as messages. A file that cannot be read raises
  // EKuvoError.
  bool LoadFile(const QString& path, const TBankFileFormat& format);
  bool LoadBytes(const QByteArray& bytes, const TBankFileFormat& format);
  // The same with the lines of a delimited file (tests, pasted text).
  bool LoadLines(const QStringList& lines, const TBankFileFormat& format);

  // Writes into each row's result what marking would do, changing nothing:
  // the invoice it would mark (number, payer, amount due, status) or why
  // not. Returns the number of invoices that would be marked.
  int Preview(TKuvoDatabase& database);

  // "Merkitse maksetuiksi": for each row with a reference, finds the one
  // open invoice with that reference (in either form), checks its status
  // and the amount (open total with VAT plus overdue fees; a row typed
  // without an amount skips the check) and marks it paid with the row's
  // date, writing the result text into the row. Rows without a reference
  // are left alone; a later row of an invoice marked by an earlier one
  // gives "Merkitty maksetuksi aiemmin". Returns the number of invoices
  // marked.
  //
  // Marking one invoice (its status and paid date, its visits, its
  // change-log entry) is done whole or not at all; the invoices are marked
  // as TInvoice::MarkPaid marks them. The rows are worked through in order, up to
  // kMarkingsPerCommit invoices to a transaction; report(row) is called for each row, in order,
  // once its result is final (committed). A database error ends the run: what was committed before
  // stays (and its rows have been reported), the rest is left as it was, and the error propagates.
  using TRowReport = std::function<void(size_t row)>;
  static constexpr size_t kMarkingsPerCommit = 2000;
  int MarkPaid(TKuvoDatabase& database, const TRowReport& report = {});
  // Test hook: fewer invoices to a transaction.
  void SetMarkingsPerCommit(size_t count) { m_markingsPerCommit = count; }

  // "Peru viimeisin merkintä": gives each invoice of the last marking its
  // earlier status and paid date and its visits their earlier paid amounts
  // and dates, through the records (so the change logs tell), in one
  // transaction. Returns the number of invoices restored.
  bool CanUndo() const { return !m_lastMarking.empty(); }
  // The invoices of the last marking, with their visits.
  struct TMarked {
    int invoiceId = 0;
    std::vector<int> visitIds;
  };
  std::vector<TMarked> LastMarking() const;
  int UndoLastMarking(TKuvoDatabase& database);
  void ForgetLastMarking() { m_lastMarking.clear(); }

  // "Kopioi tulokset": the header and every row, cells separated by tabs,
  // rows by line feeds.
  QString ClipboardText(const QStringList& header) const;

private:
  struct TDecision;
  struct TVisitBefore {
    int id = 0;
    int paid = 0;
    TDateTime paidDate;
  };
  struct TMarkedInvoice {
    int id = 0;
    int status = 0;
    TDateTime paidDate;
    std::vector<TVisitBefore> visits;
  };

  std::vector<TDecision> Decide(TKuvoDatabase& database) const;
  // Marks the invoices of the rows (of decisions) that are still open in
  // one transaction and returns what they were before; the decisions of
  // the others become the results their state gives now.
  static std::vector<TMarkedInvoice> MarkInvoices(TKuvoDatabase& database,
                                                  std::vector<TDecision>& decisions,
                                                  const std::vector<size_t>& marks);
  bool ShowLoaded(const TBankFileContent& content);

  std::vector<TPaymentRow> m_rows;
  std::vector<TMarkedInvoice> m_lastMarking;
  size_t m_markingsPerCommit = kMarkingsPerCommit;
};
