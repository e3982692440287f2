/*
 * Shows every visit type in a list and offers buttons to move, edit, add, copy, delete and reset
 * to defaults. Each action works on the database through TVisitType or TVisitTypes, then Refill
 * reads the whole list again and selects a row by ID. Edits use a single TVisitTypeDialog that is
 * created on first use; the dialog only fills the record, and this frame saves it. The buttons
 * that need a selection are enabled only while a row is selected.
 */
#include "ui/settings/VisitTypesFrame.h"

#include "foundation/Guarded.h"
#include "foundation/UserInteraction.h"
#include "records/VisitType.h"
#include "ui/controls/FlowLayout.h"
#include "ui/controls/KuvoControls.h"
#include "ui/controls/PageLook.h"
#include "ui/lists/KuvoListView.h"
#include "ui/settings/SettingFields.h"
#include "ui/settings/VisitTypeDialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLocale>
#include <QVBoxLayout>

namespace {

// The list's columns after its hidden ones.
enum TColumn { colEnabled = 2, colName, colDescription, colFee, colVat };

TKuvoButton* Button(const QString& text, const char* name, QWidget* parent) {
  auto* button = new TKuvoButton(text, parent);
  PageLook::SetupButton(*button, name);
  return button;
}

// Converts hundredths to a locale-formatted number with two decimals; for example, 1250 becomes
// "12,50" in a Finnish locale and "12.50" in an English one.
QString MoneyText(int cents) {
  return QLocale().toString(cents / 100.0, 'f', 2);
}

}  // namespace

TVisitTypesFrame::TVisitTypesFrame(TKuvoDatabase& database, QWidget* parent)
    : QWidget(parent),
      m_database(database),
      m_list(new TKuvoListView(this)),
      m_buttonUp(Button(tr("Ylös"), "ButtonVisitTypeUp", this)),
      m_buttonDown(Button(tr("Alas"), "ButtonVisitTypeDown", this)),
      m_buttonEdit(Button(tr("Muokkaa..."), "ButtonEditVisitType", this)),
      m_buttonAdd(Button(tr("Lisää..."), "ButtonAddVisitType", this)),
      m_buttonCopy(Button(tr("Kopioi..."), "ButtonCopyVisitType", this)),
      m_buttonDelete(Button(tr("Poista..."), "ButtonDeleteVisitType", this)),
      m_buttonReset(Button(tr("Palauta oletukset..."), "ButtonResetVisitTypes", this)) {
  setObjectName(QStringLiteral("FrameVisitTypes"));
  m_list->setObjectName(QStringLiteral("ListViewVisitTypes"));
  m_list->SetColumns({{tr("Käytössä"), 90},
                      {tr("Nimi"), 260},
                      {tr("Kuvaus"), 0},
                      {tr("Maksu"), 80, true},
                      {tr("ALV%"), 60, true}});
  // The header cannot be clicked; the rows keep the order the query returns, and that order is
  // what the up and down buttons change.
  m_list->header()->setSectionsClickable(false);
  m_list->header()->setStretchLastSection(false);
  // The name and the description share the room the figures leave, so
  // that neither is squeezed to a few letters in a narrow window.
  m_list->header()->setSectionResizeMode(colName, QHeaderView::Stretch);
  m_list->header()->setSectionResizeMode(colDescription, QHeaderView::Stretch);

  auto* side = new QVBoxLayout;
  side->setSpacing(6);
  side->addWidget(m_buttonUp);
  side->addWidget(m_buttonDown);
  side->addStretch();
  auto* top = new QHBoxLayout;
  top->setSpacing(8);
  top->addWidget(m_list, 1);
  top->addLayout(side);
  TFlowLayout* bottom = PageLook::ButtonRow();
  for (TKuvoButton* button : {m_buttonEdit, m_buttonAdd, m_buttonCopy, m_buttonDelete}) {
    bottom->addWidget(button);
  }
  bottom->AddStretch();
  bottom->addWidget(m_buttonReset);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  layout->addLayout(top, 1);
  layout->addLayout(bottom);

  connect(m_buttonUp, &QPushButton::clicked, this, Guarded([this] { ButtonVisitTypeUpClick(); }));
  connect(m_buttonDown, &QPushButton::clicked, this,
          Guarded([this] { ButtonVisitTypeDownClick(); }));
  connect(m_buttonEdit, &QPushButton::clicked, this,
          Guarded([this] { ButtonEditVisitTypeClick(); }));
  connect(m_buttonAdd, &QPushButton::clicked, this, Guarded([this] { ButtonAddVisitTypeClick(); }));
  connect(m_buttonCopy, &QPushButton::clicked, this,
          Guarded([this] { ButtonCopyVisitTypeClick(); }));
  connect(m_buttonDelete, &QPushButton::clicked, this,
          Guarded([this] { ButtonDeleteVisitTypeClick(); }));
  connect(m_buttonReset, &QPushButton::clicked, this,
          Guarded([this] { ButtonResetVisitTypesClick(); }));
  connect(m_list, &TKuvoListView::RowActivated, this,
          Guarded([this] { ButtonEditVisitTypeClick(); }));
  connect(m_list, &TKuvoListView::SelectionChanged, this, Guarded([this] { UpdateButtons(); }));
  // The list starts empty, so the buttons that need a selection start disabled.
  UpdateButtons();
}

