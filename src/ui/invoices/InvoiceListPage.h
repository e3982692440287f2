#pragma once

#include "ui/main/PageHost.h"
#include "ui/main/PagePanel.h"

#include <functional>

class QCheckBox;
class QMenu;
class QPushButton;
class TInvoiceDataPage;
class TInvoiceExportDialog;
class TKuvoEdit;
class TKuvoListView;

// Page 9 (PanelInvoiceList): the result of the session's invoice search in
// the search's own order, with the number found,
// "Näytä myös poistetut laskut", the pop-up menu, and the buttons to open,
// print the list and export it.
//
// The commands on a row act on the selected row and do nothing when no row
// is selected. Those that need the invoice on the data page (print,
// e-mail, the client) first show it there without switching pages.
//
// The page serves "Näytä laskut" (ShowInvoicesOfClient) and the "Lasku"
// menu on the list and the data pages.
class TInvoiceListPage : public TPagePanel {
  Q_OBJECT

public:
  // Columns of the list; the first two are hidden.
  enum TInvoiceColumn {
    icRow,
    icID,
    icName,
    icDate,
    icStatus,
    icReferenceNumber,
  };

  TInvoiceListPage(const TPageContext& context, TInvoiceDataPage& dataPage,
                   QWidget* parent = nullptr);

  void Initialize() override;
  void Enter(TPageNumber page) override;
  void Refresh(TPageNumber page) override;
  QWidget* FocusControl(TPageNumber page) const override;

  // Runs the session's search with its terms as they are (Include deleted
  // from the check box) and the current sort, then fills the list.
  void Search(bool keepSelection);
  // Rebuilds the rows from the search result: the row selected before is
  // selected again when keepSelection is set and it is still there,
  // otherwise the first row.
  void FillList(bool keepSelection);
  // "Näytä laskut": the client's invoices on this page.
  void ShowInvoicesOfClient(int clientId);

  // The invoice ID of the selected row; -1 for none.
  int SelectedInvoiceID() const;

  // --- Commands ------------------------------------------------------------
  // "Näytä", double click, Enter, "Näytä lasku": the data page (10).
  void OpenSelectedInvoice();
  // Column click: the sort of the column, flipped when it is the current.
  void ListViewInvoicesColumnClick(int column);
  void CheckBoxShowDeletedInvoicesClick();
  // "Tila" items: the row's invoice gets the status and is saved at once;
  // the list is searched again keeping the selection.
  void SetSelectedStatus(int status);
  // Shows the selected invoice on the data page without switching pages;
  // false when no row is selected.
  bool ShowSelectedInvoice();
  // "Tulosta..." and "Lähetä sähköpostilla..." of the menus: the data
  // page's button on the selected invoice, then the list refilled.
  void PrintSelectedInvoice();
  void EmailSelectedInvoice();
  // "Näytä asiakastiedot".
  void ShowSelectedClient();
  // "Tulosta..." of the page: the invoice-list printout of the search.
  void ButtonInvoiceListPrintClick();
  // "Vie tietoja...": the export dialog over the result.
  void ButtonInvoiceListExportClick();

  TInvoiceExportDialog& ExportDialog();
  TInvoiceDataPage& DataPage() const { return m_dataPage; }

private:
  void BuildPage();
  void BuildPopupMenu();
  void ShowSortIndicator();

  TPractice& m_practice;
  TSession& m_session;
  TPageHost& m_host;
  TInvoiceDataPage& m_dataPage;
  bool m_initialized = false;
  TKuvoEdit* m_editCount = nullptr;
  QCheckBox* m_checkShowDeleted = nullptr;
  TKuvoListView* m_list = nullptr;
  QMenu* m_popup = nullptr;
  QPushButton* m_buttonShow = nullptr;
  QPushButton* m_buttonPrint = nullptr;
  QPushButton* m_buttonExport = nullptr;
  TInvoiceExportDialog* m_exportDialog = nullptr;
};
