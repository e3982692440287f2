/*
 * Builds the CSV text of the invoice and client exports, turns it into bytes and writes it to a
 * file. The invoice export walks the search rows in order, and ReadExportBatch refills one
 * TExportBatch with up to kExportBatch invoices, their clients' names and their visits whenever a
 * row falls outside it. Each invoice then yields rows by layout through CsvRow and CsvField. The
 * client export batches its clients the same way. EncodeExport and WriteExportFile come last, and
 * the progress callback runs before each row.
 */
#include "invoicing/CsvExport.h"

#include "foundation/KuvoError.h"
#include "foundation/Messages.h"
#include "foundation/Utils.h"
#include "invoicing/Amounts.h"
#include "invoicing/Invoice.h"
#include "invoicing/Invoices.h"
#include "invoicing/Windows1252.h"
#include "records/Client.h"
#include "records/Clients.h"
#include "records/RecordSql.h"
#include "storage/KuvoDatabase.h"

#include <QFile>
#include <QHash>
#include <QSet>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Indexed by the TInvoiceExportLayout value, so the order must stay that of the enum.
constexpr const char* kLayoutMessages[] = {"rsexportinvoicegrouped", "rsexportinvoiceitems",
                                           "rsexportinvoicesummary"};
// Indexed by TExportCharset, in enum order.
constexpr const char* kCharsetMessages[] = {"rsexportcp1252", "rsexportutf8"};
// Indexed by TClientExportField; its four entries match kClientExportFieldCount.
constexpr const char* kClientFieldMessages[] = {
    "rsexportcolumnclientname", "rsexportcolumnclientemail", "rsexportcolumnclientphone",
    "rsexportcolumnclientaddress"};

// The invoices of an export are read this many at a time: four statements
// for each batch (the invoices, their visit links, their clients, their
// visits), so that a long export costs about one statement per 500
// invoices and never holds more than a batch of records.
constexpr int kExportBatch = 2000;

// One batch of the search result's invoices with what the export reads of
// them.
struct TExportBatch {
  // The search row of invoices[0].
  int firstRow = 0;
  std::vector<std::unique_ptr<TInvoice>> invoices;
  // Keyed by client ID; each client is loaded once per batch, however many invoices share it.
  QHash<int, QString> clientNames;
  TInvoicedVisits visits;

  // A default batch (firstRow 0, no invoices) holds no row, so the first row always triggers a
  // load.
  bool Holds(int row) const {
    return row >= firstRow && row < firstRow + static_cast<int>(invoices.size());
  }
  // Call only after Holds(row) is true; the index is the row's offset from firstRow.
  const TInvoice& Invoice(int row) const { return *invoices[static_cast<size_t>(row - firstRow)]; }
};

// Reads the search's rows from firstRow on (kExportBatch at most).
void ReadExportBatch(TKuvoDatabase& database, const TInvoices& search, int firstRow,
                     TExportBatch& batch) {
  // Resetting first frees the previous batch's records before the next are loaded.
  batch = TExportBatch();
  batch.firstRow = firstRow;
  std::vector<int> ids;
  // With 4500 rows and firstRow 4000, rows 4000 to 4499 give 500 IDs.
  for (int row = firstRow; row < std::min(search.Count(), firstRow + kExportBatch); ++row) {
    ids.push_back(search.ID(row));
  }
  batch.invoices = TInvoice::LoadMany(database, ids);
  std::vector<int> clientIds;
  std::vector<int> visitIds;
  QSet<int> seen;
  for (const auto& invoice : batch.invoices) {
    if (!seen.contains(invoice->ClientID())) {
      seen.insert(invoice->ClientID());
      clientIds.push_back(invoice->ClientID());
    }
    // Visit IDs of all invoices are concatenated without deduplication.
    visitIds.insert(visitIds.end(), invoice->VisitIDs().begin(), invoice->VisitIDs().end());
  }
  for (const auto& client : TClient::LoadMany(database, clientIds)) {
    batch.clientNames.insert(client->ID(), client->FullName());
  }
  batch.visits = ReadInvoicedVisits(database, visitIds);
}

// VAT is kept in hundredths of a percent: 2400 is written as 24.
QString VatText(int vat) { return ShortestNumberText(vat / 100.0); }

// Without VAT, VAT and with VAT of an amount in cents, computed in double
// precision and written with two decimals.
QStringList AmountColumns(double grossCents, int vat) {
  // Example: grossCents 12400 and vat 2400 give divisor 1.24 and the columns 100.00, 24.00 and
  // 124.00.
  const double divisor = vat / 10000.0 + 1.0;
  return {DecimalText(grossCents / divisor / 100.0, 2),
          DecimalText((grossCents - grossCents / divisor) / 100.0, 2),
          DecimalText(grossCents / 100.0, 2)};
}

