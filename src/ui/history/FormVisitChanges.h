#pragma once

#include "ui/history/FormChanges.h"

#include <functional>

class QPushButton;
class TVisit;

// "Käynnin muutoshistoria": the change history of a visit, with
// "Palauta valitun rivin tilanne", which restores the visit as it stood
// right after the selected entry, saves it and closes the window.
class TFormVisitChanges : public TFormChanges {
  Q_OBJECT

public:
  explicit TFormVisitChanges(QWidget* parent = nullptr);

  // Fills the window from the visit's entries and shows it modally.
  // "Palauta valitun rivin tilanne" calls restore with the chosen row (-1
  // for none); when it restored the state (TSession::RestoreVisit) the
  // window closes and true is returned: the caller shows the visit again.
  // An entry that cannot be read is a row saying so; its state cannot be
  // restored (restore says why).
  bool ShowChanges(TVisit& visit, std::function<bool(int row)> restore);

  QPushButton* ButtonRollback() const { return m_buttonRollback; }

private:
  void ButtonRollbackClick();

  QPushButton* m_buttonRollback;
  std::function<bool(int row)> m_restore;
};
