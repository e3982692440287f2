// Printouts on a large practice (100,000 clients, 1,000,000 visits,
// 200,000 invoices): an invoice to PDF as the e-mail flow makes it, the
// invoice-list printout of 1,000 invoices, and the client extract of a
// client with fifty visits with body-chart drawings, all through the
// program's printouts and the built-in templates.
//
//   build/bin/printouts_bench [--benchmark_filter=...]
//   build/bin/printouts_bench --practice   # prints the practice's file and record IDs
//
// The first run makes the practice (see PrintoutsBenchData.h) in the
// records benchmarks' cache folder; later runs reuse it.

#include "bench/printouts/PrintoutsBenchData.h"

#include "foundation/Clock.h"
#include "foundation/UserInteraction.h"
#include "invoicing/Invoices.h"
#include "printouts/Printouts.h"
#include "session/Session.h"
#include "storage/DatabaseStartup.h"
#include "storage/KuvoDatabase.h"

#include <QGuiApplication>
#include <QLocale>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

TPrintoutsPractice g_practice;
TKuvoDatabase* g_database = nullptr;
QTemporaryDir* g_output = nullptr;

TKuvoDatabase& Db() {
  return *g_database;
}

void Open() {
  g_practice = PrintoutsBenchPractice();
  {
    TKuvoDatabase status(g_practice.path);
    status.Exec(QStringLiteral("delete from Status where Name='last vacuum'"));
    status.Exec(QStringLiteral("insert into Status ('Name', 'Value') values ('last vacuum', '") +
                DateToDb(KuvoClock::Today()) + QStringLiteral("')"));
  }
  TOpenAtStartResult start = OpenAtStart(g_practice.path);
  if (!start.canContinue) {
    std::fprintf(stderr, "Cannot open %s: %s\n", qPrintable(g_practice.path),
                 qPrintable(start.message));
    std::exit(1);
  }
  g_database = start.database.release();
  g_output = new QTemporaryDir();
}

QString OutputFile(const char* name) {
  return g_output->filePath(QLatin1String(name));
}

// The invoice list page cut to its first rows.
class TFirstInvoices final : public TPrintPages {
public:
  TFirstInvoices(TSession& pages, int rows) : m_pages(pages), m_rows(rows) {}

  TClient* ShownClient() override { return m_pages.ShownClient(); }
  int VisitRowCount() const override { return m_pages.VisitRowCount(); }
  int VisitRowID(int row) const override { return m_pages.VisitRowID(row); }
  int ClientRowCount() const override { return m_pages.ClientRowCount(); }
  int ClientRowID(int row) const override { return m_pages.ClientRowID(row); }
  TClientSearchTerms ClientSearchTerms() const override { return m_pages.ClientSearchTerms(); }
  void ShowClient(int id) override { m_pages.ShowClient(id); }
  TInvoice* ShownInvoice() override { return m_pages.ShownInvoice(); }
  int InvoiceRowCount() const override { return std::min(m_rows, m_pages.InvoiceRowCount()); }
  int InvoiceRowID(int row) const override { return m_pages.InvoiceRowID(row); }
  const TInvoices& InvoiceSearch() const override { return m_pages.InvoiceSearch(); }
  void ShowInvoice(int id) override { m_pages.ShowInvoice(id); }
  void SetInvoiceStatus(int invoiceId, int status, TDateTime paidDate) override {
    m_pages.SetInvoiceStatus(invoiceId, status, paidDate);
  }
  void ShowInvoice(std::unique_ptr<TInvoice> invoice) override {
    m_pages.ShowInvoice(std::move(invoice));
  }

private:
  TSession& m_pages;
  int m_rows;
};

// One invoice of the invoice page to PDF with the built-in invoice, as the
// e-mail flow writes it; a different invoice each time.
void InvoiceToPdf(benchmark::State& state) {
  TSession pages(Db());
  TPrintouts printouts(Db(), pages);
  TInvoices& search = pages.Invoices();
  search.Clear();
  search.SetName(QStringLiteral("Korhonen"));
  pages.SearchInvoices();
  const QString text = printouts.BuiltInText(brInvoice);
  const QString file = OutputFile("invoice.pdf");
  int row = 0;
  int pagesWritten = 0;
  for (auto _ : state) {
    state.PauseTiming();
    pages.ShowInvoice(pages.InvoiceRowID(row++ % pages.InvoiceRowCount()));
    state.ResumeTiming();
    if (!printouts.ExportInvoicePdf(text, file)) {
      state.SkipWithError("the invoice could not be prepared");
      break;
    }
    pagesWritten += printouts.frReportInvoice.Prepared().PageCount();
  }
  state.counters["invoices"] = pages.InvoiceRowCount();
  state.counters["pages"] = benchmark::Counter(pagesWritten, benchmark::Counter::kAvgIterations);
}

// The invoice-list printout of 1,000 invoices (all statuses, newest first)
// to PDF with the built-in invoice list.
void InvoiceListToPdf(benchmark::State& state) {
  TSession pages(Db());
  pages.Invoices().Clear();
  pages.Invoices().SetStatus(issAll);
  pages.SearchInvoices();
  TFirstInvoices first(pages, 1000);
  TPrintouts printouts(Db(), first);
  const QString text = printouts.BuiltInText(brInvoiceList);
  for (auto _ : state) {
    TReport& report =
        printouts.StartInvoiceListPrintout(text, InvoiceListSearchTerms(pages.Invoices()));
    if (!report.Export(QStringLiteral("PDF"), OutputFile("invoicelist.pdf"))) {
      state.SkipWithError("the invoice list could not be prepared");
      break;
    }
    state.counters["pages"] = report.Prepared().PageCount();
  }
  state.counters["invoices"] = first.InvoiceRowCount();
}

// The client extract of a client with fifty visits, each with one to three
// body-chart drawings, to PDF with the built-in client extract.
void ClientExtractToPdf(benchmark::State& state) {
  TSession pages(Db());
  TPrintouts printouts(Db(), pages);
  pages.ShowClient(g_practice.clientWithPictures);
  const QString text = printouts.BuiltInText(brClient);
  for (auto _ : state) {
    TReport& report = printouts.StartClientPrintout(text);
    if (!report.Export(QStringLiteral("PDF"), OutputFile("client.pdf"))) {
      state.SkipWithError("the client extract could not be prepared");
      break;
    }
    state.counters["pages"] = report.Prepared().PageCount();
  }
  state.counters["visits"] = pages.VisitRowCount();
}

}  // namespace

BENCHMARK(InvoiceToPdf)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(InvoiceListToPdf)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(ClientExtractToPdf)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  QGuiApplication app(argc, argv);
  QLocale::setDefault(QLocale(QLocale::Finnish, QLocale::Finland));
  if (argc > 1 && std::strcmp(argv[1], "--practice") == 0) {
    const TPrintoutsPractice practice = PrintoutsBenchPractice();
    std::printf(
        "database: %s\nclient with pictures: %d\ninvoice: %d\nguardian invoice: %d\n"
        "reminder: %d\npaid invoice: %d\nyear: %d\n",
        qPrintable(practice.path), practice.clientWithPictures, practice.invoice,
        practice.guardianInvoice, practice.reminder, practice.paidInvoice, practice.year);
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  Open();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  delete g_database;
  delete g_output;
  return 0;
}
