/*
 * Builds the visit type form once: a grid of fields, three check lists that each have up and down
 * arrows, a preset combo and the buttons. Execute copies a visit type into the controls, lists the
 * queried types in the next-type combo and runs the dialog modally, keeping a pointer to the type
 * only while the dialog is open. Tallenna passes that type to ApplyTo and closes the dialog only
 * if ApplyTo finishes. While the user works, FieldChecked allows a field to be checked in only one
 * list, the arrows reorder a list's entries in place, and a preset refills all three lists.
 */
#include "ui/settings/VisitTypeDialog.h"

#include "foundation/Guarded.h"
#include "foundation/Messages.h"
#include "records/VisitType.h"
#include "ui/DialogPlacement.h"
#include "ui/controls/KuvoControls.h"
#include "ui/lists/KuvoListView.h"
#include "ui/settings/SettingFields.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Base sizes used in the dialog's starting size; each list's minimum width is 40 less than
// kListWidth.
constexpr int kListWidth = 232;
constexpr int kListHeight = 360;

// Object name of list 0 to 2; the suffix is list + 1, so the names run from 1 to 3 like the group
// boxes and arrow buttons.
QString ListName(int list) {
  return QStringLiteral("CheckListBoxFields%1").arg(list + 1);
}

}  // namespace

