#pragma once

#include "ui/main/PageHost.h"
#include "ui/main/PagePanel.h"

class QPushButton;
class TInvoiceBatchForm;
class TInvoiceListPage;
class TKuvoComboBox;
class TKuvoDateEdit;
class TKuvoEdit;

// Page 8 (PanelInvoiceSearch): the terms of the invoice search. "Hae" (or
// Enter in any field) fills the window's search with them and shows the
// result on the invoice list page.
//
// The page also opens the payment batch dialog ("Merkitse maksetuiksi..."
// here, "Laskujen merkintä saaduiksi..." in the main menu) and serves the
// front page's open-invoice link (ShowOpenInvoices).
class TInvoiceSearchPage : public TPagePanel {
  Q_OBJECT

public:
  TInvoiceSearchPage(const TPageContext& context, TInvoiceListPage& listPage,
                     QWidget* parent = nullptr);

  void Initialize() override;
  QWidget* FocusControl(TPageNumber page) const override;

  // "Tyhjennä hakuehdot": every field empty, the status "Avoimet".
  void ButtonClearInvoiceSearchTermsClick();
  // "Hae": the terms of the fields, the search, the list page.
  void ButtonInvoiceSearchClick();
  // The front page's "Avoimia laskuja": this page, the terms cleared, the
  // search, the list page (both pages remembered).
  void ShowOpenInvoices();
  // ActionMarkInvoicesAsPaid: the payment batch dialog. Pending edits of
  // the shown invoice are saved first; afterwards the invoice is read
  // again, since the dialog may have marked it paid.
  void ActionMarkInvoicesAsPaidExecute();
  TInvoiceBatchForm& BatchForm();

protected:
  // Enter in a search field presses "Hae" and is consumed; a date field
  // reads its text first.
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void BuildPage();

  TPractice& m_practice;
  TSession& m_session;
  TPageHost& m_host;
  TInvoiceListPage& m_listPage;
  bool m_initialized = false;
  TKuvoDateEdit* m_visitBegin = nullptr;
  TKuvoDateEdit* m_visitEnd = nullptr;
  TKuvoEdit* m_editName = nullptr;
  TKuvoEdit* m_editReason = nullptr;
  TKuvoDateEdit* m_sendBegin = nullptr;
  TKuvoDateEdit* m_sendEnd = nullptr;
  TKuvoEdit* m_editReference = nullptr;
  TKuvoComboBox* m_comboStatus = nullptr;
  QPushButton* m_buttonClear = nullptr;
  QPushButton* m_buttonSearch = nullptr;
  QPushButton* m_buttonMarkPaid = nullptr;
  TInvoiceBatchForm* m_batchForm = nullptr;
};
