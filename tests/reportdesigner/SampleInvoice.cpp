/*
 * Builds the sample invoice used by the designer's tests: SampleInvoicePath finds its definition
 * file, and AttachSampleInvoice registers one invoice record and a chosen number of item rows on a
 * report. Both datasets move cursors in one shared state object, and the value handler reads the
 * item cursor at each call, so item fields follow the row being printed. Invoice-level texts,
 * totals included, are computed once before printing from the same repeating item table the rows
 * walk, so they agree with the printed rows. The lambdas and the returned pointer share ownership
 * of the state.
 */
#include "tests/reportdesigner/SampleInvoice.h"

#include <QHash>
#include <QLocale>

namespace {

// Cursor state shared by the datasets and the value handler: invoice counts steps through the
// single invoice record, item is the current row index, items is how many rows the row dataset
// yields.
struct TSampleState {
  int invoice = 0;
  int item = 0;
  int items = 3;
};

struct TItem {
  const char* description;
  int count;
  int cents;
  int vat;  // hundredths of a percent
};

// Rows reuse these four entries by index modulo 4, so row 5 prints the same item as row 1 and any
// row count stays in range.
constexpr TItem kItems[] = {
    {"Hieronta 60 min, 3.12.2026", 1, 6500, 2550},
    {"Fysioterapia 45 min, 8.12.2026", 2, 5800, 2550},
    {"Kinesioteippaus", 1, 1500, 2550},
    {"Hieronta 30 min, 10.12.2026", 1, 3900, 2550},
};

// Converts whole cents to the default locale's two-decimal text, e.g. 6500 gives 65,00 under a
// Finnish locale.
QString Money(qint64 cents) { return QLocale().toString(cents / 100.0, 'f', 2); }

}  // namespace

// A set but empty environment variable counts as unset, so the compile-time fallback is used.
QString SampleInvoicePath() {
  QString source = qEnvironmentVariable("KUVO_SOURCE_DIR");
  if (source.isEmpty()) {
    source = QStringLiteral(KUVO_SOURCE_DIR_FALLBACK);
  }
  return source + QStringLiteral("/tests/reportdesigner/data/invoice.xml");
}

std::shared_ptr<void> AttachSampleInvoice(TReport& report, int items) {
  auto state = std::make_shared<TSampleState>();
  state->items = items;
  TReportDataset invoice;
  invoice.first = [state] { state->invoice = 0; };
  invoice.next = [state] { ++state->invoice; };
  // The invoice dataset ends after one next call, so it always yields exactly one record.
  invoice.eof = [state] { return state->invoice > 0; };
  report.SetDataset(QStringLiteral("frUserDatasetInvoice"), invoice);
  TReportDataset rows;
  rows.first = [state] { state->item = 0; };
  rows.next = [state] { ++state->item; };
  // With items at 0 the first row is already at the end and no item rows print.
  rows.eof = [state] { return state->item >= state->items; };
  report.SetDataset(QStringLiteral("frUserDatasetInvoiceItems"), rows);

  qint64 total = 0;
  qint64 vatless = 0;
  // Each line's net amount is rounded to whole cents before summing. For 3 items: gross 6500 +
  // 11600 + 1500 = 19600, net 5179 + 9243 + 1195 = 15617, so the VAT is 3983.
  for (int i = 0; i < items; ++i) {
    const TItem& item = kItems[i % 4];
    const qint64 line = static_cast<qint64>(item.count) * item.cents;
    total += line;
    vatless += qRound64(line / (1.0 + item.vat / 10000.0));
  }
  // Captured by value into the handler, so later changes to this local cannot reach it.
  QHash<QString, QString> texts{
      {QStringLiteral("CompanyName"), QStringLiteral("Hyvä Olo Hieronta")},
      {QStringLiteral("CompanyAddress"), QStringLiteral("Kauppakatu 12\r\n40100 Jyväskylä")},
      {QStringLiteral("CompanyIdPrefix"), QStringLiteral("Y-tunnus: ")},
      {QStringLiteral("CompanyId"), QStringLiteral("1234567-8")},
      {QStringLiteral("BankNames"), QStringLiteral("Osuuspankki")},
      {QStringLiteral("IBANs"), QStringLiteral("FI79 4405 2020 0360 82")},
      {QStringLiteral("BICs"), QStringLiteral("OKOYFIHH")},
      {QStringLiteral("TermsOfPayment"), QStringLiteral("14 päivää netto")},
      {QStringLiteral("PeriodForComplaints"), QStringLiteral("7 päivää")},
      {QStringLiteral("InterestOnArrears"), QStringLiteral("8")},
      {QStringLiteral("InvoiceName"), QStringLiteral("Anna Virtanen")},
      {QStringLiteral("InvoiceAddress"), QStringLiteral("Rantatie 5 A 3\r\n40520 Jyväskylä")},
      {QStringLiteral("InvoiceDate"), QStringLiteral("14.12.2026")},
      {QStringLiteral("InvoiceNumber"), QStringLiteral("1042")},
      {QStringLiteral("ID"), QStringLiteral("317")},
      {QStringLiteral("InvoiceDueDate"), QStringLiteral("28.12.2026")},
      {QStringLiteral("InvoiceReferenceNumber"), QStringLiteral("10421")},
      {QStringLiteral("InvoiceTotalPayment"), Money(total)},
      {QStringLiteral("InvoiceVATlessTotalPayment"), Money(vatless)},
      {QStringLiteral("InvoiceTotalVAT"), Money(total - vatless)},
      {QStringLiteral("InvoiceBarcode"),
       QStringLiteral("479440520200360820") + QStringLiteral("%1").arg(total, 8, 10, QLatin1Char('0')) +
           QStringLiteral("000") + QStringLiteral("00000000000000010421") +
           QStringLiteral("261228")},
  };
  // Names the handler does not know leave the value as the report passed it.
  report.SetValueHandler([state, texts](const QString& name, TReportValue& value) {
    const TItem& item = kItems[state->item % 4];
    if (name == QLatin1String("ItemDescription")) {
      value.SetText(QString::fromUtf8(item.description));
    } else if (name == QLatin1String("ItemCount")) {
      value.SetText(QString::number(item.count));
    } else if (name == QLatin1String("ItemPaymentPerItem")) {
      value.SetText(Money(item.cents));
    } else if (name == QLatin1String("ItemVATPercent")) {
      // Up to four significant digits with no padding, so 2550 prints as 25,5 under a Finnish
      // locale.
      value.SetText(QLocale().toString(item.vat / 100.0, 'g', 4));
    } else if (name == QLatin1String("ItemTotalPayment")) {
      value.SetText(Money(static_cast<qint64>(item.count) * item.cents));
    } else if (texts.contains(name)) {
      value.SetText(texts.value(name));
    }
  });
  // The shared_ptr<void> hides the state type; callers only hold it to keep the cursors alive.
  return state;
}
