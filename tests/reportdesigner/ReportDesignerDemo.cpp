// Opens the sample invoice (or a definition file) for looking at by hand:
//   reportdesigner_demo preview [definition.xml [search text [items]]]
//   reportdesigner_demo designer [definition.xml [object to select]]
//   reportdesigner_demo pdf [definition.xml [out.pdf]]
// Not a test; built with the tests so that screenshots can be taken under
// Xvfb.

#include "foundation/KuvoError.h"
#include "reportdesigner/ReportDesigner.h"
#include "reportdesigner/ReportPreview.h"
#include "reportengine/Report.h"
#include "reportengine/ReportFonts.h"
#include "tests/reportdesigner/SampleInvoice.h"

#include <QApplication>
#include <QFile>
#include <QLocale>

#include <cstdio>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QLocale::setDefault(QLocale(QLocale::Finnish, QLocale::Finland));
  RegisterReportFonts();
  const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("preview");
  const QString path = argc > 2 ? QString::fromLocal8Bit(argv[2]) : SampleInvoicePath();
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
    return 1;
  }
  const QString extra = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();
  const int items = argc > 4 ? QString::fromLocal8Bit(argv[4]).toInt() : 3;
  TReport report;
  const auto data = AttachSampleInvoice(report, items);
  try {
    report.LoadFromXml(QString::fromUtf8(file.readAll()));
    if (mode == QLatin1String("designer")) {
      TReportDesigner designer(report);
      if (!extra.isEmpty()) {
        designer.SelectObjectNamed(extra);
      }
      designer.exec();
    } else if (mode == QLatin1String("pdf")) {
      const QString out = extra.isEmpty() ? QStringLiteral("invoice.pdf") : extra;
      return report.Export(QStringLiteral("PDF"), out) ? 0 : 1;
    } else {
      if (!report.Prepare()) {
        std::fprintf(stderr, "%s\n", qPrintable(report.PrepareError()));
        return 1;
      }
      TReportPreview preview(report.Prepared());
      if (!extra.isEmpty()) {
        preview.show();
        preview.Find(extra);
      }
      preview.exec();
    }
  } catch (const EKuvoError& error) {
    std::fprintf(stderr, "%s\n", qPrintable(error.Message()));
    return 1;
  }
  return 0;
}
