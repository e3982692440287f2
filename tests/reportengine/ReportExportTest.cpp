#include "foundation/KuvoError.h"
#include "reportengine/Report.h"
#include "reportengine/ReportExport.h"
#include "reportengine/ReportFonts.h"
#include "reportengine/ReportRender.h"
#include "tests/reportengine/ReportTestData.h"
#include "tests/support/TestSupport.h"

#include <QPainter>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

std::string S(const QString& text) { return text.toStdString(); }

// Runs a tool and answers its standard output; skips the test when the tool
// is not installed.
QString RunTool(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  if (!process.waitForFinished(60000)) {
    ADD_FAILURE() << S(program) << " did not finish";
    return QString();
  }
  return QString::fromUtf8(process.readAllStandardOutput());
}

bool HaveTool(const QString& program) {
  return !QStandardPaths::findExecutable(program).isEmpty();
}

// A title band with one barcode of the given data.
TReportDefinition BarcodeReport(const QString& data, bool showText) {
  TReportDefinition definition;
  TReportBand band = MakeBand(btReportTitle, 300);
  TReportObject barcode;
  barcode.kind = okBarcode;
  barcode.name = QStringLiteral("Barcode");
  barcode.text = data;
  barcode.x = 100;
  barcode.y = 50;
  barcode.width = 1200;
  barcode.height = 150;
  barcode.barcodeShowText = showText;
  band.objects.push_back(barcode);
  definition.bands.push_back(band);
  return definition;
}

// A two-page list: a bold title, a header row, rows with a semicolon and
// Finnish letters, and the page number in the footer.
struct TSampleReport {
  TReport report;
  TTestData data;

  TSampleReport() {
    data.Add(report, QStringLiteral("Clients"), 60);
    report.SetValueHandler([this](const QString& name, TReportValue& value) {
      const int row = data.Cursor(QStringLiteral("Clients"));
      if (name == QLatin1String("Name")) {
        value.SetText(QStringLiteral("Äijälä; Öljy %1").arg(row + 1));
      } else if (name == QLatin1String("Amount")) {
        value.SetInteger((row + 1) * 1250);
      }
    });
    TReportDefinition definition;
    definition.title = QStringLiteral("Asiakaslista");
    TReportBand title = MakeBand(btReportTitle, 150);
    TReportObject heading =
        MakeText(QStringLiteral("Title"), 0, 0, 1800, 100, QStringLiteral("Asiakaslista åäö €"));
    heading.font.size = 16;
    heading.font.bold = true;
    title.objects.push_back(heading);
    definition.bands.push_back(title);
    TReportBand rows = MakeBand(btData, 60, QStringLiteral("Clients"));
    rows.objects.push_back(MakeText(QStringLiteral("Name"), 0, 0, 1000, 60, QStringLiteral("[Name]")));
    TReportObject amount = MakeText(QStringLiteral("Amount"), 1200, 0, 400, 60,
                                    QStringLiteral("[FORMAT([Amount] / 100, 2)]"));
    amount.align = haRight;
    amount.frameSides = fsBottom;
    rows.objects.push_back(amount);
    TReportBand header = MakeBand(btHeader, 60);
    header.objects.push_back(MakeText(QStringLiteral("H1"), 0, 0, 1000, 60, QStringLiteral("Nimi")));
    header.objects.push_back(
        MakeText(QStringLiteral("H2"), 1200, 0, 400, 60, QStringLiteral("Summa")));
    rows.children.push_back(header);
    definition.bands.push_back(rows);
    TReportBand footer = MakeBand(btPageFooter, 80);
    footer.objects.push_back(
        MakeText(QStringLiteral("Page"), 0, 0, 1800, 60, QStringLiteral("Sivu [PAGE#]/[TOTALPAGES]")));
    definition.bands.push_back(footer);
    report.SetDefinition(definition);
  }
};

