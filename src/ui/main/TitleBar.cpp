/*
 * Lays out the title bar and turns breadcrumb clicks into signals. SetBreadcrumbs rebuilds the
 * link labels from scratch and records them in m_crumbLabels. The bar filters each link's events
 * and, on a left release inside a link, emits BreadcrumbClicked with the page kept on that label
 * as a dynamic property. The title label paints its text elided, so a long title does not widen
 * the bar.
 */
#include "ui/main/TitleBar.h"

#include "foundation/Guarded.h"
#include "ui/main/KuvoIcons.h"
#include "ui/main/KuvoStyle.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QToolButton>

namespace {

// Dynamic property name under which each link label carries its target page number.
constexpr const char* kPageProperty = "breadcrumbPage";

}  // namespace

TElidedLabel::TElidedLabel(QWidget* parent) : QLabel(parent) {
  // Ignored horizontally: the layout may squeeze the label below its text width, and paintEvent
  // then elides the text.
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

QSize TElidedLabel::minimumSizeHint() const {
  // Just room for the three dots plus a little slack, at the label's normal height.
  return {fontMetrics().horizontalAdvance(QStringLiteral("...")) + 4,
          QLabel::minimumSizeHint().height()};
}

QSize TElidedLabel::sizeHint() const {
  return QLabel::sizeHint();
}

void TElidedLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setFont(font());
  painter.setPen(palette().color(foregroundRole()));
  const QRect area = contentsRect();
  // Elided to the contents width at paint time, so a resize needs no text change and text() keeps
  // the full title.
  painter.drawText(area, static_cast<int>(alignment()),
                   fontMetrics().elidedText(text(), Qt::ElideRight, area.width()));
}

TTitleBar::TTitleBar(QWidget* parent)
    : QFrame(parent),
      m_arrow(new QToolButton(this)),
      m_breadcrumbArea(new QWidget(this)),
      m_breadcrumbLayout(new QHBoxLayout(m_breadcrumbArea)),
      m_labelTitle(new TElidedLabel(this)),
      m_labelStatus(new QLabel(this)) {
  setObjectName(QStringLiteral("PanelTitle"));
  setFixedHeight(KuvoStyle::kTitleBarHeight);

  m_arrow->setObjectName(QStringLiteral("Arrow1"));
  m_arrow->setIcon(KuvoIcon(QStringLiteral("back"), KuvoStyle::TitleText()));
  m_arrow->setIconSize(QSize(20, 20));
  m_arrow->setAutoRaise(true);
  m_arrow->setFixedSize(30, 30);
  m_arrow->setToolTip(tr("Takaisin"));
  m_arrow->setFocusPolicy(Qt::NoFocus);
  m_arrow->setCursor(Qt::PointingHandCursor);
  // The bar only forwards the click; what going back means is up to whoever connects BackClicked.
  connect(m_arrow, &QToolButton::clicked, this, &TTitleBar::BackClicked);

  QFont titleFont = font();
  // Two points above the bar's font; the breadcrumbs use the same size, and their links differ
  // only in weight and underline.
  titleFont.setPointSizeF(titleFont.pointSizeF() + 2);
  titleFont.setBold(true);
  m_labelTitle->setObjectName(QStringLiteral("LabelTitle"));
  m_labelTitle->setFont(titleFont);
  m_labelTitle->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

  m_breadcrumbArea->setObjectName(QStringLiteral("PanelBreadcrumbs"));
  m_breadcrumbArea->setFont(titleFont);
  m_breadcrumbLayout->setContentsMargins(2, 0, 0, 0);
  m_breadcrumbLayout->setSpacing(0);

  m_labelStatus->setObjectName(QStringLiteral("LabelStatus"));
  m_labelStatus->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  m_labelStatus->setForegroundRole(QPalette::PlaceholderText);
  m_labelStatus->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);

  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(8, 0, 14, 0);
  layout->setSpacing(6);
  layout->addWidget(m_arrow);
  layout->addWidget(m_breadcrumbArea);
  // Stretch 1 gives the title every spare pixel, while the arrow, the breadcrumbs and the status
  // keep their preferred widths.
  layout->addWidget(m_labelTitle, 1);
  layout->addWidget(m_labelStatus);
}

