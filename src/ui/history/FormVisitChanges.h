#pragma once

#include "ui/history/FormChanges.h"

class QPushButton;
class TVisit;

// "Käynnin muutoshistoria": the change history of a visit, with
// "Palauta valitun rivin tilanne", which restores the visit as it stood
// right after the selected entry, saves it and closes the window.
class TFormVisitChanges : public TFormChanges {
  Q_OBJECT

public:
  explicit TFormVisitChanges(QWidget* parent = nullptr);

  // Fills the window from the visit's entries and shows it modally. True
  // when the user restored a state: the visit has been saved with it and
  // the caller shows the visit again. An entry that cannot be read is a
  // row saying so; its state cannot be restored (the visit says why).
  bool ShowChanges(TVisit& visit);

  QPushButton* ButtonRollback() const { return m_buttonRollback; }

private:
  void ButtonRollbackClick();

  QPushButton* m_buttonRollback;
  TVisit* m_visit = nullptr;
};
