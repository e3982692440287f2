#pragma once

#include "records/Clients.h"
#include "ui/main/PageHost.h"
#include "ui/main/PagePanel.h"

class QAction;
class QCheckBox;
class QLineEdit;
class QMenu;
class QPushButton;
class TClientExportDialog;
class TKuvoListView;

// Page 3 (PanelClientList): the result of the client search (the main
// window's TClients) with "Löytyneitä" and "Näytä myös poistetut
// asiakkaat" above, and "Näytä", "Lisää asiakas", "Tulosta...", the three
// invoice commands and "Vie tietoja..." below.
//
// Columns, counted from 0 with the hidden ones: 0 "Index", 1 "ID",
// 2 "Nimi", 3 "Ensimmäinen käynti", 4 "Viimeisin käynti", 5 unnamed and
// empty, 6 "poistettu" for deleted clients. A click on column 3, 4, 5 or 6
// sorts by first visit, last visit, name or the deleted mark, any other
// column by name; the column of the current order reverses it.
class TClientListPage : public TPagePanel {
  Q_OBJECT

public:
  explicit TClientListPage(const TPageContext& context, QWidget* parent = nullptr);
  ~TClientListPage() override;

  void Refresh(TPageNumber page) override;
  QWidget* FocusControl(TPageNumber page) const override;

  // Refills the list from the search result. With keepSelection the row of
  // the client selected before is selected again (and scrolled into view);
  // otherwise, or when it is gone, the first row. A list that had the
  // keyboard focus keeps it.
  void Fill(bool keepSelection);
  // Runs the search again with its terms and the current order, and
  // refills keeping the selection.
  void Requery();

  bool ShowDeleted() const;
  // The ID of the selected row's client, -1 for none.
  int SelectedClientID() const;

  void ListViewClientsColumnClick(int column);
  // "Näytä": asks for the selected row's client on the data page.
  void ButtonShowClientClick();
  // "Näytä myös poistetut asiakkaat" changed: search again with the other
  // terms unchanged, refill (selection not kept) and show the list page.
  void CheckBoxShowDeletedClientsClick();
  // "Vie tietoja...".
  void ButtonExportClientsClick();

  // The export dialog, created on first use and kept.
  TClientExportDialog& ExportDialog();

signals:
  // The window opens the client on the data page, and adds a client.
  void OpenClientRequested(int clientId);
  void AddClientRequested();

private:
  TPageContext m_context;
  TKuvoListView* m_listViewClients;
  QLineEdit* m_editFoundCount;
  QCheckBox* m_checkShowDeleted;
  QPushButton* m_buttonShow;
  QPushButton* m_buttonAdd;
  QPushButton* m_buttonPrint;
  QPushButton* m_buttonInvoice;
  QPushButton* m_buttonEmailInvoice;
  QPushButton* m_buttonShowInvoices;
  QPushButton* m_buttonExport;
  QMenu* m_popupMenu;
  QAction* m_menuShowDeleted;
  TClientExportDialog* m_exportDialog = nullptr;
};

// The client sort key a column of the client list chooses.
TClientSortType ClientSortOfColumn(int column);
