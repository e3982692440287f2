// The main window's real widgets (offscreen) on the large generated
// practice: 100,000 clients, 1,000,000 visits, 200,000 invoices. Each step
// runs as the user's click runs it, up to the moment the result is painted:
//
//   start          TPractice opened and the window built up to its front
//                  page (the vacuum not due)                   <= 1 s
//   clients        "Hae" without terms: the first rows of the 99,010
//                  painted <= 300 ms, the whole list <= 1 s
//   invoices       "Hae" with "Kaikki"                         <= 1 s
//   client         a client with 500 visits opened from the list <= 100 ms
//   page switch    every page to every other page              <= 50 ms
//   memory         resident with both big lists shown          <= 400 MB
//
//   build/bin/ui_bench [rounds]   (default 5; medians are printed)
//
// The database comes from the invoicing benchmark's cache (made from the
// records benchmark's one); the first run generates it. The benchmark
// works on a copy in a temporary folder.

#include "bench/invoicing/InvoiceBenchData.h"
#include "bench/support/BenchPractice.h"

#include "foundation/UserInteraction.h"
#include "records/Client.h"
#include "session/Session.h"
#include "storage/KuvoDatabase.h"
#include "storage/Practice.h"
#include "ui/MainForm.h"
#include "ui/controls/KuvoControls.h"
#include "ui/lists/KuvoListView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Wall-clock time and the process's processor time since Start: on a
// machine shared with other work the wall time grows while the processor
// time stays what the step costs.
class TStopwatch {
public:
  void start() {
    m_wall.start();
    m_cpuStart = Cpu();
  }
  qint64 nsecsElapsed() const { return m_wall.nsecsElapsed(); }
  double CpuSeconds() const { return Cpu() - m_cpuStart; }

private:
  static double Cpu() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
  }
  QElapsedTimer m_wall;
  double m_cpuStart = 0;
};

// Notes when a list's rows are painted after the timer started.
class TPaintWatch final : public QObject {
public:
  TPaintWatch(TKuvoListView& list, const TStopwatch& timer) : m_list(list), m_timer(timer) {
    list.viewport()->installEventFilter(this);
  }
  void Reset() { m_firstPaint = -1; }
  double FirstPaint() const { return m_firstPaint; }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && m_firstPaint < 0 && m_list.RowCount() > 0) {
      m_firstPaint = static_cast<double>(m_timer.nsecsElapsed()) / 1e9;
    }
    return QObject::eventFilter(watched, event);
  }

private:
  TKuvoListView& m_list;
  const TStopwatch& m_timer;
  double m_firstPaint = -1;
};

// The widget of the window by its object name; missing ones end the run.
template <typename T>
T& Find(QWidget& parent, const char* name) {
  T* found = parent.findChild<T*>(QString::fromLatin1(name));
  if (!found) {
    std::fprintf(stderr, "no %s\n", name);
    std::exit(1);
  }
  return *found;
}

// Whatever the step left to paint, painted.
void Settle(QWidget& window) {
  QApplication::processEvents();
  window.repaint();
  QApplication::processEvents();
}

double ResidentMegabytes() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) {
    return 0;
  }
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith("VmRSS:")) {
      return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    }
  }
  return 0;
}

// Gives the client 500 visits (copies of the practice's first visits),
// the most any client has; returns its ID.
int ClientWithManyVisits(const QString& database) {
  TKuvoDatabase db(database);
  db.Query(QStringLiteral("select ID from Client where Deleted = 0 order by ID limit 1"));
  const int clientId = db.Fields(0).AsInteger();
  QStringList columns;
  db.Query(QStringLiteral("pragma table_info(Visit)"));
  do {
    const QString column = db.Fields(1).AsString();
    if (column != QLatin1String("ID") && column != QLatin1String("ClientID") &&
        column != QLatin1String("Deleted")) {
      columns << column;
    }
  } while (db.Next());
  const QString list = columns.join(QStringLiteral(", "));
  db.Exec(QStringLiteral("delete from Visit where ClientID = %1").arg(clientId));
  db.Exec(QStringLiteral("insert into Visit (ClientID, Deleted, %1) select %2, 0, %1 from Visit "
                         "where Deleted = 0 limit 500")
              .arg(list)
              .arg(clientId));
  return clientId;
}

}  // namespace

