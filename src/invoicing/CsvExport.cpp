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
#include <QSaveFile>

#include <cmath>

namespace {

constexpr const char* kLayoutMessages[] = {"rsexportinvoicegrouped", "rsexportinvoiceitems",
                                           "rsexportinvoicesummary"};
constexpr const char* kCharsetMessages[] = {"rsexportcp1252", "rsexportutf8"};
constexpr const char* kClientFieldMessages[] = {
    "rsexportcolumnclientname", "rsexportcolumnclientemail", "rsexportcolumnclientphone",
    "rsexportcolumnclientaddress"};

// The amounts of one visit as the exports read them.
struct TExportVisit {
  TDateTime date;
  QString description;
  int payment = 0;
  int vat = 0;
};

// The invoice's visits in invoice order, read in one statement.
std::vector<TExportVisit> InvoiceVisits(TKuvoDatabase& database, const TInvoice& invoice) {
  std::vector<TExportVisit> visits;
  if (invoice.VisitIDs().empty()) {
    return visits;
  }
  QHash<int, TExportVisit> byId;
  database.ForEachRow(TSqlStatement(QStringLiteral("select ID, Date, Description, Payment, "
                                                   "PaymentVAT from Visit where ID in ")) +
                          SqlIdList(invoice.VisitIDs()),
                      [&byId](const TRowFields& row) {
                        byId.insert(row.Fields(0).AsInteger(),
                                    {DbToDate(row.Fields(1).AsString()), row.Fields(2).AsString(),
                                     row.Fields(3).AsInteger(), row.Fields(4).AsInteger()});
                      });
  for (const int id : invoice.VisitIDs()) {
    const auto found = byId.constFind(id);
    if (found == byId.cend()) {
      throw EKuvoError(QStringLiteral("Failed to find an existing visit with ID ") +
                       QString::number(id));
    }
    visits.push_back(*found);
  }
  return visits;
}

QString VatText(int vat) { return ShortestNumberText(vat / 100.0); }

// Without VAT, VAT and with VAT of an amount in cents, computed in double
// precision and written with two decimals.
QStringList AmountColumns(double grossCents, int vat) {
  const double divisor = vat / 10000.0 + 1.0;
  return {DecimalText(grossCents / divisor / 100.0, 2),
          DecimalText((grossCents - grossCents / divisor) / 100.0, 2),
          DecimalText(grossCents / 100.0, 2)};
}

// A sum kept in millionths of the currency unit, written rounded to four
// decimals and shown with two (exactly, in decimal).
QString MillionthsText(qint64 sum) {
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
  return layout >= 0 && layout < 3 ? Msg(kLayoutMessages[layout]) : QString();
}

QString ExportCharsetText(int charset) {
  return charset >= 0 && charset < 2 ? Msg(kCharsetMessages[charset]) : QString();
}

QString ClientExportFieldText(int field) {
  return field >= 0 && field < kClientExportFieldCount ? Msg(kClientFieldMessages[field])
                                                       : QString();
}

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
  auto addRow = [&text](const QStringList& values) {
    text += QLatin1Char('\n') + CsvRow(values);
  };
  for (int row = 0; row < invoices.Count(); ++row) {
    if (progress) {
      progress(row);
    }
    std::unique_ptr<TInvoice> invoice = invoices.Invoice(row);
    QString clientName;
    {
      std::unique_ptr<TClient> client = TClient::Load(database, invoice->ClientID());
      clientName = client->FullName();
    }
    const QStringList common{clientName, QString::number(invoice->InvoiceNumber()),
                             DateToText(invoice->CreateDate()), invoice->StatusText(),
                             invoice->ReferenceNumber()};
    switch (layout) {
      case ielGroupedByVat:
        for (const TInvoiceItem& item : WithOverdueFeeLine(invoice->Items(), invoice->OverdueFees())) {
          const double gross = static_cast<double>(item.Count) * item.Price;
          addRow(common + QStringList{item.Description, VatText(item.VAT)} +
                 AmountColumns(gross, item.VAT));
        }
        break;
      case ielItems:
        for (const TExportVisit& visit : InvoiceVisits(database, *invoice)) {
          addRow(common +
                 QStringList{DateTimeToText(visit.date), visit.description, VatText(visit.vat)} +
                 AmountColumns(visit.payment, visit.vat));
        }
        break;
      case ielSummary: {
        // Sums in ten-thousandths of a cent, rounded after every addition.
        qint64 withoutVat = 0, vatAmount = 0, withVat = 0;
        for (const TExportVisit& visit : InvoiceVisits(database, *invoice)) {
          const double divisor = visit.vat / 10000.0 + 1.0;
          const double net = visit.payment / divisor;
          withoutVat = static_cast<qint64>(std::nearbyint(static_cast<double>(withoutVat) + net * 10000.0));
          vatAmount = static_cast<qint64>(
              std::nearbyint(static_cast<double>(vatAmount) + (visit.payment - net) * 10000.0));
          withVat += static_cast<qint64>(visit.payment) * 10000;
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
    text += CsvRow(titles) + QLatin1Char('\n');
  }
  for (int row = 0; row < clients.Count(); ++row) {
    if (progress) {
      progress(row);
    }
    std::unique_ptr<TClient> client = TClient::Load(database, clients.ID(row));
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
  for (const char32_t c : text.toUcs4()) {
    bytes.append(ToWindows1252(c));
  }
  return bytes;
}

void WriteExportFile(const QString& path, const QByteArray& bytes) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
    throw EKuvoError(path + QStringLiteral(": ") + file.errorString());
  }
}
