// Invoicing on a large practice (100,000 clients, 1,000,000 visits, 200,000
// invoices): the invoice search by name and by status, "Tee lasku" for a
// guardian with dependents, the twelve months of a monthly report, and the
// backup archive against "zip -6" on the same files, measured side by side,
// and a camt.054 of 10,000 credit entries loaded, matched and previewed,
// then marked paid in one transaction.
//
//   build/bin/invoicing_bench [--benchmark_filter=...]
//
// The first run adds the invoices to a copy of the records benchmarks'
// database in their cache folder (see InvoiceBenchData.h); later runs
// reuse it. The searches and the monthly figures run on that file; invoice
// creation and the backup on a scratch copy.

#include "bench/invoicing/InvoiceBenchData.h"

#include "foundation/Clock.h"
#include "invoicing/Invoice.h"
#include "invoicing/InvoiceCreation.h"
#include "invoicing/Invoices.h"
#include "invoicing/PaymentImport.h"
#include "invoicing/ReferenceNumber.h"
#include "printouts/MonthlyReport.h"
#include "storage/Backup.h"
#include "storage/DatabaseStartup.h"
#include "storage/KuvoDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace {

TKuvoDatabase* g_database = nullptr;
QString g_path;

TKuvoDatabase& Db() {
  return *g_database;
}

// Opens a file through the start-up sequence, as the program does (the
// vacuum is not what is measured).
std::unique_ptr<TKuvoDatabase> OpenAsProgram(const QString& path) {
  {
    TKuvoDatabase status(path);
    status.Exec(QStringLiteral("delete from Status where Name='last vacuum'"));
    status.Exec(QStringLiteral("insert into Status ('Name', 'Value') values ('last vacuum', '") +
                DateToDb(KuvoClock::Today()) + QStringLiteral("')"));
  }
  TOpenAtStartResult start = OpenAtStart(path);
  if (!start.canContinue) {
    std::fprintf(stderr, "Cannot open %s: %s\n", qPrintable(path), qPrintable(start.message));
    std::exit(1);
  }
  return std::move(start.database);
}

void Search(benchmark::State& state, const std::function<void(TInvoices&)>& terms,
            TInvoiceSortType sort = istCreateDate, bool ascending = false) {
  TInvoices invoices(Db());
  invoices.Clear();
  terms(invoices);
  int rows = 0;
  for (auto _ : state) {
    invoices.Search(sort, ascending);
    rows = invoices.Count();
    benchmark::DoNotOptimize(rows);
  }
  state.counters["rows"] = rows;
}

// The invoice search page with a typical name ("Korhonen M"), status "Kaikki".
void SearchNameTypical(benchmark::State& state) {
  Search(state, [](TInvoices& i) { i.SetName(QStringLiteral("Korhonen M")); });
}

// A broad prefix, "vir", status "Kaikki".
void SearchNameBroad(benchmark::State& state) {
  Search(state, [](TInvoices& i) { i.SetName(QStringLiteral("vir")); });
}

// A name with the default status "Avoimet".
void SearchNameOpen(benchmark::State& state) {
  Search(state, [](TInvoices& i) {
    i.SetName(QStringLiteral("virtanen"));
    i.SetStatus(issOpen);
  });
}

void SearchStatus(benchmark::State& state) {
  const auto status = static_cast<TInvoiceSearchStatus>(state.range(0));
  Search(state, [status](TInvoices& i) { i.SetStatus(status); });
  state.SetLabel(InvoiceSearchStatusText(status).toStdString());
}

// The payment import's look-up: one reference among all invoices.
void SearchReference(benchmark::State& state) {
  Search(
      state,
      [](TInvoices& i) {
        i.SetReferenceNumber(QStringLiteral("10123456"));
        i.SetStatus(issOpen);
      },
      istNone);
}