// The PDF embeds the DejaVu fonts it uses and its text can be found by
// pdftotext, Finnish letters included.
TEST(ReportExport, PdfEmbedsFontsAndIsSearchable) {
  if (!HaveTool(QStringLiteral("pdftotext")) || !HaveTool(QStringLiteral("pdffonts"))) {
    GTEST_SKIP() << "poppler-utils missing";
  }
  TTempFolder folder;
  const QString file = folder.Path(QStringLiteral("lista.pdf"));
  TSampleReport sample;
  ASSERT_TRUE(sample.report.Export(QStringLiteral("PDF"), file));
  const int pages = sample.report.Prepared().PageCount();
  ASSERT_EQ(pages, 2);

  const QString text = RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file,
                                                         QStringLiteral("-")});
  EXPECT_TRUE(text.contains(QStringLiteral("Asiakaslista åäö €"))) << S(text);
  EXPECT_TRUE(text.contains(QStringLiteral("Äijälä; Öljy 60"))) << S(text);
  EXPECT_TRUE(text.contains(QStringLiteral("750,00"))) << S(text);
  EXPECT_TRUE(text.contains(QStringLiteral("Sivu 2/2"))) << S(text);
  EXPECT_EQ(text.count(QLatin1Char('\f')), pages);

  const QString fonts = RunTool(QStringLiteral("pdffonts"), {file});
  const QStringList lines = fonts.split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2);
  ASSERT_GE(lines.size(), 2) << S(fonts);
  bool bold = false;
  for (const QString& line : lines) {
    EXPECT_TRUE(line.contains(QStringLiteral("DejaVuSans"))) << S(line);
    // Columns: name type encoding emb sub uni object ID.
    const QStringList columns = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    ASSERT_GE(columns.size(), 7);
    EXPECT_EQ(S(columns[columns.size() - 5]), "yes") << S(line);
    bold = bold || line.contains(QStringLiteral("Bold"));
  }
  EXPECT_TRUE(bold) << S(fonts);
}

// A Code 128 barcode drawn on a page decodes back to its digits.
TEST(ReportExport, BarcodeDecodes) {
  if (!HaveTool(QStringLiteral("zbarimg"))) {
    GTEST_SKIP() << "zbar-tools missing";
  }
  // A Finnish bank barcode, version 4: IBAN digits, euros, cents, reference,
  // due date.
  const QString digits = QStringLiteral("4") + QStringLiteral("7944052020036082") +
                         QStringLiteral("00010000") + QStringLiteral("000") +
                         QStringLiteral("00000000000868516259") + QStringLiteral("130731");
  TReport report;
  report.SetValueHandler([&](const QString& name, TReportValue& value) {
    if (name == QLatin1String("BankBarcode")) {
      value.SetText(digits);
    }
  });
  report.SetDefinition(BarcodeReport(QStringLiteral("[BankBarcode]"), true));
  ASSERT_TRUE(report.Prepare());
  ASSERT_EQ(report.Prepared().barcodes.size(), 1u);

  const double dpi = 300.0;
  QImage page(static_cast<int>(2100 * dpi / kUnitsPerInch), static_cast<int>(600 * dpi / kUnitsPerInch),
              QImage::Format_RGB32);
  page.fill(Qt::white);
  page.setDotsPerMeterX(static_cast<int>(dpi / 0.0254));
  page.setDotsPerMeterY(static_cast<int>(dpi / 0.0254));
  {
    QPainter painter(&page);
    TReportPainter(report.Prepared()).Render(painter, 0, dpi / kUnitsPerInch);
  }
  TTempFolder folder;
  const QString file = folder.Path(QStringLiteral("barcode.png"));
  ASSERT_TRUE(page.save(file));
  const QString decoded =
      RunTool(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), file});
  EXPECT_EQ(S(decoded.trimmed()), S(digits));
  // The human-readable digits print under the bars.
  EXPECT_NE(FindText(report.Prepared(), 0, digits), nullptr);
}

// A barcode that cannot be made prints a visible marker.
TEST(ReportExport, BarcodeFailureIsVisible) {
  TReport report;
  report.SetDefinition(BarcodeReport(QStringLiteral("€ ei käy"), false));
  ASSERT_TRUE(report.Prepare());
  const QStringList texts = PageTexts(report.Prepared(), 0);
  ASSERT_EQ(texts.size(), 1);
  EXPECT_TRUE(texts[0].startsWith(QStringLiteral("[#VIRHE"))) << S(texts[0]);
  EXPECT_EQ(report.PrepareProblems().size(), 1);
}