// The dialog is created once, parented to the top-level window, and reused for every edit, add and
// copy.
TVisitTypeDialog& TVisitTypesFrame::Dialog() {
  if (!m_dialog) {
    m_dialog = new TVisitTypeDialog(window());
  }
  return *m_dialog;
}

void TVisitTypesFrame::Refill(int selectId) {
  // A positive selectId wins; otherwise the ID selected before the refill is selected again.
  const int keep = selectId > 0 ? selectId : SelectedId();
  TVisitTypes types(m_database);
  types.Query(false);
  TListRows rows;
  for (int row = 0; row < types.Count(); ++row) {
    rows.Add(types.ID(row),
             {VisitTypeEnabledText(types.Enabled(row)), types.Name(row), types.Description(row),
              MoneyText(types.Fee(row)), HundredthsToDecimalText(types.VAT(row))},
             !types.Enabled(row));
  }
  m_list->SetRows(std::move(rows), false);
  if (keep > 0) {
    m_list->SelectID(keep);
  }
  UpdateButtons();
}

int TVisitTypesFrame::SelectedId() const {
  // No selection gives a negative ID, which is clamped to 0, so callers test id <= 0.
  return std::max(m_list->SelectedID(), 0);
}

void TVisitTypesFrame::UpdateButtons() {
  const bool selected = m_list->SelectedRow() >= 0;
  for (TKuvoButton* button :
       {m_buttonUp, m_buttonDown, m_buttonEdit, m_buttonCopy, m_buttonDelete}) {
    button->setEnabled(selected);
  }
}

void TVisitTypesFrame::Move(bool up) {
  const int row = m_list->SelectedRow();
  if (row < 0) {
    return;
  }
  const int id = SelectedId();
  TVisitTypes types(m_database);
  types.Query(false);
  // The list row is used as the index into a fresh query, which assumes both are in the same
  // order; refilling with id keeps the moved type selected.
  if (types.MoveType(row, up) >= 0) {
    Refill(id);
  }
}

void TVisitTypesFrame::ButtonEditVisitTypeClick() {
  const int id = SelectedId();
  if (id <= 0) {
    return;
  }
  TVisitType type(m_database, id);
  if (Dialog().Execute(type, m_database)) {
    type.Save();
  }
  // The list is refilled even after Peruuta, and the same type is selected again.
  Refill(id);
}

void TVisitTypesFrame::ButtonAddVisitTypeClick() {
  TVisitType type(m_database);
  if (Dialog().Execute(type, m_database)) {
    type.Save();
  }
  // Refill treats an ID that is not positive like -1 and keeps the current selection.
  Refill(type.ID());
}

void TVisitTypesFrame::ButtonCopyVisitTypeClick() {
  const int id = SelectedId();
  if (id <= 0) {
    return;
  }
  TVisitType type(m_database, id);
  // The copy's name is set before the dialog opens, so the user sees it and can change it; after
  // SaveAsCopy, type.ID() selects the new copy.
  type.SetName(VisitTypeCopyName(type.Name()));
  if (Dialog().Execute(type, m_database)) {
    type.SaveAsCopy();
    Refill(type.ID());
    return;
  }
  Refill(id);
}

void TVisitTypesFrame::ButtonDeleteVisitTypeClick() {
  const int id = SelectedId();
  if (id <= 0) {
    return;
  }
  if (!UserInteraction().AskYesNo(tr("Poista käynnin tyyppi"),
                                  tr("Poistetaanko valittu käynnin tyyppi?"))) {
    return;
  }
  // The row is saved before the delete. For example, deleting row 4 of 5 leaves 4 rows, and min(4,
  // 3) selects row 3.
  const int row = m_list->SelectedRow();
  TVisitType(m_database, id).Delete();
  // The row that takes the deleted one's place is selected.
  Refill(-1);
  if (m_list->RowCount() > 0) {
    m_list->SelectRow(std::min(row, m_list->RowCount() - 1));
  }
}

void TVisitTypesFrame::ButtonResetVisitTypesClick() {
  if (!UserInteraction().AskYesNo(
          tr("Käynnin tyyppien oletusasetukset"),
          tr("Palautetaanko käynnin tyypit oletusasetuksiin? Kaikki muutokset tällä sivulla "
             "näkyviin asetuksiin menetetään."))) {
    return;
  }
  TVisitTypes(m_database).ResetToDefaults();
  // -1 keeps the type that was selected, if it still exists after the reset.
  Refill(-1);
}
