#pragma once

#include "ui/main/PageHost.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class TClient;
class TClientDataPage;
class TClientListPage;
class TClientSearchPage;
class TReport;

// The three client pages of the main window and what they do together:
// the search that fills the list, opening and adding clients, the invoice
// commands of the "Asiakas" menu that act on the selected or shown client,
// the front page's client count link (ShowAllClients), and the client and
// client-list printouts ("Tulosta asiakastiedot...", "Tulosta
// asiakaslista...", the pages' "Tulosta..." buttons).
//
// The window makes the pages and this object, and connects the pages'
// requests to it; the pages are the window's widgets, this object a child
// of the window.
class TClientPages : public QObject {
  Q_OBJECT

public:
  // Shows a prepared report; false when it cannot be prepared.
  using TPreview = std::function<bool(TReport& report)>;

  TClientPages(const TPageContext& context, TClientSearchPage& searchPage,
               TClientListPage& listPage, TClientDataPage& dataPage, QObject* parent);

  const TPageContext& Context() const { return m_context; }
  TClientSearchPage* SearchPage() const { return m_searchPage; }
  TClientListPage* ListPage() const { return m_listPage; }
  TClientDataPage* DataPage() const { return m_dataPage; }

  // "Hae": the search page's terms and the list page's "Näytä myös
  // poistetut asiakkaat" in the session's client search, run in the list
  // order; then the list page is shown with its first row selected.
  void Search();
  // The front page's "Asiakkaita": the search page with every term cleared,
  // the search run and the list shown (both pages remembered).
  void ShowAllClients();
  // "Lisää asiakas": a new client row shown on the data page.
  void AddClient();
  // Shows the client on the data page's first tab and switches to it
  // (remembering the page shown before).
  void OpenClient(std::unique_ptr<TClient> client);
  void OpenClientID(int clientId);

  // The client the "Asiakas" menu's invoice commands act on: the selected
  // row on the client list, the shown client on the data page; -1 for none.
  int ActionClientID() const;
  // "Tee lasku käynneistä": the payer's uninvoiced visits become a new
  // invoice, shown on the invoice page made for the client. The new
  // invoice's ID, or 0 when there was nothing to invoice.
  int InvoiceVisits();
  // "Lasku sähköpostilla...": InvoiceVisits, then the e-mail of the new
  // invoice.
  void EmailInvoice();
  // "Näytä laskut": the invoices of the client on the invoice list.
  void ShowClientInvoices();

  // "Tulosta asiakastiedot..." (the shown client) and "Tulosta
  // asiakaslista..." (the clients the search found, with its terms): the
  // template chooser of the kind (Peruuta ends it), then the preview of
  // the chosen template's printout. A printout that cannot be prepared is
  // reported with "Tulosteen muodostaminen epäonnistui" and the reason.
  void PrintClient();
  void PrintClientList();
  // The preview window; tests put their own in place.
  void SetPreview(TPreview preview) { m_preview = std::move(preview); }

private:
  void Print(const QString& kind, bool clientList);

  TPageContext m_context;
  TClientSearchPage* m_searchPage;
  TClientListPage* m_listPage;
  TClientDataPage* m_dataPage;
  TPreview m_preview;
};