// A sum kept in millionths of the currency unit, written rounded to four
// decimals and shown with two (exactly, in decimal).
QString MillionthsText(qint64 sum) {
  // Example: sum 1235000 becomes 12350 ten-thousandths; the remainder 50 rounds the magnitude up
  // to 124 cents, and a negative sum gives -124.
  const qint64 tenThousandths = DivideRoundHalfEven(sum, 100);
  const qint64 magnitude = tenThousandths < 0 ? -tenThousandths : tenThousandths;
  qint64 cents = magnitude / 100;
  if (magnitude % 100 >= 50) {
    ++cents;
  }
  return MoneyText(tenThousandths < 0 ? -cents : cents);
}

}  // namespace

QString InvoiceExportLayoutText(int layout) {
  // Out-of-range values give an empty string.
  return layout >= 0 && layout < 3 ? Msg(kLayoutMessages[layout]) : QString();
}

QString ExportCharsetText(int charset) {
  return charset >= 0 && charset < 2 ? Msg(kCharsetMessages[charset]) : QString();
}

QString ClientExportFieldText(int field) {
  return field >= 0 && field < kClientExportFieldCount ? Msg(kClientFieldMessages[field])
                                                       : QString();
}

// An empty value is never quoted. Amounts written with a decimal comma get quoted here, so they
// stay one field. Example: a"b becomes "a""b".
QString CsvField(const QString& value) {
  const bool quote =
      !value.isEmpty() &&
      (value.front() == QLatin1Char(' ') || value.front() == QLatin1Char('\t') ||
       value.back() == QLatin1Char(' ') || value.back() == QLatin1Char('\t') ||
       value.contains(QLatin1Char(',')) || value.contains(QLatin1Char('"')) ||
       value.contains(QLatin1Char('\r')) || value.contains(QLatin1Char('\n')));
  if (!quote) {
    return value;
  }
  QString text = value;
  // CR LF is replaced before lone CR, or each CR LF would become two line feeds.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  text.replace(QLatin1Char('"'), QStringLiteral("\"\""));
  return QLatin1Char('"') + text + QLatin1Char('"');
}

QString CsvRow(const QStringList& values) {
  QStringList fields;
  fields.reserve(values.size());
  for (const QString& value : values) {
    fields << CsvField(value);
  }
  return fields.join(QLatin1Char(','));
}

QString InvoiceExportText(TKuvoDatabase& database, const TInvoices& invoices,
                          TInvoiceExportLayout layout, bool titleLine,
                          const TExportProgress& progress) {
  QString text;
  if (titleLine) {
    QStringList titles{Msg("rsexportcolumnclientname"), Msg("rsexportcolumninvoicenumber"),
                       Msg("rsexportcolumninvoicedate"), Msg("rsexportcolumninvoicestatus"),
                       Msg("rsexportcolumnreferencenumber")};
    // The title columns follow the data columns of each layout: items add the visit date, and both
    // grouped and items add description and VAT percent.
    if (layout == ielItems) {
      titles << Msg("rsexportcolumnvisitdate");
    }
    if (layout != ielSummary) {
      titles << Msg("rsexportcolumndescription") << Msg("rsexportcolumnvatpercent");
    }
    titles << Msg("rsexportcolumntotalexcludingvat") << Msg("rsexportcolumnvat")
           << Msg("rsexportcolumntotalincludingvat");
    text += CsvRow(titles);
  }
  // The line feed goes before each row, not after it.
  auto addRow = [&text](const QStringList& values) {
    text += QLatin1Char('\n') + CsvRow(values);
  };
  TExportBatch batch;
  for (int row = 0; row < invoices.Count(); ++row) {
    if (progress) {
      progress(row);
    }
    // Rows are visited in order, so each batch is read once.
    if (!batch.Holds(row)) {
      ReadExportBatch(database, invoices, row, batch);
    }
    const TInvoice& invoice = batch.Invoice(row);
    // A client missing from the batch gives an empty name.
    const QString clientName = batch.clientNames.value(invoice.ClientID());
    const QStringList common{clientName, QString::number(invoice.InvoiceNumber()),
                             DateToText(invoice.CreateDate()), invoice.StatusText(),
                             invoice.ReferenceNumber()};
    switch (layout) {
      case ielGroupedByVat:
        for (const TInvoiceItem& item :
             WithOverdueFeeLine(InvoiceItemsOf(invoice.VisitIDs(), batch.visits),
                                invoice.OverdueFees())) {
          // Gross in cents: a count of 3 at 1500 cents gives 4500.
          const double gross = static_cast<double>(item.Count) * item.Price;
          addRow(common + QStringList{item.Description, VatText(item.VAT)} +
                 AmountColumns(gross, item.VAT));
        }
        break;
      case ielItems:
        for (const TInvoicedVisit& visit : VisitsInOrder(invoice.VisitIDs(), batch.visits)) {
          addRow(common +
                 QStringList{DateTimeToText(visit.Date), visit.Description, VatText(visit.VAT)} +
                 AmountColumns(visit.Payment, visit.VAT));
        }
        break;
      case ielSummary: {
        // Sums in ten-thousandths of a cent, rounded after every addition.
        qint64 withoutVat = 0, vatAmount = 0, withVat = 0;
        for (const TInvoicedVisit& visit : VisitsInOrder(invoice.VisitIDs(), batch.visits)) {
          const double divisor = visit.VAT / 10000.0 + 1.0;
          const double net = visit.Payment / divisor;
          // Rounding after each addition keeps the sums whole ten-thousandths of a cent. Example:
          // Payment 1000 at VAT 2400 adds 8064516 here and 1935484 to vatAmount; MillionthsText
          // then writes 806 and 194 cents, which add up to the 1000 cents of withVat.
          withoutVat = static_cast<qint64>(std::nearbyint(static_cast<double>(withoutVat) + net * 10000.0));
          vatAmount = static_cast<qint64>(
              std::nearbyint(static_cast<double>(vatAmount) + (visit.Payment - net) * 10000.0));
          // The payment is cast to whole cents, so this sum is exact.
          withVat += static_cast<qint64>(visit.Payment) * 10000;
        }
        addRow(common + QStringList{MillionthsText(withoutVat), MillionthsText(vatAmount),
                                    MillionthsText(withVat)});
        break;
      }
    }
  }
  return text;
}

