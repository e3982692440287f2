/*
 * The model copies no rows from a source: each Refill reads the count into m_rowCount, and the
 * text, ID, colour and check state of each cell are asked of the source and column functions when
 * the view draws it. SetRows instead keeps the owner's TListRows and points the count, ID and
 * dimmed functions at them; texts then come from the stored string lists, and those rows are not
 * editable or checkable. Column and source changes reset the model, whereas Repaint only reports
 * changed data. Listed guards each read against a source that has shrunk since the last Refill.
 */
#include "ui/lists/ListModel.h"

#include <QApplication>
#include <QPalette>

#include <algorithm>

TListModel::TListModel(QObject* parent) : QAbstractTableModel(parent) {}

void TListModel::SetColumns(std::vector<TListColumn> columns, bool hiddenIndexAndID) {
  // A reset, because columnCount depends on the columns and on m_hidden.
  beginResetModel();
  m_columns = std::move(columns);
  m_hidden = hiddenIndexAndID;
  endResetModel();
}

// Column numbers count the hidden columns: with them, column 3 is m_columns[1]. A hidden or
// out-of-range column makes at() throw std::out_of_range, so callers check FirstShownColumn first.
const TListColumn& TListModel::Column(int column) const {
  return m_columns.at(static_cast<size_t>(column - FirstShownColumn()));
}

void TListModel::SetSource(std::function<int()> count, std::function<int(int)> id,
                           std::function<bool(int)> dimmed) {
  m_count = std::move(count);
  m_id = std::move(id);
  m_dimmed = std::move(dimmed);
  // Text goes back to the columns' text functions; rows stored by an earlier SetRows stay in
  // m_rows but are no longer read.
  m_ownRows = false;
  Refill();
}

void TListModel::SetRows(TListRows rows) {
  m_rows = std::move(rows);
  m_ownRows = true;
  // These functions read m_rows through this; Add keeps ids, texts and dimmed the same length, so
  // each row has an entry in all three.
  m_count = [this] { return static_cast<int>(m_rows.ids.size()); };
  m_id = [this](int row) { return m_rows.ids[static_cast<size_t>(row)]; };
  m_dimmed = [this](int row) { return m_rows.dimmed[static_cast<size_t>(row)]; };
  Refill();
}

void TListModel::Refill() {
  beginResetModel();
  // Without a count function the list has no rows.
  m_rowCount = m_count ? m_count() : 0;
  endResetModel();
}

void TListModel::Repaint() {
  // Only a dataChanged over the whole table, with no reset, so the selection, current cell and an
  // open editor survive; an empty table sends nothing.
  if (m_rowCount > 0 && columnCount() > 0) {
    emit dataChanged(index(0, 0), index(m_rowCount - 1, columnCount() - 1));
  }
}

bool TListModel::Listed(int row) const {
  // The source may have been searched again before the list was refilled:
  // a row it no longer has shows nothing.
  return row >= 0 && row < m_rowCount && m_count && row < m_count();
}

int TListModel::ID(int row) const {
  return Listed(row) ? m_id(row) : -1;
}

// A linear search over the rows both counted and still in the source; the first row with the ID
// wins when IDs repeat.
int TListModel::RowOfID(int id) const {
  const int count = m_count ? std::min(m_rowCount, m_count()) : 0;
  for (int row = 0; row < count; ++row) {
    if (m_id(row) == id) {
      return row;
    }
  }
  return -1;
}

bool TListModel::Dimmed(int row) const {
  return m_dimmed && Listed(row) && m_dimmed(row);
}

