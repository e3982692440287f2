/*
 * The view builds and owns its TListModel and keeps the user's place across the model's resets.
 * Refill and SetRows take the selected record's ID and the focus before the reset, and Reselect
 * then selects that record again or falls back to the first row. The selection handler stores the
 * selected row's ID in m_selectedId, so SelectedID reports the record as it was when chosen, even
 * after the source has been searched again. SetCheckList and EditCells turn the same view into a
 * check list or a grid of editable cells; in grid mode Refill keeps the current cell instead, and
 * moveCursor makes Tab move from cell to cell. Enter, Return and left double clicks raise
 * RowActivated, and a right press selects its row before the popup menu opens.
 */
#include "ui/lists/KuvoListView.h"

#include "foundation/Guarded.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QStyledItemDelegate>

#include <algorithm>

namespace {

// Rows with some air above and below their text, the same in every list.
class TRowDelegate final : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;

  // The height is at least one text line plus kRowPadding above and below, so a 16-pixel font
  // gives 26-pixel rows; a taller base hint is kept as it is.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(std::max(size.height(), option.fontMetrics.height() + 2 * kRowPadding));
    return size;
  }

private:
  static constexpr int kRowPadding = 5;
};

}  // namespace

TKuvoListView::TKuvoListView(QWidget* parent) : QTreeView(parent), m_model(new TListModel(this)) {
  setModel(m_model);
  setItemDelegate(new TRowDelegate(this));
  setRootIsDecorated(false);
  setItemsExpandable(false);
  // With uniform heights the view measures one row instead of all of them, so long lists scroll
  // quickly; the delegate pads each row of text the same way.
  setUniformRowHeights(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setAllColumnsShowFocus(true);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  // The view never reorders rows itself: a header click only goes out through ColumnClicked, and
  // the owner decides the order.
  setSortingEnabled(false);
  setAlternatingRowColors(true);
  setTextElideMode(Qt::ElideRight);
  header()->setSectionsClickable(true);
  header()->setSectionsMovable(false);
  header()->setHighlightSections(false);
  header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  header()->setStretchLastSection(true);
  // The selection stays as visible when the focus is elsewhere.
  QPalette colours = palette();
  for (const QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText}) {
    colours.setColor(QPalette::Inactive, role, colours.color(QPalette::Active, role));
  }
  setPalette(colours);
  connect(header(), &QHeaderView::sectionClicked, this, &TKuvoListView::ColumnClicked);
  // The ID is read while the row still belongs to the current search; SelectedID returns this
  // stored value rather than asking the model again.
  connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, Guarded([this] {
            m_selectedId = m_model->ID(SelectedRow());
            emit SelectionChanged();
          }));
}

// Columns before the first shown one (the index and ID columns when hiddenIndexAndID) are hidden.
// With three owner columns the model has five, 0 and 1 are hidden and 2 to 4 get their widths; a
// width of 0 is not applied, and the stretched last section takes the rest.
void TKuvoListView::SetColumns(std::vector<TListColumn> columns, bool hiddenIndexAndID) {
  m_model->SetColumns(std::move(columns), hiddenIndexAndID);
  const int first = m_model->FirstShownColumn();
  for (int column = 0; column < m_model->columnCount(); ++column) {
    setColumnHidden(column, column < first);
    if (column >= first && m_model->Column(column).width > 0) {
      setColumnWidth(column, m_model->Column(column).width);
    }
  }
}

void TKuvoListView::SetSource(std::function<int()> count, std::function<int(int)> id,
                              std::function<bool(int)> dimmed) {
  m_model->SetSource(std::move(count), std::move(id), std::move(dimmed));
}

void TKuvoListView::SetCheckList(std::vector<TCheckEntry> entries) {
  m_checkEntries = std::move(entries);
  // Each function below reads m_checkEntries through this, so they see the entries as they are
  // when the row is drawn or ticked, including the owner's later changes.
  const auto entry = [this](int row) -> TCheckEntry& {
    return m_checkEntries[static_cast<size_t>(row)];
  };
  TListColumn texts(QString(), 0, false, [entry](int row) { return entry(row).text; });
  texts.checked = [entry](int row) { return entry(row).checked; };
  texts.setChecked = [entry](int row, bool checked) { entry(row).checked = checked; };
  // No hidden columns, so the model's column 0 is the text column with its check boxes.
  SetColumns({std::move(texts)}, false);
  setHeaderHidden(true);
  SetSource([this] { return static_cast<int>(m_checkEntries.size()); },
            [entry](int row) { return entry(row).id; });
  // Refill(false) selects the first entry, as the header promises.
  Refill(false);
}

void TKuvoListView::EditCells() {
  m_editCells = true;
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  setAllColumnsShowFocus(false);
  setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                  QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
  setTabKeyNavigation(true);
  setWordWrap(false);
}

// Only an open editor is handled; its text goes through commitData to the model's setData and so
// to the column's edit function, and closing it leaves the view out of the editing state.
void TKuvoListView::CommitEdit() {
  if (state() != QAbstractItemView::EditingState) {
    return;
  }
  if (QWidget* editor = indexWidget(currentIndex())) {
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
  }
}