TVisitTypeDialog::TVisitTypeDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_editName(new TKuvoEdit(this)),
      m_editDescription(new TKuvoEdit(this)),
      m_editFee(new TKuvoEdit(this)),
      m_editVAT(new TKuvoEdit(this)),
      m_checkBoxEnabled(new QCheckBox(tr("Käytössä"), this)),
      m_comboBoxNextVisitType(new TKuvoComboBox(this)),
      m_comboBoxDefaultFields(new TKuvoComboBox(this)),
      m_buttonSave(new TKuvoButton(tr("Tallenna"), this)),
      m_buttonCancel(new TKuvoButton(tr("Peruuta"), this)) {
  setObjectName(QStringLiteral("FormVisitType"));
  setWindowTitle(tr("Käynnin tyyppi"));
  m_editName->setObjectName(QStringLiteral("EditName"));
  m_editDescription->setObjectName(QStringLiteral("EditDescription"));
  m_editFee->setObjectName(QStringLiteral("EditFee"));
  m_editVAT->setObjectName(QStringLiteral("EditVAT"));
  m_checkBoxEnabled->setObjectName(QStringLiteral("CheckBoxEnabled"));
  m_comboBoxNextVisitType->setObjectName(QStringLiteral("ComboBoxNextVisitType"));
  m_comboBoxDefaultFields->setObjectName(QStringLiteral("ComboBoxDefaultFields"));
  m_buttonSave->setObjectName(QStringLiteral("ButtonSave"));
  m_buttonCancel->setObjectName(QStringLiteral("ButtonCancel"));
  for (TKuvoEdit* edit : {m_editFee, m_editVAT}) {
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edit->setFixedWidth(96);
  }

  // Name, description, fee, VAT, enabled, next type and the quick choice.
  auto* fields = new QGridLayout;
  fields->setHorizontalSpacing(10);
  fields->setVerticalSpacing(8);
  // row goes up only at the last widget of a line, so the fee, the VAT and the check box all sit
  // on one grid row.
  int row = 0;
  const auto label = [this](const QString& text, QWidget* buddy) {
    auto* result = new QLabel(text, this);
    result->setBuddy(buddy);
    return result;
  };
  fields->addWidget(label(tr("Nimi"), m_editName), row, 0);
  fields->addWidget(m_editName, row++, 1, 1, 5);
  fields->addWidget(label(tr("Kuvaus (näytetään laskussa)"), m_editDescription), row, 0);
  fields->addWidget(m_editDescription, row++, 1, 1, 5);
  fields->addWidget(label(tr("Maksu"), m_editFee), row, 0);
  fields->addWidget(m_editFee, row, 1);
  fields->addWidget(label(tr("ALV%"), m_editVAT), row, 2);
  fields->addWidget(m_editVAT, row, 3);
  fields->addWidget(m_checkBoxEnabled, row++, 4);
  fields->addWidget(label(tr("Seuraavan käynnin tyyppi"), m_comboBoxNextVisitType), row, 0);
  fields->addWidget(m_comboBoxNextVisitType, row++, 1, 1, 5);
  // Column 5 takes the spare width, so the edits that span columns 1 to 5 grow while the fee and
  // VAT columns keep their fixed width; column 4 gets a minimum width for the check box.
  fields->setColumnStretch(5, 1);
  fields->setColumnMinimumWidth(4, 110);

  // The three field sets, each a check list with its arrows.
  const QString captions[] = {tr("Perustietokentät"), tr("Lisätietokentät"),
                              tr("Yhteenvetokentät")};
  auto* sets = new QHBoxLayout;
  sets->setSpacing(10);
  for (int list = 0; list < 3; ++list) {
    auto* box = new TKuvoGroupBox(captions[list], this);
    box->setObjectName(QStringLiteral("GroupBoxFields%1").arg(list + 1));
    auto* listWidget = new TKuvoListView(box);
    listWidget->setObjectName(ListName(list));
    // Low enough that the dialog fits an 800 × 600 screen.
    listWidget->setMinimumSize(kListWidth - 40, 140);
    listWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The fields with their check marks; an entry's ID is its field.
    connect(&listWidget->Model(), &TListModel::Edited, this,
            Guarded([this, list](int position, int) { FieldChecked(list, position); }));
    // m_lists is indexed 0 to 2, matching the captions and Fields1 to Fields3 in ApplyTo and
    // SetFieldSets.
    m_lists[list] = listWidget;
    auto* up = new QToolButton(box);
    auto* down = new QToolButton(box);
    up->setObjectName(QStringLiteral("ButtonFields%1Up").arg(list + 1));
    down->setObjectName(QStringLiteral("ButtonFields%1Down").arg(list + 1));
    up->setArrowType(Qt::UpArrow);
    down->setArrowType(Qt::DownArrow);
    up->setToolTip(tr("Siirrä ylös"));
    down->setToolTip(tr("Siirrä alas"));
    for (QToolButton* arrow : {up, down}) {
      arrow->setFixedSize(28, 28);
    }
    auto* arrows = new QVBoxLayout;
    arrows->setSpacing(4);
    arrows->addStretch();
    arrows->addWidget(up);
    arrows->addWidget(down);
    arrows->addStretch();
    auto* inner = new QHBoxLayout(box);
    inner->setContentsMargins(8, 8, 8, 8);
    inner->setSpacing(6);
    inner->addWidget(listWidget, 1);
    inner->addLayout(arrows);
    sets->addWidget(box, 1);

    // Each lambda captures list by value, so every pair of arrows moves rows only in its own list.
    connect(up, &QToolButton::clicked, this, Guarded([this, list] { MoveSelected(list, true); }));
    connect(down, &QToolButton::clicked, this,
            Guarded([this, list] { MoveSelected(list, false); }));
  }

  // "Valitse oletuskentät..." and the presets.
  m_comboBoxDefaultFields->addItem(tr("Valitse oletuskentät..."));
  // Combo item i + 1 holds preset i, and DefaultFieldsChosen subtracts one to find it; a preset
  // without a name message is shown as "Kaikki kentät".
  for (const TVisitFieldPreset& preset : VisitFieldPresets()) {
    m_comboBoxDefaultFields->addItem(preset.nameMessage ? Msg(preset.nameMessage)
                                                        : tr("Kaikki kentät"));
  }
  // QComboBox::activated fires only when the user makes a choice, so the setCurrentIndex(0) calls
  // elsewhere do not start a preset fill.
  connect(m_comboBoxDefaultFields, &QComboBox::activated, this,
          Guarded([this](int index) { DefaultFieldsChosen(index); }));

  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(8);
  buttons->addWidget(m_comboBoxDefaultFields);
  buttons->addStretch();
  buttons->addWidget(m_buttonSave);
  buttons->addWidget(m_buttonCancel);
  for (TKuvoButton* button : {m_buttonSave, m_buttonCancel}) {
    button->setMinimumWidth(104);
  }
  m_buttonSave->setDefault(true);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(16, 16, 16, 14);
  layout->setSpacing(14);
  layout->addLayout(fields);
  layout->addLayout(sets, 1);
  layout->addLayout(buttons);
  // Three list widths, two gaps of 10 between the boxes, 50 per box (margins 8 + 8, spacing 6 and
  // an arrow 28 wide) and 32 for the dialog's side margins: 696 + 20 + 150 + 32 = 898 wide; the
  // height is 360 + 260 = 620.
  resize(3 * kListWidth + 2 * 10 + 3 * 50 + 32, kListHeight + 260);

  connect(m_buttonSave, &QPushButton::clicked, this, Guarded([this] { ButtonSaveClick(); }));
  // Peruuta never calls ApplyTo, so the type stays as it was.
  connect(m_buttonCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TVisitTypeDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Runs on every show, after the base handler, so each time the dialog opens the cursor starts in
  // the name field.
  m_editName->setFocus(Qt::OtherFocusReason);
}

// Every control is filled again on each call, so no values are left over from an earlier type.
bool TVisitTypeDialog::Execute(TVisitType& type, TKuvoDatabase& database) {
  m_editName->setText(type.Name());
  m_editDescription->setText(type.Description());
  m_editFee->setText(HundredthsToDecimalText(type.Fee()));
  m_editVAT->setText(HundredthsToDecimalText(type.VAT()));
  m_checkBoxEnabled->setChecked(type.Enabled());
  SetFieldSets(type.Fields1(), type.Fields2(), type.Fields3());

  m_comboBoxNextVisitType->clear();
  // The first item has data 0, which ApplyTo writes as NextID if the user leaves it selected.
  m_comboBoxNextVisitType->addItem(Msg("rssamevisittype"), 0);
  TVisitTypes enabled(database);
  enabled.Query(true);
  for (int row = 0; row < enabled.Count(); ++row) {
    m_comboBoxNextVisitType->addItem(enabled.Name(row), enabled.ID(row));
  }
  // If NextID is 0, or is not among the listed IDs, findData gives -1 and std::max selects item 0.
  // For example, NextID 7 that is missing from the combo shows the first item, and saving then
  // stores 0.
  const int next = type.NextID() > 0 ? m_comboBoxNextVisitType->findData(type.NextID()) : -1;
  m_comboBoxNextVisitType->setCurrentIndex(std::max(next, 0));
  // The preset combo goes back to its prompt item.
  m_comboBoxDefaultFields->setCurrentIndex(0);

  // m_type is valid only while exec() runs; ButtonSaveClick does nothing when it is null.
  m_type = &type;
  CentreOnOwner(*this);
  const bool accepted = exec() == QDialog::Accepted;
  m_type = nullptr;
  return accepted;
}

void TVisitTypeDialog::ButtonSaveClick() {
  // accept() runs only when GuardedCall reports that ApplyTo finished; when a number cannot be
  // read, the dialog stays open.
  if (m_type != nullptr && GuardedCall([this] { ApplyTo(*m_type); })) {
    accept();
  }
}

void TVisitTypeDialog::ApplyTo(TVisitType& type) const {
  // Both numbers are read before anything is set, so that a text that is
  // not a number leaves the type untouched.
  const int fee = DecimalTextToHundredths(m_editFee->text());
  const int vat = DecimalTextToHundredths(m_editVAT->text());
  type.SetEnabled(m_checkBoxEnabled->isChecked());
  type.SetName(m_editName->text());
  type.SetDescription(m_editDescription->text());
  type.SetFee(fee);
  type.SetVAT(vat);
  // Each list is saved in its displayed order, so a reordering made with the arrows is kept.
  type.SetFields1(CheckedFields(0));
  type.SetFields2(CheckedFields(1));
  type.SetFields3(CheckedFields(2));
  type.SetNextID(m_comboBoxNextVisitType->currentData().toInt());
}

TVisitFieldSet TVisitTypeDialog::CheckedFields(int list) const {
  TVisitFieldSet fields;
  // CheckEntries is in display order, which MoveSelected changes by swapping entries.
  for (const TCheckEntry& entry : m_lists[list]->CheckEntries()) {
    if (entry.checked) {
      fields.append(static_cast<TVisitFieldType>(entry.id));
    }
  }
  return fields;
}

void TVisitTypeDialog::SetFieldSets(const TVisitFieldSet& fields1, const TVisitFieldSet& fields2,
                                    const TVisitFieldSet& fields3) {
  FillList(0, fields1);
  FillList(1, fields2);
  FillList(2, fields3);
}

// Checked fields come first in set order, then the rest in catalogue order. For example, with five
// field types and fields {3, 1}, the entries are 3 checked, 1 checked, then 0, 2 and 4 unchecked.
void TVisitTypeDialog::FillList(int list, const TVisitFieldSet& fields) {
  std::vector<TCheckEntry> entries;
  const auto add = [&entries](TVisitFieldType field, bool checked) {
    entries.push_back({field, VisitFieldCaption(field), checked});
  };
  for (TVisitFieldType field : fields) {
    add(field, true);
  }
  for (int field = 0; field < kVisitFieldTypeCount; ++field) {
    if (!fields.contains(static_cast<TVisitFieldType>(field))) {
      add(static_cast<TVisitFieldType>(field), false);
    }
  }
  m_lists[list]->SetCheckList(std::move(entries));
}

void TVisitTypeDialog::FieldChecked(int list, int row) {
  const TCheckEntry& changed = m_lists[list]->CheckEntries().at(static_cast<size_t>(row));
  // Clearing a check mark does not affect the other lists.
  if (!changed.checked) {
    return;
  }
  for (int other = 0; other < 3; ++other) {
    if (other == list) {
      continue;
    }
    // The entries are changed directly, so the model is asked to repaint afterwards to show the
    // cleared marks.
    for (TCheckEntry& entry : m_lists[other]->CheckEntries()) {
      if (entry.id == changed.id) {
        entry.checked = false;
      }
    }
    m_lists[other]->Model().Repaint();
  }
}

void TVisitTypeDialog::MoveSelected(int list, bool up) {
  TKuvoListView& view = *m_lists[list];
  std::vector<TCheckEntry>& entries = view.CheckEntries();
  const int row = view.SelectedRow();
  const int target = up ? row - 1 : row + 1;
  // Nothing happens when no row is selected or when the move would go past an end; for example,
  // row 0 moved up gives target -1.
  if (row < 0 || target < 0 || target >= static_cast<int>(entries.size())) {
    return;
  }
  std::swap(entries[static_cast<size_t>(row)], entries[static_cast<size_t>(target)]);
  // The selection follows its field.
  view.Refill(true);
}

void TVisitTypeDialog::DefaultFieldsChosen(int index) {
  // Index 0 is the prompt. Index 2, for example, selects preset 1; its sets replace the check
  // marks and order in all three lists.
  if (index <= 0) {
    return;
  }
  const TVisitFieldPreset& preset = VisitFieldPresets().at(static_cast<std::size_t>(index - 1));
  SetFieldSets(preset.fields1, preset.fields2, preset.fields3);
  // Puts the prompt back in the combo.
  m_comboBoxDefaultFields->setCurrentIndex(0);
}
