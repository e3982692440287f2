/*
 * A tree widget set up as a flat, read-only list with single whole-row selection, whose first
 * columns can be hidden to carry each row's position and record ID. MakeRow puts those two values
 * in the hidden columns and the texts after them, and the selection queries read them back from
 * the first selected item. Header clicks, Enter and double clicks are only turned into signals;
 * the owner queries again and refills. SingleLine flattens text of several lines for one cell.
 */
#include "ui/clients/ReportListView.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

TReportListView::TReportListView(QWidget* parent) : QTreeWidget(parent) {
  setRootIsDecorated(false);
  setItemsExpandable(false);
  setUniformRowHeights(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setAllColumnsShowFocus(true);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSortingEnabled(false);
  setAlternatingRowColors(true);
  setTextElideMode(Qt::ElideRight);
  header()->setSectionsClickable(true);
  header()->setSectionsMovable(false);
  header()->setHighlightSections(false);
  header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // Sorting stays off, so a header click only emits ColumnClicked with the section number.
  connect(header(), &QHeaderView::sectionClicked, this, &TReportListView::ColumnClicked);
}

void TReportListView::SetColumns(const QStringList& titles, int hiddenColumns) {
  setColumnCount(static_cast<int>(titles.size()));
  setHeaderLabels(titles);
  for (int column = 0; column < titles.size(); ++column) {
    // Columns left of hiddenColumns are hidden and the others shown, so a later call with fewer
    // hidden columns shows them again.
    setColumnHidden(column, column < hiddenColumns);
  }
}

QTreeWidgetItem* TReportListView::AddRow(int index, int id, const QStringList& texts) {
  QTreeWidgetItem* item = MakeRow(index, id, texts);
  addTopLevelItem(item);
  return item;
}

QTreeWidgetItem* TReportListView::MakeRow(int index, int id, const QStringList& texts) {
  auto* item = new QTreeWidgetItem;
  // Index and ID are stored as display data so HiddenValue can read them back with toInt; the
  // texts start at column 2 whether or not those columns are hidden.
  item->setData(kIndexColumn, Qt::DisplayRole, index);
  item->setData(kIDColumn, Qt::DisplayRole, id);
  for (int column = 0; column < texts.size(); ++column) {
    // Example: texts {"A", "B"} go to columns 2 and 3.
    item->setText(column + 2, texts.at(column));
  }
  return item;
}

int TReportListView::HiddenValue(int column) const {
  const QList<QTreeWidgetItem*> selected = selectedItems();
  if (selected.isEmpty()) {
    // With no selection the result is -1; a row whose hidden column was never set gives 0 from
    // toInt.
    return -1;
  }
  return selected.first()->data(column, Qt::DisplayRole).toInt();
}

int TReportListView::SelectedIndex() const {
  return HiddenValue(kIndexColumn);
}

int TReportListView::SelectedID() const {
  return HiddenValue(kIDColumn);
}

bool TReportListView::SelectID(int id) {
  // A linear scan of the top-level rows; when IDs repeat, the first row with the ID is chosen.
  for (int row = 0; row < topLevelItemCount(); ++row) {
    QTreeWidgetItem* item = topLevelItem(row);
    if (item->data(kIDColumn, Qt::DisplayRole).toInt() == id) {
      // The row becomes current and selected, replacing the earlier selection in single-selection
      // mode, and is scrolled into view.
      setCurrentItem(item);
      item->setSelected(true);
      scrollToItem(item);
      return true;
    }
  }
  return false;
}

void TReportListView::SelectFirst() {
  if (QTreeWidgetItem* first = topLevelItem(0)) {
    setCurrentItem(first);
    first->setSelected(true);
    scrollToItem(first);
  }
}

void TReportListView::ShowSortColumn(int column, bool ascending) {
  header()->setSortIndicatorShown(true);
  // Qt's styles draw a downward arrow for its ascending order; the lists
  // point the arrow up for ascending, as the desktop's file lists do.
  header()->setSortIndicator(column, ascending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void TReportListView::keyPressEvent(QKeyEvent* event) {
  // Enter is taken only while a row is selected; with none, the key goes to QTreeWidget's own
  // handling.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
      !selectedItems().isEmpty()) {
    event->accept();
    emit RowActivated();
    return;
  }
  QTreeWidget::keyPressEvent(event);
}

void TReportListView::mouseDoubleClickEvent(QMouseEvent* event) {
  // The base handler runs first so the clicked row is selected before RowActivated; a double click
  // on empty space emits nothing.
  QTreeWidget::mouseDoubleClickEvent(event);
  if (event->button() == Qt::LeftButton && itemAt(event->position().toPoint())) {
    emit RowActivated();
  }
}

void TReportListView::contextMenuEvent(QContextMenuEvent* event) {
  // With no menu set, the tree widget's default handling applies.
  if (!m_popupMenu) {
    QTreeWidget::contextMenuEvent(event);
    return;
  }
  // A mouse press has already selected the row under the pointer.
  event->accept();
  // popup opens the menu at the event's global position without blocking.
  m_popupMenu->popup(event->globalPos());
}

QString SingleLine(const QString& text, const QString& separator) {
  QString line = text;
  // Windows and old Mac line ends become "\n" before the split, and empty lines are dropped, so
  // "a\r\n\r\nb" with ", " gives "a, b".
  line.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  line.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return line.split(QLatin1Char('\n'), Qt::SkipEmptyParts).join(separator);
}
