#pragma once

#include "foundation/DateTime.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class TKuvoDatabase;
class TKuvoSettings;

// The layout of a bank payment file, from the practice settings.
struct TBankFileFormat {
  QChar delimiter = QLatin1Char(';');
  QChar quote;  // QChar() for none
  QString dateFormat = QStringLiteral("d.m.y");
  int dateColumn = 1;  // 1-based
  int paymentColumn = 3;
  int referenceColumn = 8;
  int skippedRows = 1;

  static TBankFileFormat FromSettings(const TKuvoSettings& settings);
};

// Reads a date whose day, month and year come in the order the format
// names them ("d.m.y", "yyyy-mm-dd", "m/d/y"), separated by the separator. A
// year of one or two digits becomes the year that lies from 50 years before
// to 49 years after the reference year. Nothing when the text is not such a
// date.
std::optional<TDateTime> ParseOrderedDate(const QString& text, const QString& format,
                                          QChar separator, int referenceYear);
// The separator of a date format: its first character after the first
// that is not d, m or y; "." when there is none.
QChar DateFormatSeparator(const QString& format);

// One row of the payment grid: the three editable cells and the result.
struct TPaymentRow {
  QString date;       // the user's short date format
  QString amount;     // a decimal amount in the user's number format
  QString reference;  // digits, blanks allowed
  QString result;
  bool operator==(const TPaymentRow&) const = default;
};

// The grid of "Laskujen merkintä maksetuiksi": rows loaded from a bank file
// or typed in, and the marking of the matching invoices as paid with a
// result text per row. The rows survive between openings of the dialog.
class TPaymentImport {
public:
  // Four empty rows, as the dialog starts.
  TPaymentImport();

  std::vector<TPaymentRow>& Rows() { return m_rows; }
  const std::vector<TPaymentRow>& Rows() const { return m_rows; }
  // "Lisää rivejä": empty rows at the end.
  void AddRows(int count = 5);

  // "Lataa tiedosto...": replaces the rows with the incoming payments of
  // the file (outgoing ones, lines without a reference, short lines and
  // lines whose date cannot be read are left out). When no row was found
  // the message "Tiedostosta ei löytynyt yhtään sopivaa riviä..." is shown
  // and false returned. A file that cannot be read raises EKuvoError.
  bool LoadFile(const QString& path, const TBankFileFormat& format);
  // The same with lines already read (tests, pasted text).
  bool LoadLines(const QStringList& lines, const TBankFileFormat& format);

  // "Merkitse maksetuiksi": for each row with a reference, finds the one
  // open invoice with that reference, checks its status and the amount
  // (open total with VAT plus overdue fees) and marks it paid with the
  // row's date, writing the result text into the row. Rows without a
  // reference are left alone. A database error ends the processing and
  // propagates. Returns the number of invoices marked paid. A dry run
  // writes the results without changing any invoice ("Merkitty maksetuksi"
  // then means the row would mark its invoice).
  int MarkPaid(TKuvoDatabase& database, bool dryRun = false);

  // "Kopioi tulokset": the header and every row, cells separated by tabs,
  // rows by line feeds.
  QString ClipboardText(const QStringList& header) const;

private:
  std::vector<TPaymentRow> m_rows;
};
