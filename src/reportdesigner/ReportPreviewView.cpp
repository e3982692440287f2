/*
 * Draws the pages of a prepared report one below another on a grey scroll area, at a scale set by
 * the zoom mode. Page positions come from the scale and a fixed gap: page n starts at kGap + n ×
 * (page height + kGap). The vertical scroll bar alone decides which page counts as current, and
 * the view emits CurrentPageChanged and ZoomChanged when these change. Rendered page images are
 * kept in a small cache that puts the most recently used image first, keyed by page and device
 * scale. Search highlights are painted over the images in page units times the scale.
 */
#include "reportdesigner/ReportPreviewView.h"

#include "reportengine/ReportRender.h"

#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kGap = 12;       // pixels around and between pages
// Up to six rendered page images are kept; asking for a seventh drops the one used longest ago.
constexpr size_t kCacheSize = 6;
const QColor kBackground(0x70, 0x74, 0x78);
const QColor kShadow(0, 0, 0, 70);

}  // namespace

TReportPreviewView::TReportPreviewView(QWidget* parent) : QAbstractScrollArea(parent) {
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setAutoFillBackground(false);
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  verticalScrollBar()->setSingleStep(20);
  horizontalScrollBar()->setSingleStep(20);
}

TReportPreviewView::~TReportPreviewView() = default;

void TReportPreviewView::SetReport(const TPreparedReport* report) {
  m_report = report;
  // The painter is built for the new report, or removed for none. Cached images and highlights
  // belong to the old report, so they are cleared.
  m_painter = report != nullptr ? std::make_unique<TReportPainter>(*report) : nullptr;
  m_cache.clear();
  m_highlights.clear();
  m_currentHighlight = -1;
  m_currentPage = 0;
  UpdateScale();
  verticalScrollBar()->setValue(0);
  viewport()->update();
  emit CurrentPageChanged(0);
}

int TReportPreviewView::PageCount() const { return m_report != nullptr ? m_report->PageCount() : 0; }

// Pixels per model unit at 100 %: the screen's logical horizontal DPI divided by the units in one
// inch.
double TReportPreviewView::NaturalScale() const { return logicalDpiX() / kUnitsPerInch; }

double TReportPreviewView::ZoomPercent() const { return m_scale / NaturalScale() * 100.0; }

void TReportPreviewView::SetZoom(TZoomMode mode, double percent) {
  m_zoomMode = mode;
  // Percentages are held between 10 and 800 even when fit modes ignore them. Starting at 100 %,
  // repeated ZoomBy(1.25) stops at 800.
  m_percent = std::clamp(percent, 10.0, 800.0);
  // Keep the same place of the same page in view.
  const int page = m_currentPage;
  // The page is read before UpdateScale because the new scroll range can clamp the scroll value,
  // which may change m_currentPage through scrollContentsBy.
  UpdateScale();
  GoToPage(page);
  emit ZoomChanged();
}

void TReportPreviewView::ZoomBy(double factor) {
  // A zoom step always leaves the fit modes and starts from the current effective percentage. Page
  // width shown at 62 % becomes 77.5 % after zoom in.
  SetZoom(zmPercent, ZoomPercent() * factor);
}

void TReportPreviewView::UpdateScale() {
  // A report with no pages or no positive page size is shown at 100 %, avoiding a division by
  // zero.
  if (m_report == nullptr || m_report->pageWidth <= 0 || m_report->pageHeight <= 0) {
    m_scale = NaturalScale();
  } else {
    // The usable area leaves a gap on each side and never drops below 50 px. An 824 px wide
    // viewport gives 800 px, so a page 2000 units wide fits at scale 0.4.
    const double width = std::max(50, viewport()->width() - 2 * kGap);
    const double height = std::max(50, viewport()->height() - 2 * kGap);
    const double fitWidth = width / m_report->pageWidth;
    switch (m_zoomMode) {
      case zmFitWidth:
        m_scale = fitWidth;
        break;
      case zmWholePage:
        // Whole page takes the smaller of the width and height fits, so both dimensions fit inside
        // the viewport.
        m_scale = std::min(fitWidth, height / m_report->pageHeight);
        break;
      case zmPercent:
        m_scale = NaturalScale() * m_percent / 100.0;
        break;
    }
  }
  UpdateScrollBars();
  viewport()->update();
}

