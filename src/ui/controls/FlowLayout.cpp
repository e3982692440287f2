/*
 * Lays out items left to right and wraps them onto further lines when the width runs out, as a
 * QLayout that owns and deletes its items. Arrange does both jobs: heightForWidth calls it only to
 * measure, and setGeometry calls it to place the items. Spacer items count as stretches that share
 * out the room left over on their own line. An optional TRoomKeeper, installed through KeepRoomIn,
 * watches a surrounding widget's resizes and raises that widget's minimum height so that the
 * wrapped lines fit.
 */
#include "ui/controls/FlowLayout.h"

#include <QEvent>
#include <QSpacerItem>
#include <QWidget>

#include <algorithm>

namespace {

// Any QSpacerItem counts as a stretch, whoever added it, not only the ones made by AddStretch.
bool IsStretch(const QLayoutItem* item) {
  return dynamic_cast<const QSpacerItem*>(item) != nullptr;
}

// Watches the area's width and sets its minimum height.
class TRoomKeeper : public QObject {
public:
  // The area is the QObject parent, so the keeper and its filter are destroyed together with the
  // area.
  TRoomKeeper(QWidget& area, TFlowLayout& row) : QObject(&area), m_area(area), m_row(row) {
    area.installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == &m_area && event->type() == QEvent::Resize && m_area.layout() != nullptr) {
      const int width = m_area.contentsRect().width();
      const QMargins margins = m_area.layout()->contentsMargins();
      // Swaps the row's own minimum height in the layout's total for its height at the real width.
      // Example: total 200, row minimum 30, row wrapped to two lines of 30 with gap 8 (68) gives
      // 200 - 30 + 68 = 238.
      const int needed = m_area.layout()->totalMinimumSize().height() -
                         m_row.minimumSize().height() +
                         m_row.heightForWidth(width - margins.left() - margins.right());
      // Setting the height only when it differs avoids another layout pass on every resize.
      if (m_area.minimumHeight() != needed) {
        m_area.setMinimumHeight(needed);
      }
    }
    // The resize is never consumed, so the area still handles it normally.
    return false;
  }

private:
  QWidget& m_area;
  TFlowLayout& m_row;
};

}  // namespace

void TFlowLayout::KeepRoomIn(QWidget& area) {
  new TRoomKeeper(area, *this);
}

TFlowLayout::TFlowLayout(QWidget* parent, int spacing) : QLayout(parent) {
  setContentsMargins(0, 0, 0, 0);
  setSpacing(spacing);
}

// The layout owns its items; takeAt answers nullptr once the list is empty, which ends the loop.
TFlowLayout::~TFlowLayout() {
  while (QLayoutItem* item = takeAt(0)) {
    delete item;
  }
}

void TFlowLayout::AddStretch() {
  // Arrange recognises the spacer by its type alone; the size policy given here plays no part in
  // the sharing.
  addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
}

void TFlowLayout::addItem(QLayoutItem* item) {
  m_items.append(item);
}

int TFlowLayout::count() const {
  return static_cast<int>(m_items.size());
}

QLayoutItem* TFlowLayout::itemAt(int index) const {
  // QList::value answers nullptr for an index out of range, which is what QLayout expects from
  // itemAt.
  return m_items.value(index);
}

