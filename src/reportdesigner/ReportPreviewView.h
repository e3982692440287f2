#pragma once

#include "reportengine/PreparedReport.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <QRectF>

#include <list>
#include <memory>
#include <vector>

class TReportPainter;

// A marked place on a page, in model units (a search hit).
struct TPreviewHighlight {
  int page = 0;
  QRectF rect;
};

// The pages of a prepared report, one under the other. Only the pages in
// view are painted, from a small cache of page images drawn at the current
// zoom; colours are explicit so that a dark desktop theme cannot hide text.
class TReportPreviewView : public QAbstractScrollArea {
  Q_OBJECT

public:
  enum TZoomMode { zmFitWidth, zmWholePage, zmPercent };

  explicit TReportPreviewView(QWidget* parent = nullptr);
  ~TReportPreviewView() override;

  // The report must outlive the view (or be replaced first).
  void SetReport(const TPreparedReport* report);
  int PageCount() const;

  void SetZoom(TZoomMode mode, double percent = 100.0);
  TZoomMode ZoomMode() const { return m_zoomMode; }
  // The zoom as a percentage of the natural size.
  double ZoomPercent() const;
  void ZoomBy(double factor);

  // 0-based.
  int CurrentPage() const { return m_currentPage; }
  void GoToPage(int page);

  void SetHighlights(const std::vector<TPreviewHighlight>& highlights, int current);
  // Scrolls so that the highlight is in view.
  void ShowHighlight(int index);

  // Page images drawn so far (for tests of the cache).
  int RenderedPages() const { return m_renderCount; }

signals:
  void CurrentPageChanged(int page);
  void ZoomChanged();

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  double NaturalScale() const;
  void UpdateScale();
  void UpdateScrollBars();
  void UpdateCurrentPage();
  QSize PageSize() const;
  int PageTop(int page) const;
  int ContentWidth() const;
  int ContentHeight() const;
  QPoint PageOrigin(int page) const;
  const QImage& PageImage(int page);

  const TPreparedReport* m_report = nullptr;
  std::unique_ptr<TReportPainter> m_painter;
  TZoomMode m_zoomMode = zmFitWidth;
  double m_percent = 100.0;
  double m_scale = 1.0;  // widget pixels per model unit
  int m_currentPage = 0;
  std::vector<TPreviewHighlight> m_highlights;
  int m_currentHighlight = -1;

  struct TCached {
    int page = 0;
    double scale = 0.0;
    QImage image;
  };
  std::list<TCached> m_cache;  // most recent first
  int m_renderCount = 0;
};