// "Tee lasku" for a guardian whose dependents have uninvoiced visits: the
// invoice is created (due date and reference set) and, with argument 1,
// saved and released as the invoice page's periodic save and the next
// page change do (argument 0 stops where the page shows the new invoice).
// Between iterations the invoice is deleted (not timed), which makes its
// visits invoiceable again.
void CreateInvoiceForGuardian(benchmark::State& state) {
  const bool save = state.range(0) != 0;
  static std::unique_ptr<TKuvoDatabase> scratch;
  static QTemporaryDir folder;
  if (!scratch) {
    const QString copy = folder.path() + QStringLiteral("/kuvo.db");
    QFile::copy(g_path, copy);
    scratch = OpenAsProgram(copy);
  }
  TKuvoDatabase& db = *scratch;
  // Guardians whose dependents have visits: give one guardian and one
  // dependent a fresh uninvoiced visit each, as after a family's visit.
  QStringList guardians;
  db.QueryList(QStringLiteral("select GuardianID from Client where GuardianID is not null "
                              "group by GuardianID having count(*) >= 2 limit 20"),
               guardians);
  for (const QString& guardian : guardians) {
    db.Exec(QStringLiteral("insert into Visit (Deleted, Date, ClientID, Payment, Paid, PaymentVAT, "
                           "Description, Reason) values (0, '2026-06-29 10:00:00', ") +
            guardian + QStringLiteral(", 5500, 0, 0, 'Aikuinen, jatkokäynti', 'Selkäkipu')"));
    db.Exec(QStringLiteral("insert into Visit (Deleted, Date, ClientID, Payment, Paid, PaymentVAT, "
                           "Description, Reason) select 0, '2026-06-29 11:00:00', ID, 4000, 0, 0, "
                           "'Lapsi, jatkokäynti', 'Kontrolli' from Client where GuardianID = ") +
            guardian + QStringLiteral(" limit 1"));
  }
  size_t next = 0;
  qint64 visits = 0;
  for (auto _ : state) {
    std::unique_ptr<TInvoice> invoice = CreateInvoiceForClient(
        db, guardians.at(static_cast<qsizetype>(next++ % guardians.size())).toInt());
    if (!invoice) {
      state.SkipWithError("no visits to invoice");
      break;
    }
    if (save) {
      invoice->Save();
      invoice->Release();
    }
    visits += invoice->VisitCount();
    state.PauseTiming();
    invoice->Delete();
    invoice.reset();
    state.ResumeTiming();
  }
  state.counters["visits"] =
      benchmark::Counter(static_cast<double>(visits), benchmark::Counter::kAvgIterations);
}

// The monthly report of a year: twelve months of sixteen figures, each read
// through an index (target: median under 1 s).
void MonthlyReportYear(benchmark::State& state) {
  TMonthlyReport report(Db());
  qint64 paid = 0;
  for (auto _ : state) {
    paid = 0;
    for (int month = 1; month <= 12; ++month) {
      report.ComputeMonth(static_cast<int>(state.range(0)), month);
      paid += report.Figures().PaidAmount;
    }
  }
  state.counters["paid"] = static_cast<double>(paid);
}

// The backup of the generated database and "zip -6" of the same two files,
// one after the other; the counters give both throughputs (MB/s of input)
// and their ratio.
void BackupAgainstZip(benchmark::State& state) {
  QTemporaryDir folder;
  const QString database = folder.path() + QStringLiteral("/kuvo.db");
  const QString settings = folder.path() + QStringLiteral("/settings.xml");
  QFile::copy(g_path, database);
  {
    QFile file(settings);
    file.open(QIODevice::WriteOnly);
    file.write(
        "<?xml version=\"1.0\"?>\n<configuration><Database>kuvo.db</Database></configuration>\n");
  }
  const double megabytes =
      static_cast<double>(QFileInfo(database).size() + QFileInfo(settings).size()) / 1e6;
  double ours = 0, zip = 0;
  for (auto _ : state) {
    QFile::remove(folder.path() + QStringLiteral("/zip.zip"));
    QElapsedTimer timer;
    timer.start();
    QProcess process;
    process.start(QStringLiteral("zip"),
                  {QStringLiteral("-6"), QStringLiteral("-q"),
                   folder.path() + QStringLiteral("/zip.zip"), database, settings});
    process.waitForFinished(-1);
    zip = static_cast<double>(timer.nsecsElapsed()) / 1e9;

    TKuvoDatabase db(database);
    timer.restart();
    CreateBackupArchive(db, settings, folder.path() + QStringLiteral("/kopio.zip"));
    ours = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    state.SetIterationTime(ours);
  }
  state.counters["input_MB"] = megabytes;
  state.counters["kuvo_MBps"] = megabytes / ours;
  state.counters["zip6_MBps"] = megabytes / zip;
  state.counters["ratio"] = zip / ours;
  state.counters["kuvo_zip_MB"] =
      static_cast<double>(QFileInfo(folder.path() + QStringLiteral("/kopio.zip")).size()) / 1e6;
  state.counters["zip6_zip_MB"] =
      static_cast<double>(QFileInfo(folder.path() + QStringLiteral("/zip.zip")).size()) / 1e6;
}

// The scratch practice of the payment benchmarks: 10,000 of the paid
// invoices set back to sent with their visits unpaid, and a camt.054 that
// pays each of them exactly.
struct TPaymentScratch {
  QTemporaryDir folder;
  std::unique_ptr<TKuvoDatabase> database;
  QByteArray camt;
};

constexpr int kPayments = 10000;

