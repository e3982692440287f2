#include "reportdesigner/ReportPreview.h"
#include "reportdesigner/ReportPrinting.h"
#include "reportengine/Report.h"
#include "tests/reportdesigner/SampleInvoice.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPrinter>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

std::string S(const QString& text) { return text.toStdString(); }

struct TSample {
  TReport report;
  std::shared_ptr<void> data;

  explicit TSample(int items = 3) {
    data = AttachSampleInvoice(report, items);
    report.LoadFromXml(QString::fromUtf8(ReadFile(SampleInvoicePath())));
    EXPECT_TRUE(report.Prepare()) << S(report.PrepareError());
  }
};

// The save dialog offers PDF first with its fixed text and mask, then the
// text, HTML and CSV filters.
TEST(ReportPreview, SaveDialogFilters) {
  const QStringList filters = TReportPreview::SaveDialogFilters().split(QStringLiteral(";;"));
  ASSERT_EQ(filters.size(), 4);
  EXPECT_EQ(S(filters[0]), "Adobe Acrobat PDF  (*.pdf)");
  EXPECT_TRUE(filters[1].endsWith(QStringLiteral("(*.txt)")));
  EXPECT_TRUE(filters[2].endsWith(QStringLiteral("(*.html)")));
  EXPECT_TRUE(filters[3].endsWith(QStringLiteral("(*.csv)")));
}

// Search marks every place in any letter case and steps through them;
// saving picks the filter from the dialog's choice or the extension.
TEST(ReportPreview, SearchAndSave) {
  TSample sample;
  TReportPreview preview(sample.report.Prepared());
  preview.show();
  EXPECT_EQ(preview.Find(QStringLiteral("jyväskylä")), 3);
  EXPECT_EQ(preview.CurrentHit(), 0);
  preview.FindNext();
  preview.FindNext();
  preview.FindNext();
  EXPECT_EQ(preview.CurrentHit(), 0);
  preview.FindPrevious();
  EXPECT_EQ(preview.CurrentHit(), 2);
  EXPECT_EQ(preview.Find(QStringLiteral("ei löydy")), 0);

  TTempFolder folder;
  ASSERT_TRUE(preview.SaveToFile(folder.Path(QStringLiteral("lasku")),
                                 QStringLiteral("Adobe Acrobat PDF  (*.pdf)")));
  EXPECT_TRUE(ReadFile(folder.Path(QStringLiteral("lasku.pdf"))).startsWith("%PDF"));
  ASSERT_TRUE(preview.SaveToFile(folder.Path(QStringLiteral("lasku.csv"))));
  EXPECT_TRUE(QString::fromUtf8(ReadFile(folder.Path(QStringLiteral("lasku.csv"))))
                  .contains(QStringLiteral("Kinesioteippaus")));
}

// "Tallenna" starts in the user's documents folder (not the working folder)
// with the name the program gives, or the report's title, as a PDF file;
// a path separator in the name cannot lead elsewhere.
TEST(ReportPreview, SaveOffersNameInDocuments) {
  TSample sample;
  TReportPreview preview(sample.report.Prepared());
  QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (documents.isEmpty() || !QFileInfo(documents).isDir()) {
    documents = QDir::homePath();
  }
  const struct {
    const char* name;
    const char* file;
  } cases[] = {
      {"", "Lasku.pdf"},
      {"Lasku_1042", "Lasku_1042.pdf"},
      {"Lasku 1042/2026 Virtanen", "Lasku 1042_2026 Virtanen.pdf"},
      {"..", "Tuloste.pdf"},
  };
  ASSERT_EQ(S(sample.report.Prepared().title), "Lasku");
  for (const auto& c : cases) {
    preview.SetSaveName(QString::fromUtf8(c.name));
    const QFileInfo path(preview.SavePath());
    EXPECT_EQ(S(path.fileName()), c.file) << c.name;
    EXPECT_EQ(S(path.absolutePath()), S(QFileInfo(documents).absoluteFilePath())) << c.name;
    EXPECT_NE(S(path.absolutePath()), S(QDir::currentPath())) << c.name;
  }
}

// Zoom and navigation; only the pages in view are drawn.
TEST(ReportPreview, PaintsOnlyPagesInView) {
  TSample sample(300);
  const int pages = sample.report.Prepared().PageCount();
  ASSERT_GE(pages, 10);
  TReportPreview preview(sample.report.Prepared());
  preview.resize(900, 700);
  preview.show();
  TReportPreviewView* view = preview.View();
  view->SetZoom(TReportPreviewView::zmWholePage);
  view->GoToPage(pages - 1);
  view->viewport()->repaint();
  EXPECT_EQ(view->CurrentPage(), pages - 1);
  EXPECT_LE(view->RenderedPages(), 4);
  view->SetZoom(TReportPreviewView::zmPercent, 200);
  EXPECT_NEAR(view->ZoomPercent(), 200.0, 0.5);
  EXPECT_EQ(view->CurrentPage(), pages - 1);
}

// Printing goes through the same painter: a PDF printer gets every page.
TEST(ReportPreview, PrintsPages) {
  TSample sample(300);
  TTempFolder folder;
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(folder.Path(QStringLiteral("print.pdf")));
  SetupReportPrinter(sample.report.Prepared(), printer);
  ASSERT_TRUE(PrintReportPages(sample.report.Prepared(), printer, 0, 1));
  const QByteArray pdf = ReadFile(folder.Path(QStringLiteral("print.pdf")));
  EXPECT_EQ(pdf.count("/Type /Page") - pdf.count("/Type /Pages"), 2);
}

}  // namespace
