#pragma once

// Reading and driving the program's lists (TKuvoListView) in widget tests,
// through their model as the view shows it.

#include "ui/lists/KuvoListView.h"

#include <QStringList>

// The texts of one column, top to bottom; the column numbers are the
// model's (the hidden index and ID columns count).
inline QStringList ListColumn(const TKuvoListView& list, int column) {
  QStringList texts;
  for (int row = 0; row < list.RowCount(); ++row) {
    texts.append(list.Model().index(row, column).data().toString());
  }
  return texts;
}

// The shown texts of one row, left to right (hidden columns left out).
inline QStringList ListRow(const TKuvoListView& list, int row) {
  QStringList texts;
  const TListModel& model = list.Model();
  for (int column = model.FirstShownColumn(); column < model.columnCount(); ++column) {
    texts.append(model.index(row, column).data().toString());
  }
  return texts;
}

// The title of a column.
inline QString ListTitle(const TKuvoListView& list, int column) {
  return list.Model().headerData(column, Qt::Horizontal).toString();
}

// The check mark of a row of a check list, and ticking it as a click on
// its check box does (through the model).
inline bool ListChecked(const TKuvoListView& list, int row) {
  const TListModel& model = list.Model();
  return model.index(row, model.FirstShownColumn()).data(Qt::CheckStateRole).toInt() == Qt::Checked;
}

inline void CheckListRow(TKuvoListView& list, int row, bool checked) {
  TListModel& model = list.Model();
  model.setData(model.index(row, model.FirstShownColumn()), checked ? Qt::Checked : Qt::Unchecked,
                Qt::CheckStateRole);
}
