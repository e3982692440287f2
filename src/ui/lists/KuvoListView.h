#pragma once

#include "ui/lists/ListModel.h"

#include <QTreeView>

class QMenu;

// An entry of a check list (TKuvoListView::SetCheckList): its ID, its text
// and whether it is checked.
struct TCheckEntry {
  int id = 0;
  QString text;
  bool checked = false;
};

// The one list of the program's pages and dialogs: a report-style view on
// a TListModel, whole rows selected one at a time (cells edited in place
// and rows ticked only where a list asks for it), every row as high as the others (so that a list
// of 200,000 rows scrolls and paints as quickly as a short one), the selection drawn as strongly
// when the list has lost the focus, dimmed rows for deleted records, and the sort arrow pointing up
// for ascending in every list.
//
// The rows stay in the order of their source (the list never sorts by its
// texts); a column click only reports the column, and the owner queries
// again in the order it chooses and shows it with ShowSortColumn.
class TKuvoListView : public QTreeView {
  Q_OBJECT

public:
  explicit TKuvoListView(QWidget* parent = nullptr);

  TListModel& Model() const { return *m_model; }

  // The columns and their widths; with hiddenIndexAndID the first two
  // (hidden) columns hold the row's position and the record's ID.
  void SetColumns(std::vector<TListColumn> columns, bool hiddenIndexAndID = true);
  void SetSource(std::function<int()> count, std::function<int(int row)> id,
                 std::function<bool(int row)> dimmed = {});
  // Shows the rows again from the source. With keepSelection the record
  // selected before is selected again (and scrolled to); otherwise, or when
  // it is gone, the first row. A list that had the keyboard focus keeps it.
  void Refill(bool keepSelection);
  // Rows prepared by the owner, selected as Refill does.
  void SetRows(TListRows rows, bool keepSelection);

  int RowCount() const;
  // The selected row and its record's ID (as it was when the row was
  // selected); -1 when no row is selected.
  int SelectedRow() const;
  int SelectedID() const;
  // Selects the row of the record and scrolls to it; false when it is not
  // listed.
  bool SelectID(int id);
  void SelectRow(int row);
  void SelectFirst();
  // The sort arrow on the column: up for ascending, down for descending.
  void ShowSortColumn(int column, bool ascending);

  // Makes the list a check list of fixed entries (the fields to copy or
  // export): one column of texts without a title, each with a check box
  // that a click or Space ticks. The first entry is selected.
  void SetCheckList(std::vector<TCheckEntry> entries);
  // The entries with their check marks as the user left them. The owner
  // may change them (and then calls Model().Repaint(), or Refill(true)
  // after moving entries).
  const std::vector<TCheckEntry>& CheckEntries() const { return m_checkEntries; }
  std::vector<TCheckEntry>& CheckEntries() { return m_checkEntries; }

  // Makes the list a grid of cells (the payment rows typed in by hand):
  // cells, and ranges of them, are selected instead of rows; typing, F2 or
  // a double click edits the cell of a column that has an edit function;
  // Tab moves to the next cell. Refilling keeps the current cell.
  void EditCells();
  // Ends an edit in progress, storing what was typed.
  void CommitEdit();

  // The popup menu opened by the right mouse button, after the press has
  // selected the row under the pointer; not owned.
  void SetPopupMenu(QMenu* menu) { m_popupMenu = menu; }

signals:
  // A double click on a row, or Enter or Return while a row is selected.
  void RowActivated();
  // A click on a column title (the model's column number).
  void ColumnClicked(int column);
  // Another row is selected (or none).
  void SelectionChanged();

protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;

private:
  void Reselect(int id, bool hadFocus);

  TListModel* m_model;
  QMenu* m_popupMenu = nullptr;
  bool m_editCells = false;
  std::vector<TCheckEntry> m_checkEntries;
  // The record of the selected row, taken when it was selected: the
  // source may already hold another search when the list is refilled.
  int m_selectedId = -1;
};

// The text a list cell shows for a value of several lines: the lines
// joined by the separator.
QString SingleLine(const QString& text, const QString& separator = QStringLiteral(" "));