QString TListModel::Text(int row, int column) const {
  if (!Listed(row)) {
    return QString();
  }
  // The index column shows the row's position, the ID column the record's ID.
  if (m_hidden && column == kIndexColumn) {
    return QString::number(row);
  }
  if (m_hidden && column == kIDColumn) {
    return QString::number(m_id(row));
  }
  const TListColumn* definition = ShownColumn(column);
  if (!definition) {
    return QString();
  }
  if (m_ownRows) {
    // QStringList::value gives an empty text for a missing column: a row with two texts under
    // three columns shows its third cell empty.
    return m_rows.texts[static_cast<size_t>(row)].value(column - FirstShownColumn());
  }
  return definition->text ? definition->text(row) : QString();
}

const TListColumn* TListModel::ShownColumn(int column) const {
  const int shown = column - FirstShownColumn();
  if (shown < 0 || shown >= static_cast<int>(m_columns.size())) {
    return nullptr;
  }
  return &m_columns[static_cast<size_t>(shown)];
}

int TListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : m_rowCount;
}

int TListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : FirstShownColumn() + static_cast<int>(m_columns.size());
}

QVariant TListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) {
    return {};
  }
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
      return Text(index.row(), index.column());
    case Qt::ForegroundRole: {
      // Dimming wins over a column's own colour.
      if (Dimmed(index.row())) {
        return QApplication::palette().brush(QPalette::Disabled, QPalette::Text);
      }
      const TListColumn* column = ShownColumn(index.column());
      if (column && column->colour && Listed(index.row())) {
        const QColor colour = column->colour(index.row());
        if (colour.isValid()) {
          return colour;
        }
      }
      return {};
    }
    case Qt::CheckStateRole: {
      const TListColumn* column = ShownColumn(index.column());
      // Without a checked function no check state is returned, so no box is drawn.
      if (column && column->checked && Listed(index.row())) {
        return column->checked(index.row()) ? Qt::Checked : Qt::Unchecked;
      }
      return {};
    }
    case Qt::ToolTipRole:
      if (!m_dimmedToolTip.isEmpty() && Dimmed(index.row())) {
        return m_dimmedToolTip;
      }
      return {};
    case Qt::TextAlignmentRole:
      // Hidden columns are tested first, because Column throws for them.
      if (index.column() >= FirstShownColumn() && Column(index.column()).alignRight) {
        return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
      }
      return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    default:
      return {};
  }
}

// Editing needs an edit function, ticking needs both check functions, and rows from SetRows get
// neither.
Qt::ItemFlags TListModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags flags = QAbstractTableModel::flags(index);
  const TListColumn* column = index.isValid() ? ShownColumn(index.column()) : nullptr;
  if (column && column->edit && !m_ownRows) {
    flags |= Qt::ItemIsEditable;
  }
  if (column && column->checked && column->setChecked && !m_ownRows) {
    flags |= Qt::ItemIsUserCheckable;
  }
  return flags;
}

bool TListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  const TListColumn* column = index.isValid() ? ShownColumn(index.column()) : nullptr;
  if (!column || m_ownRows || !Listed(index.row())) {
    return false;
  }
  if (role == Qt::EditRole && column->edit) {
    column->edit(index.row(), value.toString());
  } else if (role == Qt::CheckStateRole && column->setChecked) {
    // The check state arrives as an integer, and only Qt::Checked counts as ticked.
    column->setChecked(index.row(), value.toInt() == Qt::Checked);
  } else {
    return false;
  }
  // Edited follows dataChanged, so the owner sees the cell already redrawn.
  emit dataChanged(index, index);
  emit Edited(index.row(), index.column());
  return true;
}

// Vertical headers have no data; the hidden columns are titled "Index" and "ID".
QVariant TListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal) {
    return {};
  }
  if (role == Qt::DisplayRole) {
    if (m_hidden && section == kIndexColumn) {
      return QStringLiteral("Index");
    }
    if (m_hidden && section == kIDColumn) {
      return QStringLiteral("ID");
    }
    return section >= FirstShownColumn() ? Column(section).title : QString();
  }
  if (role == Qt::TextAlignmentRole && section >= FirstShownColumn() &&
      Column(section).alignRight) {
    return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
  }
  return {};
}
