#pragma once

#include <QWidget>

#include <functional>

class TKuvoButton;
class TKuvoListView;
class TKuvoDatabase;
class TVisitTypeDialog;

// The settings tab "Käynnin tyypit ja oletusmaksut": every visit type,
// enabled or not, in list order, with "Ylös" and "Alas" beside the list and
// "Muokkaa...", "Lisää...", "Kopioi...", "Poista..." and "Palauta
// oletukset..." below it. A double click or Enter on a row edits it. After
// every change the list is read again from the database and the changed
// type stays selected.
class TVisitTypesFrame : public QWidget {
  Q_OBJECT

public:
  explicit TVisitTypesFrame(TKuvoDatabase& database, QWidget* parent = nullptr);

  // Reads the list again, keeping the selected type selected (the given
  // one when its ID is above 0, else the first row).
  void Refill(int selectId = 0);

  // The selected type's ID, 0 for none.
  int SelectedId() const;

  void ButtonVisitTypeUpClick() { Move(true); }
  void ButtonVisitTypeDownClick() { Move(false); }
  void ButtonEditVisitTypeClick();
  void ButtonAddVisitTypeClick();
  void ButtonCopyVisitTypeClick();
  void ButtonDeleteVisitTypeClick();
  void ButtonResetVisitTypesClick();

  // The dialog the buttons open (created on first use).
  TVisitTypeDialog& Dialog();

private:
  void Move(bool up);
  void UpdateButtons();

  TKuvoDatabase& m_database;
  TKuvoListView* m_list;
  TKuvoButton* m_buttonUp;
  TKuvoButton* m_buttonDown;
  TKuvoButton* m_buttonEdit;
  TKuvoButton* m_buttonAdd;
  TKuvoButton* m_buttonCopy;
  TKuvoButton* m_buttonDelete;
  TKuvoButton* m_buttonReset;
  TVisitTypeDialog* m_dialog = nullptr;
};
