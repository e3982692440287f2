#pragma once

#include "records/VisitFields.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QToolButton;
class TKuvoButton;
class TKuvoComboBox;
class TKuvoDatabase;
class TKuvoEdit;
class TKuvoListView;
class TVisitType;

// The visit type dialog ("Käynnin tyyppi"): name, invoice description,
// fee and VAT as decimal numbers of the user's locale, whether the type is
// offered, the three field sets as check lists (a field belongs to at most
// one), the type of the client's next visit and a quick choice of preset
// field sets. "Tallenna" puts the values into the type; the caller saves
// it. "Peruuta" (also Escape) changes nothing.
class TVisitTypeDialog : public QDialog {
  Q_OBJECT

public:
  explicit TVisitTypeDialog(QWidget* parent = nullptr);

  // Shows the type modally, centred on the main window. On "Tallenna" the
  // type receives the values and the answer is true. A fee or VAT that is
  // not a number is shown as an error when "Tallenna" is pressed; the
  // dialog then stays open and the type is left as it was.
  bool Execute(TVisitType& type, TKuvoDatabase& database);

  // Puts the dialog's values into the type: Enabled, Name, Description,
  // Fee, VAT, the three field sets (the checked rows in list order) and
  // NextID. Raises, changing nothing, when the fee or VAT is not a number.
  void ApplyTo(TVisitType& type) const;

  // The field set of a list: its checked rows in order.
  TVisitFieldSet CheckedFields(int list) const;
  // Fills the three lists: the set's fields first, checked, in set order,
  // then every other field unchecked in catalogue order.
  void SetFieldSets(const TVisitFieldSet& fields1, const TVisitFieldSet& fields2,
                    const TVisitFieldSet& fields3);
  // Moves the selected row of a list one place (text and check mark
  // together; the selection follows; nothing happens at the ends).
  void MoveSelected(int list, bool up);

protected:
  void showEvent(QShowEvent* event) override;

private:
  void FillList(int list, const TVisitFieldSet& fields);
  // A check mark set or cleared by the user: a field checked in one list
  // is unchecked in the others.
  void FieldChecked(int list, int row);
  void DefaultFieldsChosen(int index);
  void ButtonSaveClick();

  TVisitType* m_type = nullptr;
  TKuvoEdit* m_editName;
  TKuvoEdit* m_editDescription;
  TKuvoEdit* m_editFee;
  TKuvoEdit* m_editVAT;
  QCheckBox* m_checkBoxEnabled;
  std::array<TKuvoListView*, 3> m_lists{};
  TKuvoComboBox* m_comboBoxNextVisitType;
  TKuvoComboBox* m_comboBoxDefaultFields;
  TKuvoButton* m_buttonSave;
  TKuvoButton* m_buttonCancel;
};