QLayoutItem* TFlowLayout::takeAt(int index) {
  return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

Qt::Orientations TFlowLayout::expandingDirections() const {
  // The row asks for no extra room; stretches only share out what is left on their own line.
  return {};
}

int TFlowLayout::heightForWidth(int width) const {
  // Only the width of the rectangle matters; with place false no item is moved.
  return Arrange(QRect(0, 0, width, 0), false);
}

QSize TFlowLayout::minimumSize() const {
  // As narrow as the widest control; as high as the row is at that width.
  QSize size;
  for (const QLayoutItem* item : m_items) {
    if (!item->isEmpty() && !IsStretch(item)) {
      // Each dimension takes the largest value over the shown non-stretch items, using the larger
      // of an item's minimum and hint. Example: 80x30 and 120x26 give 120x30 before margins.
      size = size.expandedTo(item->minimumSize().expandedTo(item->sizeHint()));
    }
  }
  const QMargins margins = contentsMargins();
  size += QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
  return size;
}

QSize TFlowLayout::sizeHint() const {
  // All on one line.
  int width = 0;
  int height = 0;
  int shown = 0;
  for (const QLayoutItem* item : m_items) {
    if (!item->isEmpty() && !IsStretch(item)) {
      width += item->sizeHint().width();
      height = std::max(height, item->sizeHint().height());
      ++shown;
    }
  }
  const QMargins margins = contentsMargins();
  // Spacing is counted only between shown items. Example: widths 80, 100 and 60 with spacing 8
  // give 240 + 2 * 8 = 256.
  return {width + std::max(0, shown - 1) * spacing() + margins.left() + margins.right(),
          height + margins.top() + margins.bottom()};
}

void TFlowLayout::setGeometry(const QRect& rect) {
  // The base call stores the rectangle so that geometry() reports it.
  QLayout::setGeometry(rect);
  Arrange(rect, true);
}

int TFlowLayout::Arrange(const QRect& rect, bool place) const {
  const QRect area = rect.marginsRemoved(contentsMargins());
  const int gap = spacing();
  int top = area.top();
  int index = 0;
  int lines = 0;
  // Each pass builds one line from index up to end, then moves top down by that line's height.
  while (index < m_items.size()) {
    // The items of this line: as many as fit, at least one.
    int used = 0;
    int height = 0;
    int stretches = 0;
    int end = index;
    for (; end < m_items.size(); ++end) {
      // A stretch counts as empty; it is only room to share out.
      const QLayoutItem* item = m_items[end];
      if (IsStretch(item)) {
        ++stretches;
        continue;
      }
      if (item->isEmpty()) {
        continue;
      }
      const QSize hint = item->sizeHint();
      // The first item on a line is always taken, even when wider than the area, so every pass
      // takes at least one item and the loop advances.
      const int needed = used == 0 ? hint.width() : used + gap + hint.width();
      // On a break, end stays at the item that did not fit, and that item opens the next line.
      if (used > 0 && needed > area.width()) {
        break;
      }
      used = needed;
      height = std::max(height, hint.height());
    }
    // A line holding only stretches or hidden items has height 0, so it adds neither a gap nor any
    // height.
    if (height > 0 && lines++ > 0) {
      top += gap;
    }
    if (place) {
      const int spare = std::max(0, area.width() - used);
      int x = area.left();
      bool first = true;
      int stretchesLeft = stretches;
      int spareLeft = spare;
      for (int i = index; i < end; ++i) {
        QLayoutItem* item = m_items[i];
        if (IsStretch(item)) {
          // The spare room is split in turn, the last stretch taking the remainder. Example: 50
          // pixels over three stretches gives 16, 17 and 17. On a wrapped, full line spare is near
          // 0, so stretches shrink to nothing.
          const int share = spareLeft / std::max(1, stretchesLeft);
          x += share;
          spareLeft -= share;
          --stretchesLeft;
          continue;
        }
        if (item->isEmpty()) {
          continue;
        }
        const QSize hint = item->sizeHint();
        if (!first) {
          x += gap;
        }
        first = false;
        // An item wider than the area is cut to the area's width.
        const int width = std::min(hint.width(), area.width());
        // Items shorter than the line are centred vertically within it.
        item->setGeometry(QRect(x, top + (height - hint.height()) / 2, width, hint.height()));
        x += width;
      }
    }
    top += height;
    index = end;
  }
  const QMargins margins = contentsMargins();
  // Answers the height of the lines plus the top and bottom margins; with no shown item, only the
  // margins.
  return top - area.top() + margins.top() + margins.bottom();
}
