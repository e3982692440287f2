/*
 * Offers the fields from OfferedFields as a checked list, followed by a description row with ID
 * -1. Each mark starts from its local setting, or from CopiedByDefault when none is stored. done
 * writes every mark back whichever way the dialog closes. Choose runs the dialog modally and reads
 * CheckedFields and DescriptionChecked only when it is accepted.
 */
#include "ui/visits/FormCopyVisitFields.h"

#include "foundation/Messages.h"
#include "storage/LocalSettings.h"
#include "ui/DialogPlacement.h"
#include "ui/lists/KuvoListView.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The entry of "Kuvaus (laskulla)" has this ID in place of a field.
constexpr int kDescriptionRow = -1;

// The fields marked for copying until the user chooses otherwise.
bool CopiedByDefault(TVisitFieldType field) {
  // Applies when no setting is stored: fields whose enum value lies from 1 to 10 start checked.
  return field >= 1 && field <= 10;
}

}  // namespace

TVisitFieldSet TFormCopyVisitFields::OfferedFields() {
  TVisitFieldSet fields;
  // Value 0 is skipped, as are vfPayment and vfChanges. All other values below
  // kVisitFieldTypeCount are offered in enum order.
  for (int value = 1; value < kVisitFieldTypeCount; ++value) {
    if (value != vfPayment && value != vfChanges) {
      fields.append(static_cast<TVisitFieldType>(value));
    }
  }
  return fields;
}

TFormCopyVisitFields::TFormCopyVisitFields(TKuvoLocalSettings& settings, QWidget* parent)
    : QDialog(parent), m_settings(settings), m_list(new TKuvoListView(this)) {
  setObjectName(QStringLiteral("FormCopyVisitFields"));
  setWindowTitle(tr("Kopioitavat tiedot"));
  auto* label = new QLabel(tr("Valitse uuteen käyntiin kopioitavat tiedot"), this);
  label->setObjectName(QStringLiteral("LabelCopyFields"));
  m_list->setObjectName(QStringLiteral("CheckListBoxFields"));
  std::vector<TCheckEntry> entries;
  for (const TVisitFieldType field : OfferedFields()) {
    entries.push_back({field, VisitFieldCaption(field),
                       settings.GetValue(LocalKey::CopyVisitField(VisitFieldIdentifier(field)),
                                         CopiedByDefault(field))});
  }
  // The description row must stay last, because DescriptionChecked reads it as back().
  entries.push_back({kDescriptionRow, Msg("rsvisitdescription"),
                     settings.GetValue(LocalKey::CopyVisitDescription, false)});
  m_list->SetCheckList(std::move(entries));
  // Leaves room for every row plus one, measured by row 0. For example, 20-pixel rows and 18
  // entries give a minimum height of 380.
  m_list->setMinimumHeight(m_list->sizeHintForRow(0) * (m_list->RowCount() + 1));

  auto* buttons = new QDialogButtonBox(this);
  m_buttonOk = buttons->addButton(tr("OK"), QDialogButtonBox::AcceptRole);
  m_buttonOk->setObjectName(QStringLiteral("ButtonOk"));
  m_buttonCancel = buttons->addButton(tr("Peruuta"), QDialogButtonBox::RejectRole);
  m_buttonCancel->setObjectName(QStringLiteral("ButtonCancel"));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(14, 12, 14, 12);
  layout->setSpacing(8);
  layout->addWidget(label);
  layout->addWidget(m_list, 1);
  layout->addWidget(buttons);
  resize(360, sizeHint().height());
}

TVisitFieldSet TFormCopyVisitFields::CheckedFields() const {
  TVisitFieldSet fields;
  for (const TCheckEntry& entry : m_list->CheckEntries()) {
    // The description row has no field value, so it is left out here and reported by
    // DescriptionChecked.
    if (entry.id != kDescriptionRow && entry.checked) {
      fields.append(static_cast<TVisitFieldType>(entry.id));
    }
  }
  return fields;
}

bool TFormCopyVisitFields::DescriptionChecked() const {
  // The list always has at least the description row, so back() has an entry to read.
  return m_list->CheckEntries().back().checked;
}

// done runs for OK, cancel and closing alike, so the marks the user set are kept in every case.
void TFormCopyVisitFields::done(int result) {
  for (const TCheckEntry& entry : m_list->CheckEntries()) {
    if (entry.id == kDescriptionRow) {
      m_settings.SetValue(LocalKey::CopyVisitDescription, entry.checked);
    } else {
      m_settings.SetValue(
          LocalKey::CopyVisitField(VisitFieldIdentifier(static_cast<TVisitFieldType>(entry.id))),
          entry.checked);
    }
  }
  QDialog::done(result);
}

bool TFormCopyVisitFields::Choose(QWidget* parent, TKuvoLocalSettings& settings,
                                  TVisitFieldSet& fields, bool& copyDescription) {
  // A dialog on the stack, freed when Choose returns.
  TFormCopyVisitFields dialog(settings, parent);
  CentreOnOwner(dialog);
  if (dialog.exec() != QDialog::Accepted) {
    // On cancel, fields and copyDescription are left as the caller passed them.
    return false;
  }
  fields = dialog.CheckedFields();
  copyDescription = dialog.DescriptionChecked();
  return true;
}
