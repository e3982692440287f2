#pragma once

#include "foundation/DateTime.h"
#include "records/ChangeLines.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <vector>

class QHBoxLayout;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TKuvoListView;

// One row of a change-history window.
struct TChangeHistoryRow {
  TDateTime date;     // the entry's date as stored (the database's UTC time)
  QString userName;   // always empty: the program records no users
  QStringList lines;  // the readable change lines, one per field
};

// The window the three change histories share: the record's "Lisätty",
// "Muokattu" and "Lisääjä" at the top, the list of entries ("Päivämäärä",
// "Käyttäjä", "Muutokset" with the entry's lines on one line), newest
// first, the lines of the selected entry in a box below, and "Sulje" (also Escape). Modal, centred
// on the window it belongs to.
//
// The entry dates are stored in UTC; the list shows them in local time, as
// "Lisätty" and "Muokattu" are.
class TFormChanges : public QDialog {
  Q_OBJECT

public:
  // Fills the window: the caption, the record's dates and one row per
  // entry in the given order. Nothing is selected afterwards.
  void Fill(const QString& caption, TDateTime createDate, TDateTime changeDate,
            const QString& addedBy, const std::vector<TChangeHistoryRow>& rows);

  // The selected entry's position in the list, -1 for none.
  int SelectedRow() const;

  QLineEdit* EditCreateDate() const { return m_editCreateDate; }
  QLineEdit* EditChangeDate() const { return m_editChangeDate; }
  QLineEdit* EditAddedBy() const { return m_editAddedBy; }
  TKuvoListView* ListViewChanges() const { return m_listViewChanges; }
  QPlainTextEdit* MemoChanges() const { return m_memoChanges; }
  QPushButton* ButtonClose() const { return m_buttonClose; }

  // The local time of a moment stored in UTC.
  static TDateTime UtcToLocal(TDateTime utc);

protected:
  TFormChanges(const QString& objectName, const QString& caption, QWidget* parent);

  // Shows the window modally, centred on its owner.
  int Execute();
  // The row of buttons at the bottom; derived windows put theirs before
  // "Sulje".
  void AddButton(QPushButton* button);

private:
  void ListViewChangesSelectItem();

  QLineEdit* m_editCreateDate;
  QLineEdit* m_editChangeDate;
  QLineEdit* m_editAddedBy;
  TKuvoListView* m_listViewChanges;
  QPlainTextEdit* m_memoChanges;
  QHBoxLayout* m_buttonRow;
  QPushButton* m_buttonClose;
  std::vector<QString> m_texts;
};

// The rows of a record's entries, newest first, each field under its
// caption with readable values; an entry that cannot be read is a row
// saying so.
template <typename TEntry>
std::vector<TChangeHistoryRow> ChangeHistoryRows(const std::vector<TEntry>& entries,
                                                 const TChangeFields& fields) {
  std::vector<TChangeHistoryRow> rows;
  rows.reserve(entries.size());
  for (const TEntry& entry : entries) {
    rows.push_back({entry.Date(), entry.UserName(), ReadableChangeLines(entry, fields)});
  }
  return rows;
}
