#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QStringList>

#include <functional>
#include <vector>

// One column of a list: its title, its width in pixels (0: the rest of the
// list's width), numbers aligned right, and the text of a row. A column
// with an edit function is edited in place (in a list on a source, see
// TKuvoListView::EditCells): the function stores the typed text of a row.
// A colour function gives a cell's own text colour (an invalid colour:
// the list's). A column with a checked function shows a check box in each
// row, which the user can tick when the column also has a setChecked
// function (again in a list on a source).
struct TListColumn {
  TListColumn(QString columnTitle, int columnWidth = 0, bool right = false,
              std::function<QString(int row)> rowText = {})
      : title(std::move(columnTitle)),
        width(columnWidth),
        alignRight(right),
        text(std::move(rowText)) {}

  QString title;
  int width = 0;
  bool alignRight = false;
  std::function<QString(int row)> text;
  std::function<void(int row, const QString& text)> edit;
  std::function<QColor(int row)> colour;
  std::function<bool(int row)> checked;
  std::function<void(int row, bool checked)> setChecked;
};

// The rows of a list prepared by its owner: the record ID of each, its
// texts (one per column, after the hidden ones) and whether it is drawn
// dimmed (a deleted record, a disabled type).
struct TListRows {
  std::vector<int> ids;
  std::vector<QStringList> texts;
  std::vector<bool> dimmed;

  void Add(int id, QStringList rowTexts, bool rowDimmed = false) {
    ids.push_back(id);
    texts.push_back(std::move(rowTexts));
    dimmed.push_back(rowDimmed);
  }

  // One row per text, of one column, each with its position as its ID: a
  // list of names that are addressed by their place in the list.
  static TListRows Positions(const QStringList& names) {
    TListRows rows;
    for (int position = 0; position < names.size(); ++position) {
      rows.Add(position, {names[position]});
    }
    return rows;
  }
};

// The table behind every list of the program (TKuvoListView). The rows are
// read from a source when they are shown, never copied: a search result of
// 200,000 rows lists as fast as one of ten. With the hidden columns, column
// 0 holds the row's position in its source ("Index") and column 1 its
// record's ID, and the owner's columns follow (the column numbers the
// pages' sorting uses count them). A dimmed row is drawn in the disabled
// text colour, the one way the lists show deleted records.
class TListModel : public QAbstractTableModel {
  Q_OBJECT

public:
  static constexpr int kIndexColumn = 0;
  static constexpr int kIDColumn = 1;

  explicit TListModel(QObject* parent = nullptr);

  void SetColumns(std::vector<TListColumn> columns, bool hiddenIndexAndID);
  bool HasHiddenColumns() const { return m_hidden; }
  int FirstShownColumn() const { return m_hidden ? 2 : 0; }
  const TListColumn& Column(int column) const;

  // The rows come from the source: how many there are, each one's record
  // ID and whether it is dimmed (optional). Refill after it changed.
  void SetSource(std::function<int()> count, std::function<int(int row)> id,
                 std::function<bool(int row)> dimmed = {});
  // Rows prepared by the owner; their texts are the columns' texts (the
  // columns' own text functions are not used). Refills at once.
  void SetRows(TListRows rows);
  // The source has changed: every row again.
  void Refill();
  // The texts of the rows have changed, their number and records not:
  // shown again without losing the current cell or an open editor.
  void Repaint();
  // The tooltip over a dimmed row (what the dimming means); none when
  // empty.
  void SetDimmedToolTip(QString text) { m_dimmedToolTip = std::move(text); }

  int ID(int row) const;
  // The row of the record, -1 when it is not listed.
  int RowOfID(int id) const;
  bool Dimmed(int row) const;
  QString Text(int row, int column) const;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

signals:
  // A cell was edited in place (or its check box ticked) and its column's
  // function has stored it.
  void Edited(int row, int column);

private:
  bool Listed(int row) const;
  // The definition of a shown column, nullptr for a hidden one.
  const TListColumn* ShownColumn(int column) const;

  std::vector<TListColumn> m_columns;
  bool m_hidden = true;
  std::function<int()> m_count;
  std::function<int(int)> m_id;
  std::function<bool(int)> m_dimmed;
  QString m_dimmedToolTip;
  TListRows m_rows;
  bool m_ownRows = false;
  int m_rowCount = 0;
};
