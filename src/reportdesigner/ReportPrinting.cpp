/*
 * Prints a prepared report. SetupReportPrinter fits the printer's paper to the report page.
 * PrintReportPages paints a clamped range of pages through TReportPainter. PrintReportWithDialog
 * sets up the printer, runs the system dialog, turns its 1-based choice into 0-based pages and
 * hands them to PrintReportPages.
 */
#include "reportdesigner/ReportPrinting.h"

#include "reportengine/ReportRender.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

#include <algorithm>

void SetupReportPrinter(const TPreparedReport& report, QPrinter& printer) {
  const double width = report.pageWidth / static_cast<double>(kUnitsPerMm);
  const double height = report.pageHeight / static_cast<double>(kUnitsPerMm);
  // The size goes in short side first, with the orientation set on its own. A 297 by 210 mm page
  // therefore becomes a 210 by 297 sheet turned landscape, which the fuzzy match can take for a
  // standard paper.
  const QPageSize size(QSizeF(std::min(width, height), std::max(width, height)),
                       QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch);
  printer.setPageSize(size);
  printer.setPageOrientation(width > height ? QPageLayout::Landscape : QPageLayout::Portrait);
  printer.setFullPage(true);
  printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
  printer.setDocName(report.title);
}

bool PrintReportPages(const TPreparedReport& report, QPrinter& printer, int first, int last) {
  first = std::max(0, first);
  // Ends outside the report are clamped, so with 5 pages a request for -3..99 prints 0..4. An
  // empty report gives last -1 and returns false before the printer is started.
  last = std::min(report.PageCount() - 1, last);
  QPainter painter;
  if (first > last || !painter.begin(&printer)) {
    return false;
  }
  TReportPainter renderer(report);
  // With the whole sheet as the painting area, the painter's origin is the
  // paper's corner.
  const double scale = printer.resolution() / kUnitsPerInch;
  // The scale is printer dots per inch over model units per inch. newPage is called only between
  // pages, so no empty sheet comes before the first page.
  for (int page = first; page <= last; ++page) {
    if (page > first && !printer.newPage()) {
      return false;
    }
    renderer.Render(painter, page, scale);
  }
  return painter.end();
}

bool PrintReportWithDialog(const TPreparedReport& report, int current, QWidget* parent) {
  QPrinter printer(QPrinter::HighResolution);
  SetupReportPrinter(report, printer);
  printer.setFromTo(1, report.PageCount());
  QPrintDialog dialog(&printer, parent);
  dialog.setMinMax(1, report.PageCount());
  dialog.setOptions(QAbstractPrintDialog::PrintPageRange | QAbstractPrintDialog::PrintCurrentPage |
                    QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
  if (dialog.exec() != QDialog::Accepted) {
    return false;
  }
  int first = 0;
  int last = report.PageCount() - 1;
  // The dialog counts pages from 1. AllPages and Selection keep the full 0..PageCount-1 range.
  switch (printer.printRange()) {
    case QPrinter::PageRange:
      first = printer.fromPage() - 1;
      last = printer.toPage() - 1;
      break;
    case QPrinter::CurrentPage:
      first = last = current;
      break;
    case QPrinter::AllPages:
    case QPrinter::Selection:
      break;
  }
  return PrintReportPages(report, printer, first, last);
}
