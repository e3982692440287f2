#include "ui/visits/FormCopyVisitFields.h"

#include "foundation/Messages.h"
#include "storage/LocalSettings.h"
#include "ui/DialogPlacement.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The row of "Kuvaus (laskulla)" holds this in place of a field.
constexpr int kDescriptionRow = -1;

// The fields marked for copying until the user chooses otherwise.
bool CopiedByDefault(TVisitFieldType field) {
  return field >= 1 && field <= 10;
}

}  // namespace

TVisitFieldSet TFormCopyVisitFields::OfferedFields() {
  TVisitFieldSet fields;
  for (int value = 1; value < kVisitFieldTypeCount; ++value) {
    if (value != vfPayment && value != vfChanges) {
      fields.append(static_cast<TVisitFieldType>(value));
    }
  }
  return fields;
}

TFormCopyVisitFields::TFormCopyVisitFields(TKuvoLocalSettings& settings, QWidget* parent)
    : QDialog(parent), m_settings(settings), m_list(new QListWidget(this)) {
  setObjectName(QStringLiteral("FormCopyVisitFields"));
  setWindowTitle(tr("Kopioitavat tiedot"));
  auto* label = new QLabel(tr("Valitse uuteen käyntiin kopioitavat tiedot"), this);
  label->setObjectName(QStringLiteral("LabelCopyFields"));
  m_list->setObjectName(QStringLiteral("CheckListBoxFields"));
  for (const TVisitFieldType field : OfferedFields()) {
    auto* item = new QListWidgetItem(VisitFieldCaption(field), m_list);
    item->setData(Qt::UserRole, static_cast<int>(field));
    const bool checked = settings.GetValue(LocalKey::CopyVisitField(VisitFieldIdentifier(field)),
                                           CopiedByDefault(field));
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
  }
  auto* description = new QListWidgetItem(Msg("rsvisitdescription"), m_list);
  description->setData(Qt::UserRole, kDescriptionRow);
  description->setCheckState(
      settings.GetValue(LocalKey::CopyVisitDescription, false) ? Qt::Checked : Qt::Unchecked);
  m_list->setMinimumHeight(m_list->sizeHintForRow(0) * (m_list->count() + 1));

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
  for (int row = 0; row < m_list->count(); ++row) {
    const QListWidgetItem* item = m_list->item(row);
    const int value = item->data(Qt::UserRole).toInt();
    if (value != kDescriptionRow && item->checkState() == Qt::Checked) {
      fields.append(static_cast<TVisitFieldType>(value));
    }
  }
  return fields;
}

bool TFormCopyVisitFields::DescriptionChecked() const {
  return m_list->item(m_list->count() - 1)->checkState() == Qt::Checked;
}

void TFormCopyVisitFields::done(int result) {
  for (int row = 0; row < m_list->count(); ++row) {
    const QListWidgetItem* item = m_list->item(row);
    const int value = item->data(Qt::UserRole).toInt();
    const bool checked = item->checkState() == Qt::Checked;
    if (value == kDescriptionRow) {
      m_settings.SetValue(LocalKey::CopyVisitDescription, checked);
    } else {
      m_settings.SetValue(
          LocalKey::CopyVisitField(VisitFieldIdentifier(static_cast<TVisitFieldType>(value))),
          checked);
    }
  }
  QDialog::done(result);
}

bool TFormCopyVisitFields::Choose(QWidget* parent, TKuvoLocalSettings& settings,
                                  TVisitFieldSet& fields, bool& copyDescription) {
  TFormCopyVisitFields dialog(settings, parent);
  CentreOnOwner(dialog);
  if (dialog.exec() != QDialog::Accepted) {
    return false;
  }
  fields = dialog.CheckedFields();
  copyDescription = dialog.DescriptionChecked();
  return true;
}