// In grid mode the current cell is kept, its row clamped to the new last row: current row 7 with 5
// rows left becomes row 4; with no rows the row is -1 and no cell is set.
void TKuvoListView::Refill(bool keepSelection) {
  if (m_editCells) {
    const QModelIndex current = currentIndex();
    m_model->Refill();
    const int row = std::min(current.row(), RowCount() - 1);
    if (current.isValid() && row >= 0) {
      setCurrentIndex(m_model->index(row, current.column()));
    }
    return;
  }
  // Both values are taken before the reset, which drops the selection, so that Reselect can
  // restore the record and the focus afterwards.
  const bool hadFocus = hasFocus();
  const int selected = keepSelection ? SelectedID() : -1;
  m_model->Refill();
  Reselect(selected, hadFocus);
}

void TKuvoListView::SetRows(TListRows rows, bool keepSelection) {
  const bool hadFocus = hasFocus();
  const int selected = keepSelection ? SelectedID() : -1;
  m_model->SetRows(std::move(rows));
  Reselect(selected, hadFocus);
}

void TKuvoListView::Reselect(int id, bool hadFocus) {
  // The model's reset has dropped the selection without a signal.
  m_selectedId = -1;
  // A negative ID (no selection wanted) or a record no longer listed falls back to the first row;
  // on an empty list that clears the selection.
  if (id < 0 || !SelectID(id)) {
    SelectFirst();
  }
  if (hadFocus) {
    setFocus(Qt::OtherFocusReason);
  }
}

int TKuvoListView::RowCount() const {
  return m_model->rowCount();
}

// Only fully selected rows are listed; with single row selection there is at most one.
int TKuvoListView::SelectedRow() const {
  const QModelIndexList rows = selectionModel()->selectedRows();
  return rows.isEmpty() ? -1 : rows.first().row();
}

// The stored ID counts only while a row is still selected.
int TKuvoListView::SelectedID() const {
  return SelectedRow() < 0 ? -1 : m_selectedId;
}

bool TKuvoListView::SelectID(int id) {
  const int row = m_model->RowOfID(id);
  if (row < 0) {
    return false;
  }
  SelectRow(row);
  return true;
}

void TKuvoListView::SelectRow(int row) {
  // Any row out of range, including -1, clears the selection; SelectFirst on an empty list
  // therefore selects nothing.
  if (row < 0 || row >= RowCount()) {
    selectionModel()->clearSelection();
    return;
  }
  // The index is taken in the first shown column so the current cell is never a hidden one, and
  // the Rows flag selects the whole row.
  const QModelIndex index = m_model->index(row, m_model->FirstShownColumn());
  selectionModel()->setCurrentIndex(
      index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  scrollTo(index);
}

void TKuvoListView::SelectFirst() {
  SelectRow(0);
}

void TKuvoListView::ShowSortColumn(int column, bool ascending) {
  // A negative column hides the arrow.
  header()->setSortIndicatorShown(column >= 0);
  // Qt's styles draw a downward arrow for its ascending order; the lists
  // point the arrow up for ascending, as the desktop's file lists do.
  header()->setSortIndicator(column, ascending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void TKuvoListView::keyPressEvent(QKeyEvent* event) {
  // In grid mode Enter is left to the base class for editing; otherwise it is accepted so it does
  // not go on to the parent widget.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !m_editCells &&
      SelectedRow() >= 0) {
    event->accept();
    emit RowActivated();
    return;
  }
  QTreeView::keyPressEvent(event);
}

void TKuvoListView::mousePressEvent(QMouseEvent* event) {
  // The right button selects the row under the pointer first, so that the
  // popup menu acts on it.
  if (event->button() == Qt::RightButton) {
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid()) {
      SelectRow(index.row());
    }
  }
  QTreeView::mousePressEvent(event);
}

void TKuvoListView::mouseDoubleClickEvent(QMouseEvent* event) {
  // The base class handles the click first (selection, or starting an edit in grid mode);
  // RowActivated follows only for a click on a row, not on empty space.
  QTreeView::mouseDoubleClickEvent(event);
  if (event->button() == Qt::LeftButton && indexAt(event->position().toPoint()).isValid()) {
    emit RowActivated();
  }
}

void TKuvoListView::contextMenuEvent(QContextMenuEvent* event) {
  if (!m_popupMenu) {
    QTreeView::contextMenuEvent(event);
    return;
  }
  // A mouse press has already selected the row under the pointer.
  event->accept();
  m_popupMenu->popup(event->globalPos());
}

// Tab and Shift+Tab in grid mode wrap between rows. With shown columns 2 to 4, MoveNext from (3,
// 4) gives column 5, past the last, so (4, 2); MovePrevious from (0, 2) gives row -1, and the
// cursor stays on the current cell, as it does past the last row.
QModelIndex TKuvoListView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
  const QModelIndex current = currentIndex();
  if (!m_editCells || !current.isValid() || (action != MoveNext && action != MovePrevious)) {
    return QTreeView::moveCursor(action, modifiers);
  }
  // Tab and Shift+Tab go along the row to the next cell, and on to the
  // next row (or back), as in a spreadsheet; the list's tree moves down.
  const int first = m_model->FirstShownColumn();
  const int last = m_model->columnCount() - 1;
  int row = current.row();
  int column = current.column() + (action == MoveNext ? 1 : -1);
  if (column > last) {
    column = first;
    ++row;
  } else if (column < first) {
    column = last;
    --row;
  }
  if (row < 0 || row >= RowCount()) {
    return current;
  }
  return m_model->index(row, column);
}

// Windows and old Mac line ends become "\n", and blank lines are dropped: "a\r\n\r\nb" with the
// separator " " gives "a b".
QString SingleLine(const QString& text, const QString& separator) {
  QString line = text;
  line.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  line.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return line.split(QLatin1Char('\n'), Qt::SkipEmptyParts).join(separator);
}