int main(int argc, char** argv) {
  PrepareWindowBench();
  QApplication app(argc, argv);
  TQuietInteraction quiet;
  SetUserInteraction(&quiet);
  const int rounds = BenchRounds(argc, argv, 5);

  QTemporaryDir folder;
  const QString data = CopyBenchPractice(InvoiceBenchDatabase(), folder.path());
  const QString database = data + QStringLiteral("/kuvo.db");
  const int manyVisitsClient = ClientWithManyVisits(database);
  std::printf("practice: %.0f MB, %d rounds\n",
              static_cast<double>(QFileInfo(database).size()) / 1e6, rounds);

  TStopwatch timer;
  auto seconds = [&timer] { return static_cast<double>(timer.nsecsElapsed()) / 1e9; };
  std::map<std::string, std::vector<double>> cpu;

  std::vector<double> starts;
  for (int round = 0; round < rounds; ++round) {
    timer.start();
    TPractice practice(BenchPracticeOptions(data));
    practice.Open();
    TFormMain form(practice);
    form.show();
    Settle(form);
    starts.push_back(seconds());
    cpu["start"].push_back(timer.CpuSeconds());
  }

  TPractice practice(BenchPracticeOptions(data));
  practice.Open();
  TFormMain form(practice);
  form.resize(1280, 800);
  form.show();
  Settle(form);

  auto& clientList = Find<TKuvoListView>(form, "ListViewClients");
  auto& invoiceList = Find<TKuvoListView>(form, "ListViewInvoices");
  TPaintWatch clientPaint(clientList, timer);
  TPaintWatch invoicePaint(invoiceList, timer);

  // "Hae" without terms.
  std::vector<double> clientFirst, clientWhole;
  int clientRows = 0;
  for (int round = 0; round < rounds; ++round) {
    form.ShowPage(pnClientSearch);
    Settle(form);
    clientPaint.Reset();
    timer.start();
    Find<QAbstractButton>(form, "ButtonSearchClient").click();
    Settle(form);
    clientWhole.push_back(seconds());
    cpu["clients"].push_back(timer.CpuSeconds());
    clientFirst.push_back(clientPaint.FirstPaint());
    clientRows = clientList.RowCount();
  }

  // "Kaikki" invoices.
  std::vector<double> invoiceWhole;
  int invoiceRows = 0;
  for (int round = 0; round < rounds; ++round) {
    form.ShowPage(pnInvoiceSearch);
    Find<QAbstractButton>(form, "ButtonClearInvoiceSearchTerms").click();
    Find<TKuvoComboBox>(form, "ComboBoxInvoiceSearchStatus").setCurrentIndex(1);
    Settle(form);
    invoicePaint.Reset();
    timer.start();
    Find<QAbstractButton>(form, "ButtonInvoiceSearch").click();
    Settle(form);
    invoiceWhole.push_back(seconds());
    cpu["invoices"].push_back(timer.CpuSeconds());
    invoiceRows = invoiceList.RowCount();
  }
  const double memory = ResidentMegabytes();
  // The engine's part: the session's searches alone.
  std::vector<double> clientSearch, invoiceSearch;
  for (int round = 0; round < rounds; ++round) {
    timer.start();
    form.Session()->SearchClientsAgain();
    clientSearch.push_back(seconds());
    cpu["clientsearch"].push_back(timer.CpuSeconds());
    timer.start();
    form.Session()->SearchInvoices();
    invoiceSearch.push_back(seconds());
    cpu["invoicesearch"].push_back(timer.CpuSeconds());
  }

  // The client with 500 visits, opened from the list.
  std::vector<double> clientOpens;
  int visitRows = 0;
  auto& visitList = Find<TKuvoListView>(form, "ListViewVisits");
  for (int round = 0; round < rounds; ++round) {
    form.ShowPage(pnClientList);
    clientList.SelectID(manyVisitsClient);
    Settle(form);
    timer.start();
    emit clientList.RowActivated();
    Settle(form);
    clientOpens.push_back(seconds());
    cpu["client"].push_back(timer.CpuSeconds());
    visitRows = visitList.RowCount();
  }

  // Every page to every other one, with a client, a visit and an invoice
  // shown (the client page's visit list has 500 rows).
  form.Requests().openVisit(visitList.Model().ID(0));
  Settle(form);
  form.ShowPage(pnInvoiceList);
  invoiceList.SelectRow(0);
  emit invoiceList.RowActivated();
  Settle(form);
  std::map<std::pair<int, int>, std::vector<double>> switches, cpuSwitches;
  for (int round = 0; round < rounds; ++round) {
    for (int from = kFirstPage; from <= kLastPage; ++from) {
      for (int to = kFirstPage; to <= kLastPage; ++to) {
        if (from == to || from == pnClientInvoice || to == pnClientInvoice) {
          continue;  // page 5 is page 10 reached from the client
        }
        form.ShowPage(static_cast<TPageNumber>(from));
        Settle(form);
        timer.start();
        form.ShowPage(static_cast<TPageNumber>(to));
        Settle(form);
        switches[{from, to}].push_back(seconds());
        cpuSwitches[{from, to}].push_back(timer.CpuSeconds());
      }
    }
  }
  double slowestSwitch = 0;
  std::pair<int, int> slowestPair;
  std::vector<double> switchMedians;
  for (const auto& [pair, times] : switches) {
    const double median = Median(times);
    switchMedians.push_back(median);
    if (median > 0.05) {
      std::printf("  slow switch: page %d to %d %.1f ms\n", pair.first, pair.second, median * 1e3);
    }
    if (median > slowestSwitch) {
      slowestSwitch = median;
      slowestPair = pair;
    }
  }

  const auto ms = [](const std::vector<double>& values) { return Median(values) * 1e3; };
  std::printf("%-34s %8s %8s %10s\n", "", "wall ms", "cpu ms", "target ms");
  const auto line = [](const char* what, double wall, double cpuTime, const char* target) {
    std::printf("%-34s %8.0f %8.0f %10s\n", what, wall, cpuTime, target);
  };
  line("start to front page", ms(starts), ms(cpu["start"]), "<= 1000");
  std::printf("%-34s %8.0f %8s %10s\n", "clients: first rows painted", ms(clientFirst), "",
              "<= 300");
  line(qPrintable(QStringLiteral("clients: all %1 listed").arg(clientRows)), ms(clientWhole),
       ms(cpu["clients"]), "<= 1000");
  line("  of which the search", ms(clientSearch), ms(cpu["clientsearch"]), "");
  line(qPrintable(QStringLiteral("invoices: all %1 listed").arg(invoiceRows)), ms(invoiceWhole),
       ms(cpu["invoices"]), "<= 1000");
  line("  of which the search", ms(invoiceSearch), ms(cpu["invoicesearch"]), "");
  line(qPrintable(QStringLiteral("client with %1 visits opened").arg(visitRows)), ms(clientOpens),
       ms(cpu["client"]), "<= 100");
  line("page switch, median of pairs", Median(switchMedians) * 1e3, 0, "");
  line(qPrintable(QStringLiteral("page switch, slowest (%1 to %2)")
                      .arg(slowestPair.first)
                      .arg(slowestPair.second)),
       slowestSwitch * 1e3, ms(cpuSwitches[slowestPair]), "<= 50");
  std::printf("%-34s %8.0f MB %17s\n", "memory, both lists shown", memory, "<= 400 MB");
  SetUserInteraction(nullptr);
  return 0;
}
