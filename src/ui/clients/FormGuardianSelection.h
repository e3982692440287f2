#pragma once

#include "records/Clients.h"

#include <QDialog>

#include <memory>

class QPushButton;
class TKuvoDatabase;
class TKuvoEdit;
class TKuvoListView;

// "Huoltaja": finds a client by name and returns it as a guardian. The
// list shows "Nimi", "Osoite" and "Syntymäaika" of the clients whose name
// starts with the text (deleted ones left out); a click on "Osoite" or
// "Syntymäaika" sorts by it, on any other column by name, and the same
// column again reverses the order. "Valitse" (also a double click or Enter
// on a row) chooses the selected client; "Peruuta" and Escape cancel.
// Modal, centred on the main window. The dialog does not stop a client
// from being chosen as its own guardian.
class TFormGuardianSelection : public QDialog {
  Q_OBJECT

public:
  static constexpr QSize kMinimumSize{610, 265};

  TFormGuardianSelection(TKuvoDatabase& database, QWidget* parent = nullptr);
  ~TFormGuardianSelection() override;

  // Shows the dialog modally. The ID of the chosen client; 0 when no row
  // was selected or the dialog was cancelled.
  int SelectGuardian();

  // "Hae": searches with the name term and refills the list, keeping the
  // selected client selected.
  void ButtonSearchClick();
  void ListViewClientsColumnClick(int column);

  TClientSortType SortType() const { return m_sort; }
  bool SortAscending() const { return m_ascending; }

private:
  void Fill();

  TKuvoEdit* m_editName;
  QPushButton* m_buttonSearch;
  TKuvoListView* m_listViewClients;
  QPushButton* m_buttonSelect;
  QPushButton* m_buttonCancel;
  std::unique_ptr<TClients> m_clients;
  TClientSortType m_sort = cstName;
  bool m_ascending = true;
};