QSize TReportPreviewView::PageSize() const {
  if (m_report == nullptr) {
    return QSize();
  }
  return QSize(static_cast<int>(std::lround(m_report->pageWidth * m_scale)),
               static_cast<int>(std::lround(m_report->pageHeight * m_scale)));
}

// With pages 1000 px high, page 2 starts at 12 + 2 × 1012 = 2036 px.
int TReportPreviewView::PageTop(int page) const { return kGap + page * (PageSize().height() + kGap); }

int TReportPreviewView::ContentWidth() const { return PageSize().width() + 2 * kGap; }

int TReportPreviewView::ContentHeight() const {
  // Three pages of 1000 px give 3 × 1012 + 12 = 3048 px, with a gap above, below and between the
  // pages.
  return PageCount() * (PageSize().height() + kGap) + kGap;
}

QPoint TReportPreviewView::PageOrigin(int page) const {
  const int free = viewport()->width() - ContentWidth();
  // A page narrower than the viewport is centred and ignores the horizontal scroll bar; a wider
  // one follows it.
  const int left = free > 0 ? free / 2 + kGap : kGap - horizontalScrollBar()->value();
  return QPoint(left, PageTop(page) - verticalScrollBar()->value());
}

void TReportPreviewView::UpdateScrollBars() {
  const QSize area = viewport()->size();
  verticalScrollBar()->setPageStep(area.height());
  verticalScrollBar()->setRange(0, std::max(0, ContentHeight() - area.height()));
  horizontalScrollBar()->setPageStep(area.width());
  horizontalScrollBar()->setRange(0, std::max(0, ContentWidth() - area.width()));
}

void TReportPreviewView::UpdateCurrentPage() {
  if (PageCount() == 0) {
    return;
  }
  // The page that holds the line a third of the way down the view.
  const int line = verticalScrollBar()->value() + viewport()->height() / 3;
  // With pages 1000 px high, scroll 900 and viewport height 600, the line lies at 1100, and 1100 /
  // 1012 gives page 1.
  const int page = std::clamp(line / (PageSize().height() + kGap), 0, PageCount() - 1);
  if (page != m_currentPage) {
    m_currentPage = page;
    emit CurrentPageChanged(page);
  }
}

void TReportPreviewView::GoToPage(int page) {
  if (PageCount() == 0) {
    return;
  }
  page = std::clamp(page, 0, PageCount() - 1);
  // PageTop(page) - kGap is page × (height + kGap), so the gap above the page stays in view. The
  // scroll bar clamps this near the end of the content. The requested page is then set as current
  // below, even when the scroll handler has already picked another one.
  verticalScrollBar()->setValue(PageTop(page) - kGap);
  if (page != m_currentPage) {
    m_currentPage = page;
    emit CurrentPageChanged(page);
  }
  viewport()->update();
}

void TReportPreviewView::SetHighlights(const std::vector<TPreviewHighlight>& highlights,
                                       int current) {
  m_highlights = highlights;
  m_currentHighlight = current;
  viewport()->update();
}

void TReportPreviewView::ShowHighlight(int index) {
  if (index < 0 || index >= static_cast<int>(m_highlights.size())) {
    return;
  }
  m_currentHighlight = index;
  const TPreviewHighlight& highlight = m_highlights[static_cast<size_t>(index)];
  // Scrolls vertically only when the hit is not wholly in view, and then puts its top a third of
  // the way down the viewport.
  const int top = PageTop(highlight.page) + static_cast<int>(highlight.rect.top() * m_scale);
  const int bottom = PageTop(highlight.page) + static_cast<int>(highlight.rect.bottom() * m_scale);
  QScrollBar* bar = verticalScrollBar();
  if (top < bar->value() || bottom > bar->value() + viewport()->height()) {
    bar->setValue(top - viewport()->height() / 3);
  }
  const int left = kGap + static_cast<int>(highlight.rect.left() * m_scale);
  QScrollBar* across = horizontalScrollBar();
  // Horizontally, a hit closer than 40 px to the right edge, or left of the visible area, is
  // brought to 40 px from the left.
  if (left < across->value() || left > across->value() + viewport()->width() - 40) {
    across->setValue(left - 40);
  }
  UpdateCurrentPage();
  viewport()->update();
}

