#pragma once

#include <QStringList>
#include <QTreeWidget>

class QMenu;

// The report-style lists of the pages and windows: whole rows selected, one
// at a time, nothing edited in place, the selection kept visible when the
// list loses the focus. The first two columns may be hidden ones holding
// the row's position in its result ("Index") and the record's ID; the
// column numbers the pages use count them.
//
// The rows stay in the order they were added (the list never sorts by its
// texts); a column click only reports the column, and the owner queries
// again in the order it chooses.
class TReportListView : public QTreeWidget {
  Q_OBJECT

public:
  static constexpr int kIndexColumn = 0;
  static constexpr int kIDColumn = 1;

  explicit TReportListView(QWidget* parent = nullptr);

  // The column titles; hiddenColumns of them (from the left) are hidden.
  void SetColumns(const QStringList& titles, int hiddenColumns);
  // Adds one row whose hidden columns hold index and id.
  QTreeWidgetItem* AddRow(int index, int id, const QStringList& texts);
  // The same row, not yet added (for addTopLevelItems on long lists).
  static QTreeWidgetItem* MakeRow(int index, int id, const QStringList& texts);

  // The selected row's hidden values, -1 when no row is selected.
  int SelectedIndex() const;
  int SelectedID() const;
  // Selects the row with the ID and scrolls it into view; false when no
  // row has it.
  bool SelectID(int id);
  // Selects the first row, if any.
  void SelectFirst();
  // Shows the sort marker on a column (the marker only: nothing is sorted).
  void ShowSortColumn(int column, bool ascending);

  // The popup menu opened by the right mouse button (after the press has
  // selected the row under the pointer); not owned.
  void SetPopupMenu(QMenu* menu) { m_popupMenu = menu; }
  QMenu* PopupMenu() const { return m_popupMenu; }

signals:
  // A double click on a row, or Enter or Return while a row is selected.
  void RowActivated();
  // A click on a column title.
  void ColumnClicked(int column);

protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

private:
  int HiddenValue(int column) const;

  QMenu* m_popupMenu = nullptr;
};

// The text a list cell shows for a value of several lines: the lines
// joined by the separator.
QString SingleLine(const QString& text, const QString& separator = QStringLiteral(" "));
