#pragma once

#include "reportengine/PreparedReport.h"

#include <QFont>

#include <vector>

class QPainter;

// Paints finished pages onto any painter: the PDF writer, a printer, a page
// image of the preview. One path for all, so the preview matches the print.
class TReportPainter {
public:
  explicit TReportPainter(const TPreparedReport& report);

  // Paints the page with its top left corner at the painter's origin, at
  // the given number of painter pixels per model unit (for a device of D
  // dots per inch at natural size: D / 254). The page background is not
  // painted.
  void Render(QPainter& painter, int page, double pixelsPerUnit);

private:
  const QFont& FontFor(int style, double pointSize);

  const TPreparedReport& m_report;
  std::vector<QFont> m_fonts;
  std::vector<double> m_fontSizes;
};