const QImage& TReportPreviewView::PageImage(int page) {
  const double ratio = devicePixelRatioF();
  for (auto it = m_cache.begin(); it != m_cache.end(); ++it) {
    // The cache key includes the device pixel ratio, so moving the window to a screen with another
    // ratio renders the page again. A hit moves to the front of the list.
    if (it->page == page && it->scale == m_scale * ratio) {
      m_cache.splice(m_cache.begin(), m_cache, it);
      return m_cache.front().image;
    }
  }
  const QSize size = PageSize();
  // The image is sized in device pixels: a 400×560 page at ratio 2 gives an 800×1120 image, which
  // setDevicePixelRatio then draws at 400×560.
  QImage image(static_cast<int>(std::ceil(size.width() * ratio)),
               static_cast<int>(std::ceil(size.height() * ratio)), QImage::Format_RGB32);
  image.setDevicePixelRatio(ratio);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    m_painter->Render(painter, page, m_scale);
  }
  ++m_renderCount;
  m_cache.push_front({page, m_scale * ratio, std::move(image)});
  if (m_cache.size() > kCacheSize) {
    m_cache.pop_back();
  }
  return m_cache.front().image;
}

void TReportPreviewView::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  painter.fillRect(event->rect(), kBackground);
  if (m_report == nullptr || m_painter == nullptr) {
    return;
  }
  const QSize size = PageSize();
  const int scroll = verticalScrollBar()->value();
  const int step = size.height() + kGap;
  // Only pages that can meet the visible band are visited. With a step of 1012, scroll 2000 and
  // height 600, these are pages 1988 / 1012 = 1 through 2600 / 1012 = 2.
  const int first = std::max(0, (scroll - kGap) / step);
  const int last = std::min(PageCount() - 1, (scroll + viewport()->height()) / step);
  for (int page = first; page <= last; ++page) {
    const QPoint origin = PageOrigin(page);
    const QRect rect(origin, size);
    if (!rect.intersects(event->rect())) {
      continue;
    }
    // The shadow is drawn 3 px down and to the right before the page image, so only its offset
    // edge shows.
    painter.fillRect(rect.translated(3, 3), kShadow);
    painter.drawImage(origin, PageImage(page));
    for (size_t i = 0; i < m_highlights.size(); ++i) {
      const TPreviewHighlight& highlight = m_highlights[i];
      if (highlight.page != page) {
        continue;
      }
      const QRectF box(origin.x() + highlight.rect.x() * m_scale,
                       origin.y() + highlight.rect.y() * m_scale,
                       highlight.rect.width() * m_scale, highlight.rect.height() * m_scale);
      const bool current = static_cast<int>(i) == m_currentHighlight;
      // The current hit gets a stronger orange fill and an outline; the other hits are pale
      // yellow.
      painter.fillRect(box, current ? QColor(255, 140, 0, 110) : QColor(255, 230, 0, 100));
      if (current) {
        painter.setPen(QPen(QColor(220, 90, 0), 1.5));
        painter.drawRect(box);
      }
    }
  }
}

void TReportPreviewView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  const int page = m_currentPage;
  UpdateScale();
  // Fit modes change scale with the viewport size, so the current page is scrolled back to its
  // top. A fixed percentage keeps the scroll position.
  if (m_zoomMode != zmPercent) {
    GoToPage(page);
  }
}

// The offsets are not used: paintEvent and PageOrigin read the scroll bars directly, so the whole
// viewport is redrawn.
void TReportPreviewView::scrollContentsBy(int, int) {
  UpdateCurrentPage();
  viewport()->update();
}

void TReportPreviewView::wheelEvent(QWheelEvent* event) {
  if (event->modifiers() & Qt::ControlModifier) {
    // Only the sign of the wheel's vertical delta counts. Each notch zooms by the same steps as
    // the toolbar buttons.
    ZoomBy(event->angleDelta().y() > 0 ? 1.25 : 0.8);
    event->accept();
    return;
  }
  QAbstractScrollArea::wheelEvent(event);
}

void TReportPreviewView::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_PageDown:
      GoToPage(m_currentPage + 1);
      return;
    case Qt::Key_PageUp:
      GoToPage(m_currentPage - 1);
      return;
    case Qt::Key_Home:
      GoToPage(0);
      return;
    case Qt::Key_End:
      GoToPage(PageCount() - 1);
      return;
    default:
      break;
  }
  // Keys other than the four page keys, such as the arrows, scroll through the base class.
  QAbstractScrollArea::keyPressEvent(event);
}