// Plain text keeps the lines and columns, pages separated by form feeds.
TEST(ReportExport, PlainText) {
  TTempFolder folder;
  const QString file = folder.Path(QStringLiteral("lista.txt"));
  TSampleReport sample;
  ASSERT_TRUE(sample.report.Export(QStringLiteral("TXT"), file));
  const QString text = QString::fromUtf8(ReadFile(file));
  const QStringList pages = text.split(QLatin1Char('\f'));
  ASSERT_EQ(pages.size(), 2);
  const QStringList lines = pages[0].split(QLatin1Char('\n'));
  EXPECT_EQ(S(lines[0]), "Asiakaslista åäö €");
  EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Nimi"))) << S(lines[1]);
  EXPECT_TRUE(lines[1].endsWith(QStringLiteral("Summa"))) << S(lines[1]);
  EXPECT_TRUE(lines[2].startsWith(QStringLiteral("Äijälä; Öljy 1 "))) << S(lines[2]);
  EXPECT_TRUE(lines[2].endsWith(QStringLiteral("12,50"))) << S(lines[2]);
  // Amounts line up in one column.
  EXPECT_EQ(lines[2].indexOf(QStringLiteral("12,50")) + 5, lines[3].indexOf(QStringLiteral("25,00")) + 5);
  EXPECT_TRUE(pages[1].contains(QStringLiteral("Sivu 2/2")));
}

// HTML has one block per page, escaped texts and a page break between pages.
TEST(ReportExport, Html) {
  TTempFolder folder;
  const QString file = folder.Path(QStringLiteral("lista.html"));
  TSampleReport sample;
  ASSERT_TRUE(sample.report.Export(QStringLiteral("HTML"), file));
  const QString html = QString::fromUtf8(ReadFile(file));
  EXPECT_EQ(html.count(QStringLiteral("<div class=\"page\"")), 2);
  EXPECT_TRUE(html.contains(QStringLiteral(">Äijälä; Öljy 7</p>")));
  EXPECT_TRUE(html.contains(QStringLiteral("page-break-after:always")));
  EXPECT_TRUE(html.contains(QStringLiteral("<title>Asiakaslista</title>")));
  EXPECT_TRUE(html.contains(QStringLiteral("font-weight:bold")));
}

// CSV has one line per data row (and the header), fields left to right,
// quoted when they hold the separator.
TEST(ReportExport, Csv) {
  TTempFolder folder;
  const QString file = folder.Path(QStringLiteral("lista.csv"));
  TSampleReport sample;
  ASSERT_TRUE(sample.report.Export(QStringLiteral("CSV"), file));
  const QByteArray bytes = ReadFile(file);
  ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
  const QStringList lines = QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"),
                                                                  Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 61);
  EXPECT_EQ(S(lines[0]), "Nimi;Summa");
  EXPECT_EQ(S(lines[1]), "\"Äijälä; Öljy 1\";12,50");
  EXPECT_EQ(S(lines[60]), "\"Äijälä; Öljy 60\";750,00");
}

// The save dialog lists PDF first with its fixed text, then text, HTML and
// CSV; filters are found by name or dialog text; unknown filters and
// unwritable files raise errors.
TEST(ReportExport, FiltersAndFailures) {
  const QStringList filters = ReportExportDialogFilters();
  ASSERT_GE(filters.size(), 4);
  EXPECT_EQ(S(filters[0]), "Adobe Acrobat PDF  (*.pdf)");
  EXPECT_TRUE(filters[1].endsWith(QStringLiteral("(*.txt)")));
  EXPECT_TRUE(filters[2].endsWith(QStringLiteral("(*.html)")));
  EXPECT_TRUE(filters[3].endsWith(QStringLiteral("(*.csv)")));
  EXPECT_EQ(FindReportExportFilter(QStringLiteral("Adobe Acrobat PDF  (*.pdf)"))->Name(),
            QStringLiteral("PDF"));
  EXPECT_EQ(FindReportExportFilter(QStringLiteral("pdf"))->Mask(), QStringLiteral("*.pdf"));
  EXPECT_EQ(ReportExportFilterForFile(QStringLiteral("a/b.CSV"))->Name(), QStringLiteral("CSV"));

  TSampleReport sample;
  TTempFolder folder;
  EXPECT_THROW(sample.report.Export(QStringLiteral("DOCX"), folder.Path(QStringLiteral("a.docx"))),
               EKuvoError);
  EXPECT_THROW(sample.report.Export(QStringLiteral("PDF"), folder.Path(QStringLiteral("no/dir/a.pdf"))),
               EKuvoError);
  // A folder in place of the file.
  EXPECT_THROW(sample.report.Export(QStringLiteral("TXT"), folder.Path()), EKuvoError);
}

}  // namespace
