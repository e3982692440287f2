// The client and visit lists on a large practice (100,000 clients and
// 1,000,000 visits): the name, phone and visit-date searches of the client
// list and one client's visit list, each through the classes the pages use.
//
//   build/bin/records_bench [--benchmark_filter=...]
//
// The first run generates the database into the cache folder (see
// BenchData.h); later runs reuse it.

#include "bench/records/BenchData.h"

#include "foundation/Clock.h"
#include "foundation/UserInteraction.h"
#include "records/Clients.h"
#include "records/Visits.h"
#include "storage/DatabaseStartup.h"
#include "storage/KuvoDatabase.h"

#include <QCoreApplication>
#include <QLocale>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <vector>

namespace {

TKuvoDatabase* g_database = nullptr;
std::vector<int> g_visitingClients;  // clients with visits, in random order

TKuvoDatabase& Db() {
  return *g_database;
}

void Open() {
  const QString path = RecordsBenchDatabase();
  // The start-up sequence as the program runs it (engine settings, extra
  // indices); the vacuum is not what is measured here.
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
  g_database = start.database.release();

  QStringList ids;
  Db().QueryList(QStringLiteral("select distinct ClientID from Visit where Deleted = 0"), ids);
  for (const QString& id : ids) {
    g_visitingClients.push_back(id.toInt());
  }
  std::shuffle(g_visitingClients.begin(), g_visitingClients.end(), std::mt19937(7));
}

void Search(benchmark::State& state, const std::function<void(TClients&)>& terms,
            TClientSortType sort = cstName) {
  TClients clients(Db());
  terms(clients);
  int rows = 0;
  for (auto _ : state) {
    clients.Search(sort, true);
    rows = clients.Count();
    benchmark::DoNotOptimize(rows);
  }
  state.counters["rows"] = rows;
}

// "KORHONEN M": a last name and the first letter of the first names.
void NameTypicalPrefix(benchmark::State& state) {
  Search(state, [](TClients& c) { c.SetName(QStringLiteral("Korhonen M")); });
}

// "MA": last names and first names beginning with Ma, about one client in
// seven.
void NameBroadPrefix(benchmark::State& state) {
  Search(state, [](TClients& c) { c.SetName(QStringLiteral("ma")); });
}

// "VIR": the broad prefix of the first measurement with the shell.
void NameVirPrefix(benchmark::State& state) {
  Search(state, [](TClients& c) { c.SetName(QStringLiteral("vir")); });
}

void AllClientsByName(benchmark::State& state) {
  Search(state, [](TClients&) {});
}

void AllClientsByLastVisit(benchmark::State& state) {
  Search(
      state, [](TClients&) {}, cstLastVisit);
}

// A phone number's first digits typed with separators.
void PhonePrefix(benchmark::State& state) {
  Search(state, [](TClients& c) { c.SetPhone(QStringLiteral("040 12")); });
}

void VisitDateOneDay(benchmark::State& state) {
  Search(state, [](TClients& c) {
    c.SetVisitBegin(TDateTime::FromDate(2024, 5, 14));
    c.SetVisitEnd(TDateTime::FromDate(2024, 5, 14));
  });
}

void VisitDateOneMonth(benchmark::State& state) {
  Search(state, [](TClients& c) {
    c.SetVisitBegin(TDateTime::FromDate(2024, 5, 1));
    c.SetVisitEnd(TDateTime::FromDate(2024, 5, 31));
  });
}

// The client page's visit list (date, newest first), a different client
// each time.
void ClientVisitList(benchmark::State& state) {
  TVisits visits(Db());
  size_t next = 0;
  qint64 rows = 0;
  for (auto _ : state) {
    const int client = g_visitingClients[next++ % g_visitingClients.size()];
    visits.Query(vstDate, false, client, false, false, false);
    rows += visits.Count();
  }
  state.counters["rows"] =
      benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kAvgIterations);
}

// The visits a guardian is invoiced for: uninvoiced, with dependents.
void GuardianUninvoicedVisits(benchmark::State& state) {
  TVisits visits(Db());
  size_t next = 0;
  for (auto _ : state) {
    const int client = g_visitingClients[next++ % g_visitingClients.size()];
    visits.Query(vstDate, true, client, false, true, true);
    benchmark::DoNotOptimize(visits.Count());
  }
}

constexpr int kRepetitions = 7;

}  // namespace

BENCHMARK(NameTypicalPrefix)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(kRepetitions)
    ->DisplayAggregatesOnly();
BENCHMARK(NameBroadPrefix)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(kRepetitions)
    ->DisplayAggregatesOnly();
BENCHMARK(NameVirPrefix)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(kRepetitions)
    ->DisplayAggregatesOnly();
BENCHMARK(AllClientsByName)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(kRepetitions)
    ->DisplayAggregatesOnly();
BENCHMARK(AllClientsByLastVisit)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(kRepetitions)
    ->DisplayAggregatesOnly();
BENCHMARK(PhonePrefix)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(kRepetitions)
    ->DisplayAggregatesOnly();
BENCHMARK(VisitDateOneDay)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(kRepetitions)
    ->DisplayAggregatesOnly();
BENCHMARK(VisitDateOneMonth)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(kRepetitions)
    ->DisplayAggregatesOnly();
BENCHMARK(ClientVisitList)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(kRepetitions)
    ->DisplayAggregatesOnly();
BENCHMARK(GuardianUninvoicedVisits)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(kRepetitions)
    ->DisplayAggregatesOnly();

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QLocale::setDefault(QLocale(QLocale::Finnish, QLocale::Finland));
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 1;
  }
  Open();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
