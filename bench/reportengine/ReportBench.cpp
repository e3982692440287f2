// Report engine figures on generated data, printed as a table:
//   build/bin/reportengine_bench [repeats [folder to keep the PDF files in]]
// Nested: 1,000 masters x 3 details x 5 sub-details of text; list: 10,000
// rows. For each, the layout time (TReport::Prepare), the PDF time (the
// PDF filter writing the prepared pages), the pages held in memory and the
// process's peak resident memory.

#include "reportengine/Report.h"
#include "reportengine/ReportExport.h"
#include "reportengine/ReportFonts.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QLocale>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>
#include <memory>

namespace {

// On Linux ru_maxrss is in kilobytes and is the peak over the whole process, so it never falls
// between repeats.
long PeakRssKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// The second field of statm is the resident page count, counted here as 4 KB pages. An unreadable
// file or a short line gives 0.
long CurrentRssKb() {
  QFile file(QStringLiteral("/proc/self/statm"));
  if (!file.open(QIODevice::ReadOnly)) {
    return 0;
  }
  const QList<QByteArray> fields = file.readAll().split(' ');
  return fields.size() > 1 ? fields[1].toLong() * 4 : 0;
}

// Shared between a dataset's callbacks and the value handler: row is the current record and count
// the total that first read.
struct TCursor {
  int count = 0;
  int row = 0;
};

// first asks count again each time, so a dataset that is started again gets its total afresh. With
// a count of 3, rows 0, 1 and 2 are read and then eof holds.
TReportDataset Dataset(const std::shared_ptr<TCursor>& cursor, std::function<int()> count) {
  TReportDataset dataset;
  dataset.first = [cursor, count] {
    cursor->row = 0;
    cursor->count = count();
  };
  dataset.next = [cursor] { ++cursor->row; };
  dataset.eof = [cursor] { return cursor->row >= cursor->count; };
  return dataset;
}

// Every text object uses a 9-point font, bold only when asked.
TReportObject Text(int x, int width, int height, const QString& text, bool bold = false) {
  TReportObject object;
  object.kind = okText;
  object.x = x;
  object.width = width;
  object.height = height;
  object.text = text;
  object.font.bold = bold;
  object.font.size = 9;
  return object;
}

// keepWithNext comes from the engine's default for the band type rather than being set per band.
TReportBand Band(TReportBandType type, int height, const QString& dataset = QString()) {
  TReportBand band;
  band.type = type;
  band.height = height;
  band.dataset = dataset;
  band.keepWithNext = DefaultKeepWithNext(type);
  return band;
}

// The header holds the title on the left, [DATE] on the right and a line at y 100 across the full
// 1800 width. The footer shows the page number and the page total, centred.
void AddPageBands(TReportDefinition& definition, const QString& title) {
  TReportBand header = Band(btPageHeader, 120);
  header.objects.push_back(Text(0, 1200, 80, title, true));
  header.objects.push_back(Text(1200, 600, 80, QStringLiteral("[DATE]")));
  header.objects.back().align = haRight;
  TReportObject rule;
  rule.kind = okLine;
  rule.y = 100;
  rule.width = 1800;
  header.objects.push_back(rule);
  definition.bands.push_back(header);
  TReportBand footer = Band(btPageFooter, 80);
  footer.objects.push_back(Text(0, 1800, 60, QStringLiteral("Sivu [PAGE#] / [TOTALPAGES]")));
  footer.objects.back().align = haCenter;
  definition.bands.push_back(footer);
}

// pageKb is the prepared pages' average size in KB. rssGrowthKb is the resident growth during
// Prepare alone, not during the PDF export.
struct TResult {
  int pages = 0;
  double layoutMs = 0;
  double pdfMs = 0;
  double pageKb = 0;
  long rssGrowthKb = 0;
  long pdfBytes = 0;
};

// Memory is read only around Prepare, and the timer is restarted before Export so the two times do
// not overlap. A failed Prepare ends the process with code 1.
TResult Measure(TReport& report, const QString& pdfPath) {
  TResult result;
  const long before = CurrentRssKb();
  QElapsedTimer timer;
  timer.start();
  if (!report.Prepare()) {
    std::fprintf(stderr, "prepare failed: %s\n", qPrintable(report.PrepareError()));
    std::exit(1);
  }
  result.layoutMs = timer.nsecsElapsed() / 1e6;
  result.rssGrowthKb = CurrentRssKb() - before;
  result.pages = report.Prepared().PageCount();
  result.pageKb = report.Prepared().PageBytes() / 1024.0 / result.pages;
  timer.restart();
  report.Export(QStringLiteral("PDF"), pdfPath);
  result.pdfMs = timer.nsecsElapsed() / 1e6;
  result.pdfBytes = static_cast<long>(QFile(pdfPath).size());
  return result;
}

// Rates are pages divided by milliseconds, times 1000: 400 pages in 200 ms gives 2000 pages/s. End
// to end uses the sum of layout and PDF times, and the PDF size is whole KB by integer division.
void Print(const char* name, const TResult& r) {
  const double total = r.layoutMs + r.pdfMs;
  std::printf(
      "%-8s %6d pages | layout %8.1f ms (%7.1f pages/s) | PDF %8.1f ms (%7.1f pages/s) | "
      "end to end %7.1f pages/s | pages in memory %5.1f KB/page (RSS +%ld KB) | PDF %ld KB\n",
      name, r.pages, r.layoutMs, r.pages / r.layoutMs * 1000.0, r.pdfMs,
      r.pages / r.pdfMs * 1000.0, r.pages / total * 1000.0, r.pageKb, r.rssGrowthKb,
      r.pdfBytes / 1024);
}

// The handler holds copies of the three shared cursors, so it reads whichever rows the engine has
// moved to. Nesting sub in detail in master gives 1000 × 3 × 5 = 15,000 sub rows. For example,
// master row 0 with sub row 2 gives Amount 100 + 14 = 114, shown divided by 100 with two decimals.
void Nested(const QString& folder) {
  TReport report;
  auto masters = std::make_shared<TCursor>();
  auto details = std::make_shared<TCursor>();
  auto subs = std::make_shared<TCursor>();
  report.SetDataset(QStringLiteral("Masters"), Dataset(masters, [] { return 1000; }));
  report.SetDataset(QStringLiteral("Details"), Dataset(details, [] { return 3; }));
  report.SetDataset(QStringLiteral("Subs"), Dataset(subs, [] { return 5; }));
  report.SetValueHandler([=](const QString& name, TReportValue& value) {
    if (name == QLatin1String("Client")) {
      value.SetText(QStringLiteral("Asiakas %1 Virtanen-Mäkelä").arg(masters->row + 1));
    } else if (name == QLatin1String("Visit")) {
      value.SetText(QStringLiteral("Käynti %1.%2, hoito ja tutkimus").arg(masters->row + 1).arg(details->row + 1));
    } else if (name == QLatin1String("Field")) {
      value.SetText(QStringLiteral("Kenttä %1: vastaanottokäynnin kirjaus").arg(subs->row + 1));
    } else if (name == QLatin1String("Amount")) {
      value.SetInteger((masters->row + 1) * 100 + subs->row * 7);
    }
  });
  TReportDefinition definition;
  definition.title = QStringLiteral("Sisäkkäinen");
  AddPageBands(definition, QStringLiteral("Asiakasote"));
  TReportBand master = Band(btData, 70, QStringLiteral("Masters"));
  master.objects.push_back(Text(0, 1200, 70, QStringLiteral("[Client]"), true));
  TReportBand detail = Band(btData, 55, QStringLiteral("Details"));
  detail.objects.push_back(Text(100, 1200, 55, QStringLiteral("[Visit]")));
  TReportBand sub = Band(btData, 50, QStringLiteral("Subs"));
  sub.objects.push_back(Text(200, 1100, 50, QStringLiteral("[Field]")));
  sub.objects.push_back(Text(1400, 400, 50, QStringLiteral("[FORMAT([Amount] / 100, 2)] €")));
  sub.objects.back().align = haRight;
  // The sub band has to be added to detail before detail is copied into master, because push_back
  // stores copies.
  detail.children.push_back(sub);
  master.children.push_back(detail);
  definition.bands.push_back(master);
  report.SetDefinition(definition);
  Print("nested", Measure(report, folder + QStringLiteral("/nested.pdf")));
}

// Row 40's birth date is 40 % 28 + 1 = 13, 40 % 12 + 1 = 5 and 19 followed by 40 % 90 + 10 = 50,
// giving 13.5.1950.
void List(const QString& folder) {
  TReport report;
  auto rows = std::make_shared<TCursor>();
  report.SetDataset(QStringLiteral("Clients"), Dataset(rows, [] { return 10000; }));
  report.SetValueHandler([=](const QString& name, TReportValue& value) {
    if (name == QLatin1String("Name")) {
      value.SetText(QStringLiteral("Virtanen, Anna-Liisa %1").arg(rows->row + 1));
    } else if (name == QLatin1String("DateOfBirth")) {
      value.SetText(QStringLiteral("%1.%2.19%3").arg(rows->row % 28 + 1).arg(rows->row % 12 + 1).arg(rows->row % 90 + 10));
    } else if (name == QLatin1String("Email")) {
      value.SetText(QStringLiteral("asiakas%1@esimerkki.fi").arg(rows->row + 1));
    }
  });
  TReportDefinition definition;
  definition.title = QStringLiteral("Asiakaslista");
  AddPageBands(definition, QStringLiteral("Asiakaslista"));
  TReportBand band = Band(btData, 50, QStringLiteral("Clients"));
  band.objects.push_back(Text(0, 800, 50, QStringLiteral("[Name]")));
  band.objects.push_back(Text(800, 300, 50, QStringLiteral("[DateOfBirth]")));
  band.objects.push_back(Text(1100, 700, 50, QStringLiteral("[Email]")));
  // The column header is a child of the data band and is marked to repeat on every page of the
  // list.
  TReportBand header = Band(btHeader, 60);
  header.repeatOnEveryPage = true;
  header.objects.push_back(Text(0, 800, 60, QStringLiteral("Nimi"), true));
  header.objects.push_back(Text(800, 300, 60, QStringLiteral("Syntynyt"), true));
  header.objects.push_back(Text(1100, 700, 60, QStringLiteral("Sähköposti"), true));
  band.children.push_back(header);
  definition.bands.push_back(band);
  report.SetDefinition(definition);
  Print("list", Measure(report, folder + QStringLiteral("/list.pdf")));
}

}  // namespace

// The offscreen platform is used unless one is already chosen. The repeat count is at least 1,
// because an unreadable number gives 0 from atoi. Without a second argument the PDF files go to a
// temporary folder that is removed at exit. Every repeat prints one line each for nested and list,
// and the peak covers the whole run.
int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  QGuiApplication app(argc, argv);
  QLocale::setDefault(QLocale(QLocale::Finnish, QLocale::Finland));
  RegisterReportFonts();
  const int repeats = argc > 1 ? std::max(1, atoi(argv[1])) : 1;
  QTemporaryDir temporary;
  const QString folder = argc > 2 ? QString::fromLocal8Bit(argv[2]) : temporary.path();
  for (int i = 0; i < repeats; ++i) {
    Nested(folder);
    List(folder);
  }
  std::printf("peak RSS %ld KB\n", PeakRssKb());
  return 0;
}
