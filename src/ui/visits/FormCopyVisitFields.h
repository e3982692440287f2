#pragma once

#include "records/VisitFields.h"

#include <QDialog>

class QPushButton;
class TKuvoListView;
class TKuvoLocalSettings;

// "Kopioitavat tiedot": which fields a copy of a visit takes. A checked
// list of the visit fields (all but the date, the payment data and the
// change notes, in catalogue order) followed by "Kuvaus (laskulla)". The
// check marks start from the local settings CopyVisitField<identifier> and
// CopyVisitDescription and are stored back when the dialog closes, by OK
// or by cancel.
class TFormCopyVisitFields : public QDialog {
  Q_OBJECT

public:
  TFormCopyVisitFields(TKuvoLocalSettings& settings, QWidget* parent = nullptr);

  // Shows the dialog centred on its owner. True for OK, with the checked
  // fields in list order and whether the description is copied.
  static bool Choose(QWidget* parent, TKuvoLocalSettings& settings, TVisitFieldSet& fields,
                     bool& copyDescription);

  // The fields the list offers, in its order (the description row follows).
  static TVisitFieldSet OfferedFields();

  TVisitFieldSet CheckedFields() const;
  bool DescriptionChecked() const;

  void done(int result) override;

private:
  TKuvoLocalSettings& m_settings;
  TKuvoListView* m_list;
  QPushButton* m_buttonOk;
  QPushButton* m_buttonCancel;
};
