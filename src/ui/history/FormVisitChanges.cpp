/*
 * The visit version of the change-history window. It adds a rollback button before "Sulje" and
 * keeps the caller's restore function only while the window is open.
 */
#include "ui/history/FormVisitChanges.h"

#include "foundation/Guarded.h"
#include "foundation/Messages.h"
#include "records/Visit.h"

#include <QPushButton>

TFormVisitChanges::TFormVisitChanges(QWidget* parent)
    : TFormChanges(QStringLiteral("FormVisitChanges"), tr("Käynnin muutoshistoria"), parent),
      m_buttonRollback(new QPushButton(tr("Palauta valitun rivin tilanne"), this)) {
  m_buttonRollback->setObjectName(QStringLiteral("ButtonRollback"));
  // AddButton places the button before "Sulje" and turns its auto-default off.
  AddButton(m_buttonRollback);
  connect(m_buttonRollback, &QPushButton::clicked, this,
          Guarded([this] { ButtonRollbackClick(); }));
}

bool TFormVisitChanges::ShowChanges(TVisit& visit, std::function<bool(int row)> restore) {
  Fill(Fmt(Msg("rsvisithistory"), {QString::number(visit.ID())}), visit.CreateDate(),
       visit.ChangeDate(), visit.AddedBy(),
       ChangeHistoryRows(visit.ChangeList(), TChangeCaptions::VisitFields()));
  // The callback is held only for this showing and is cleared after exec.
  m_restore = std::move(restore);
  // Only ButtonRollbackClick calls accept(); "Sulje" and Escape reject. So true means a state was
  // restored.
  const bool restored = Execute() == QDialog::Accepted;
  m_restore = nullptr;
  return restored;
}

void TFormVisitChanges::ButtonRollbackClick() {
  // With no row selected the user is told to choose one first.
  if (m_restore && m_restore(SelectedRow())) {
    accept();
  }
}