TPaymentScratch& PaymentScratch() {
  static TPaymentScratch* scratch = nullptr;
  if (scratch) {
    return *scratch;
  }
  scratch = new TPaymentScratch;
  const QString copy = scratch->folder.path() + QStringLiteral("/kuvo.db");
  QFile::copy(g_path, copy);
  scratch->database = OpenAsProgram(copy);
  TKuvoDatabase& db = *scratch->database;
  db.Exec(QStringLiteral("create temporary table Reopened as select ID from Invoice where "
                         "Status = 5 and Deleted = 0 order by ID desc limit ") +
          QString::number(kPayments));
  db.Exec(
      QStringLiteral("update Visit set Paid = 0, PaidDate = '1899-12-30 00:00:00' where ID in "
                     "(select VisitID from InvoiceItem where InvoiceID in (select ID from "
                     "Reopened))"));
  db.Exec(
      QStringLiteral("update Invoice set Status = 1, PaidDate = '1899-12-30 00:00:00' where "
                     "ID in (select ID from Reopened)"));
  QString xml = QStringLiteral(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Document "
      "xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.054.001.02\"><BkToCstmrDbtCdtNtfctn><Ntfctn>");
  bool row = db.Query(QStringLiteral(
      "select Invoice.ReferenceNumber, cast(Invoice.OverdueFees as integer) + (select "
      "sum(Visit.Payment - Visit.Paid) from InvoiceItem join Visit on Visit.ID = "
      "InvoiceItem.VisitID where InvoiceItem.InvoiceID = Invoice.ID) from Invoice where ID in "
      "(select ID from Reopened)"));
  for (; row; row = db.Next()) {
    const qint64 cents = db.Fields(1).AsInt64();
    QString reference = db.Fields(0).AsString();
    reference.remove(QLatin1Char(' '));
    xml += QStringLiteral(
               "<Ntry><Amt Ccy=\"EUR\">%1.%2</Amt><CdtDbtInd>CRDT</CdtDbtInd><BookgDt><Dt>"
               "2026-06-30</Dt></BookgDt><ValDt><Dt>2026-06-30</Dt></ValDt><NtryDtls><TxDtls>"
               "<RmtInf><Strd><CdtrRefInf><Ref>%3</Ref></CdtrRefInf></Strd></RmtInf></TxDtls>"
               "</NtryDtls></Ntry>")
               .arg(cents / 100)
               .arg(cents % 100, 2, 10, QLatin1Char('0'))
               .arg(reference);
  }
  xml += QStringLiteral("</Ntfctn></BkToCstmrDbtCdtNtfctn></Document>\n");
  scratch->camt = xml.toUtf8();
  return *scratch;
}

// "Lataa tiedosto..." with a camt.054 of 10,000 credit entries: read,
// matched against the open invoices and previewed row by row.
void PaymentFilePreview(benchmark::State& state) {
  TPaymentScratch& scratch = PaymentScratch();
  int marking = 0;
  for (auto _ : state) {
    TPaymentImport import;
    import.LoadBytes(scratch.camt, TBankFileFormat());
    marking = import.Preview(*scratch.database);
  }
  state.counters["rows_to_mark"] = marking;
}

// "Merkitse maksetuiksi" on the 10,000 previewed rows, all in one
// transaction; the undo between iterations is not measured.
void PaymentFileMark(benchmark::State& state) {
  TPaymentScratch& scratch = PaymentScratch();
  int marked = 0;
  for (auto _ : state) {
    state.PauseTiming();
    TPaymentImport import;
    import.LoadBytes(scratch.camt, TBankFileFormat());
    state.ResumeTiming();
    marked = import.MarkPaid(*scratch.database);
    state.PauseTiming();
    import.UndoLastMarking(*scratch.database);
    state.ResumeTiming();
  }
  state.counters["marked"] = marked;
}

constexpr int kRepetitions = 7;

}  // namespace

BENCHMARK(SearchNameTypical)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(kRepetitions)
    ->DisplayAggregatesOnly();
BENCHMARK(SearchNameBroad)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(kRepetitions)
    ->DisplayAggregatesOnly();
BENCHMARK(SearchNameOpen)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(kRepetitions)
    ->DisplayAggregatesOnly();
BENCHMARK(SearchStatus)
    ->DenseRange(issOpen, issPaid)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(kRepetitions)
    ->DisplayAggregatesOnly();
BENCHMARK(SearchReference)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(kRepetitions)
    ->DisplayAggregatesOnly();
BENCHMARK(CreateInvoiceForGuardian)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->Repetitions(kRepetitions)
    ->DisplayAggregatesOnly();
BENCHMARK(MonthlyReportYear)
    ->Arg(2025)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(kRepetitions)
    ->DisplayAggregatesOnly();
BENCHMARK(PaymentFilePreview)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(3)
    ->DisplayAggregatesOnly();
BENCHMARK(PaymentFileMark)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->DisplayAggregatesOnly();
BENCHMARK(BackupAgainstZip)->Unit(benchmark::kSecond)->Iterations(1)->UseManualTime();

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QLocale::setDefault(QLocale(QLocale::Finnish, QLocale::Finland));
  // The generated visits end on 30 June 2026: the clock stands just after.
  KuvoClock::SetFixed(TDateTime::FromDateTime(2026, 7, 1, 9, 0, 0));
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 1;
  }
  g_path = InvoiceBenchDatabase();
  g_database = OpenAsProgram(g_path).release();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
