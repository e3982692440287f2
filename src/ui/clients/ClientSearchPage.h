#pragma once

#include "printouts/PrintPages.h"
#include "ui/main/PagePanel.h"

class QCheckBox;
class QPushButton;
class TKuvoDateEdit;
class TKuvoEdit;

// Page 2 (PanelClientSearch): the client search terms "Nimi", "Osoite",
// "Puhelinnumero", "Sähköposti", "Henkilötunnus", "Ammatti", "Käynnin syy",
// the visit dates "Käynyt ajalla" and "Laskuttamattomia käyntejä", with
// "Hae" (also Enter in any of the seven text fields), "Tyhjennä hakuehdot"
// and "Lisää asiakas".
class TClientSearchPage : public TPagePanel {
  Q_OBJECT

public:
  explicit TClientSearchPage(QWidget* parent = nullptr);

  QWidget* FocusControl(TPageNumber page) const override;

  // The terms as the fields hold them (ShowDeleted left false) and the
  // uninvoiced check box.
  TClientSearchTerms Terms() const;
  bool UninvoicedOnly() const;

  // "Hae" (and Enter in a text field): asks for the search.
  void ButtonSearchClick();
  // Empties the seven fields and both dates and clears the check box; does
  // not search.
  void ButtonClearSearchTermsClick();

signals:
  // "Hae" and "Lisää asiakas": the window runs the search with the terms
  // (TClientPages::Search) and adds a client.
  void SearchRequested();
  void AddClientRequested();

private:
  TKuvoEdit* m_editName;
  TKuvoEdit* m_editAddress;
  TKuvoEdit* m_editPhone;
  TKuvoEdit* m_editEmail;
  TKuvoEdit* m_editIdentityNumber;
  TKuvoEdit* m_editOccupation;
  TKuvoEdit* m_editVisitReason;
  TKuvoDateEdit* m_dateVisitBegin;
  TKuvoDateEdit* m_dateVisitEnd;
  QCheckBox* m_checkUninvoiced;
  QPushButton* m_buttonSearch;
  QPushButton* m_buttonClear;
  QPushButton* m_buttonAddClient;
};