void TTitleBar::SetTitle(const QString& title) {
  m_labelTitle->setText(title);
  // The tooltip holds the full title even when the painted text is elided.
  m_labelTitle->setToolTip(title);
  m_labelTitle->update();
}

QString TTitleBar::Title() const {
  return m_labelTitle->text();
}

QString TTitleBar::BreadcrumbText(const QString& text) {
  // Example: a 35-character text becomes its first 30 characters plus "...", 33 in all; a text of
  // exactly 30 stays whole.
  return text.size() <= kBreadcrumbMaxLength
             ? text
             : text.left(kBreadcrumbMaxLength) + QStringLiteral("...");
}

void TTitleBar::SetBreadcrumbs(const QList<TBreadcrumb>& crumbs) {
  // takeAt(0) until it returns null empties the layout; deleting the widgets destroys the old
  // links, so m_crumbLabels is cleared to hold only live labels.
  while (QLayoutItem* item = m_breadcrumbLayout->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  m_crumbLabels.clear();
  const QFont titleFont = m_labelTitle->font();
  QFont linkFont = titleFont;
  linkFont.setBold(false);
  linkFont.setUnderline(true);
  for (const TBreadcrumb& crumb : crumbs) {
    auto* link = new QLabel(BreadcrumbText(crumb.text), m_breadcrumbArea);
    link->setFont(linkFont);
    link->setCursor(Qt::PointingHandCursor);
    // The page travels on the label itself and is read back in eventFilter when the label is
    // clicked.
    link->setProperty(kPageProperty, crumb.page);
    // Checked on the full text, so only a link that was cut gets a tooltip.
    if (crumb.text.size() > kBreadcrumbMaxLength) {
      link->setToolTip(crumb.text);
    }
    // The bar, not the label, handles the click.
    link->installEventFilter(this);
    auto* separator = new QLabel(QStringLiteral(" > "), m_breadcrumbArea);
    separator->setFont(titleFont);
    m_breadcrumbLayout->addWidget(link);
    m_breadcrumbLayout->addWidget(separator);
    m_crumbLabels.append(link);
  }
  // With no breadcrumbs the area is hidden, so the title follows the arrow directly.
  m_breadcrumbArea->setVisible(!crumbs.isEmpty());
}

QList<QLabel*> TTitleBar::BreadcrumbLabels() const {
  return m_crumbLabels;
}

void TTitleBar::SetStatus(const QString& text) {
  m_labelStatus->setText(text);
  // Made visible on every call, also for an empty text.
  m_labelStatus->setVisible(true);
}

bool TTitleBar::eventFilter(QObject* watched, QEvent* event) {
  auto* label = qobject_cast<QLabel*>(watched);
  // Only release events on current links are taken; presses and other events pass on to
  // QFrame::eventFilter.
  if (label && m_crumbLabels.contains(label) && event->type() == QEvent::MouseButtonRelease) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    // The release must fall inside the label, so pressing a link and dragging off it does not
    // navigate.
    if (mouse->button() == Qt::LeftButton && label->rect().contains(mouse->position().toPoint())) {
      // Handled once the click is over: the page switch deletes this label.
      const int page = label->property(kPageProperty).toInt();
      // The bar is the timer's context, so the call is dropped if the bar is gone first; page is
      // captured by value because the label may not outlive the wait.
      QTimer::singleShot(0, this, Guarded([this, page] { emit BreadcrumbClicked(page); }));
      // true keeps the label from receiving the release itself.
      return true;
    }
  }
  return QFrame::eventFilter(watched, event);
}