QString ClientExportText(TKuvoDatabase& database, const TClients& clients,
                         const QList<int>& fields, bool titleLine,
                         const TExportProgress& progress) {
  // Keeps fields in enum order; duplicates and numbers outside 0 to kClientExportFieldCount - 1 in
  // fields are dropped.
  QList<int> chosen;
  for (int field = 0; field < kClientExportFieldCount; ++field) {
    if (fields.contains(field)) {
      chosen << field;
    }
  }
  QString text;
  if (titleLine) {
    QStringList titles;
    for (const int field : chosen) {
      titles << ClientExportFieldText(field);
    }
    // Unlike the invoice export, the title row ends with its own line feed.
    text += CsvRow(titles) + QLatin1Char('\n');
  }
  // The clients are read kExportBatch at a time, a statement each batch.
  std::vector<std::unique_ptr<TClient>> batch;
  int batchFirst = 0;
  for (int row = 0; row < clients.Count(); ++row) {
    if (progress) {
      progress(row);
    }
    // The empty initial batch makes row 0 load the first batch.
    if (row >= batchFirst + static_cast<int>(batch.size())) {
      std::vector<int> ids;
      for (int next = row; next < std::min(clients.Count(), row + kExportBatch); ++next) {
        ids.push_back(clients.ID(next));
      }
      batch.clear();
      batch = TClient::LoadMany(database, ids);
      batchFirst = row;
    }
    const TClient* client = batch[static_cast<size_t>(row - batchFirst)].get();
    QStringList values;
    for (const int field : chosen) {
      switch (field) {
        case cefName: values << client->FullName(); break;
        case cefEmail: values << client->Email(); break;
        case cefPhone: values << client->Phone(); break;
        case cefAddress: values << client->Address(); break;
      }
    }
    const QString line = CsvRow(values);
    // A row left with only commas had every chosen field empty. A field that itself holds commas
    // is quoted, so it survives this test. With no fields chosen, every client is skipped.
    if (QString(line).remove(QLatin1Char(',')).isEmpty()) {
      continue;
    }
    text += line + QLatin1Char('\n');
  }
  return text;
}

QByteArray EncodeExport(const QString& text, TExportCharset charset) {
  if (charset == ecsUtf8) {
    return text.toUtf8();
  }
  QByteArray bytes;
  bytes.reserve(text.size());
  // Working in UCS-4 turns a character outside the Basic Multilingual Plane into one byte, not one
  // per surrogate.
  for (const char32_t c : text.toUcs4()) {
    bytes.append(ToWindows1252(c));
  }
  return bytes;
}

void WriteExportFile(const QString& path, const QByteArray& bytes) {
  QSaveFile file(path);
  // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed or
  // short write leaves any existing file as it was.
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
    throw EKuvoError(path + QStringLiteral(": ") + file.errorString());
  }
}
