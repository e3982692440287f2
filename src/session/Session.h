#pragma once

#include "invoicing/Invoices.h"
#include "invoicing/PaymentImport.h"
#include "printouts/PrintPages.h"
#include "records/Clients.h"
#include "records/VisitFields.h"
#include "records/Visits.h"
#include "session/RecordChange.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class TClient;
struct TClientData;
class TInvoice;
struct TInvoiceData;
class TKuvoDatabase;
class TPrintouts;
class TReports;
class TVisit;
struct TVisitData;

// The list orders the pages start with and keep while the program runs:
// clients by name ascending, visits by date descending, invoices by
// creation date descending.
struct TListOrders {
  TClientSortType clientSort = cstName;
  bool clientAscending = true;
  TVisitSortType visitSort = vstDate;
  bool visitAscending = false;
  TInvoiceSortType invoiceSort = istCreateDate;
  bool invoiceAscending = false;
};

// What a user has open on one practice: the client search and its result,
// the shown client with its visit list, the invoice search and its result,
// the shown invoice, and the open visits. The desktop program's pages and
// kuvo-cli work through it alike; the printouts read it as their pages.
//
// The session owns every record it holds. Saving goes through it, so that
// there is one place that knows what is unsaved (SaveModified: leaving a
// page, the periodic save, a backup, closing) and one place that says what
// was written (Saved, Changed). A record is released, writing its
// change-log entry, when the session lets go of it: another client or
// invoice is shown, the last editor of a visit closes it, or the session
// ends.
//
// Open visits are shared: every editor of a visit edits the same record, so
// one editor's save never writes back another's older state. Editors that
// keep edits in their controls until a save (the drawings of the visit
// editor) register a hook that puts them into the records first.
//
// Saving shows "Tallentaa..." through the status handler while it runs. A
// failed save raises and leaves the record modified for the next try; the
// others are still saved first.
class TSession : public QObject, public TPrintPages {
  Q_OBJECT

public:
  explicit TSession(TKuvoDatabase& database, QObject* parent = nullptr);
  // Saves and releases what is still held; failures are shown, not thrown.
  ~TSession() override;
  TSession(const TSession&) = delete;
  TSession& operator=(const TSession&) = delete;

  TKuvoDatabase& Database() const { return m_database; }

  // Shows a status text ("Tallentaa...", "" to clear); the program's title
  // bar. Without one nothing is shown.
  void SetStatusHandler(std::function<void(const QString& text)> handler);
  void ShowStatus(const QString& text) const;

  // --- Lists -----------------------------------------------------------------

  TListOrders& Orders() { return m_orders; }
  const TListOrders& Orders() const { return m_orders; }

  // The client search and its result (the client list page).
  TClients& Clients() { return *m_clients; }
  const TClients& Clients() const { return *m_clients; }
  // Runs the client search with the terms in the current client order;
  // the terms are kept for the client-list printout and later searches.
  // A search for every client in name order, the longest list, first reads
  // its top rows (kClientFirstRows) and calls firstRowsRead, so that the
  // caller can show them while the whole list is read.
  void SearchClients(const TClientSearchTerms& terms, bool uninvoicedOnly = false,
                     const std::function<void()>& firstRowsRead = {});
  static constexpr int kClientFirstRows = 200;
  // The same terms again in the current order (a new order, a refresh).
  void SearchClientsAgain();
  void SetClientSearchShowDeleted(bool showDeleted);
  bool ClientSearchUninvoicedOnly() const { return m_uninvoicedOnly; }

  // The visit list of the shown client (empty when none is shown).
  TVisits& Visits() { return *m_visits; }
  const TVisits& Visits() const { return *m_visits; }
  // Whether the visit list holds deleted visits ("Näytä myös poistetut
  // käynnit"); takes effect at the next LoadVisits.
  void SetShowDeletedVisits(bool show) { m_showDeletedVisits = show; }
  bool ShowDeletedVisits() const { return m_showDeletedVisits; }
  // Reads the shown client's visit list in the current visit order.
  void LoadVisits();

  // The invoice search with its terms and result (the invoice list page).
  // The caller sets the terms; SearchInvoices runs it in the current order.
  TInvoices& Invoices() { return *m_invoices; }
  void SearchInvoices();

  // --- Shown records ---------------------------------------------------------

  // The client of the client data page (nullptr for none). Taking another
  // one saves a modified shown client and releases it first. A record of
  // the client already shown replaces it only when that one has no unsaved
  // edits (then the given record is dropped). nullptr shows none.
  TClient* ShownClient() override { return m_client.get(); }
  const TClient* ShownClient() const { return m_client.get(); }
  void TakeClient(std::unique_ptr<TClient> client);
  // Makes the client the shown one, loading it unless it is shown already.
  TClient& ShowClientID(int id);
  // The invoice of the invoice data page, alike.
  TInvoice* ShownInvoice() override { return m_invoice.get(); }
  const TInvoice* ShownInvoice() const { return m_invoice.get(); }
  void TakeInvoice(std::unique_ptr<TInvoice> invoice);
  TInvoice& ShowInvoiceID(int id);

  // --- Changes ---------------------------------------------------------------
  //
  // Every change to a client, visit or invoice, from the window and from
  // kuvo-cli alike, goes through these (or through the saves below): each
  // is one transaction with its change-log entries, and announces what it
  // wrote (Saved for a held record, Changed for the others), so that the
  // editors and lists show the stored state.

  // A new client with the values fill sets, saved with its first entry.
  // The caller shows it (TakeClient) or lets it go.
  std::unique_ptr<TClient> CreateClient(const std::function<void(TClient&)>& fill = {});
  // A new visit of the client dated today: with chooseType the type (and
  // the reason) is taken from the client's latest visit as "Lisää käynti"
  // does; then fill sets what it sets. Saved with its first entry.
  std::unique_ptr<TVisit> CreateVisit(int clientId, bool chooseType,
                                      const std::function<void(TVisit&)>& fill = {});
  // A new visit for the same client with the chosen fields of the source
  // (saved first), the description when asked and the field sets.
  std::unique_ptr<TVisit> CopyVisit(TVisit& source, const TVisitFieldSet& fields,
                                    bool copyDescription);
  // "Tee lasku" for the client (the shown client saved first): the new
  // invoice with its first entry, or nullptr when there is nothing to bill
  // (the user has been told).
  std::unique_ptr<TInvoice> CreateInvoice(int clientId);

  // Marks a held record deleted (pending edits saved first), with its
  // entry; the record stays held.
  void DeleteClient();
  void DeleteInvoice();
  void DeleteVisit(TVisit& visit);
  // "Peru muutokset" on a held record: back to the values it had when
  // loaded (or after its last delete), written at once.
  void UndoClient();
  void UndoInvoice();
  void UndoVisit(TVisit& visit);
  // Restores the held visit as it stood after the entry at entryRow of its
  // history; false when nothing was restored (no row chosen, an entry that
  // cannot be read). See TVisit::RestoreState.
  bool RestoreVisit(TVisit& visit, int entryRow);

  // Sets an invoice's status and saves it at once (the status items of
  // the invoice list, the status selector, an e-mail sent): the shown
  // record when it is that invoice, so that no second copy is overwritten
  // by its next save; otherwise the invoice is loaded, saved and released
  // in one transaction. The paid date is set when given.
  void SetInvoiceStatus(int invoiceId, int status, TDateTime paidDate = TDateTime()) override;

  // "Merkitse maksetuiksi" and "Peru viimeisin merkintä" of a payment
  // batch (see TPaymentImport), announced record by record.
  int MarkPayments(TPaymentImport& import, const std::function<void(size_t row)>& report = {});
  int UndoPayments(TPaymentImport& import);

  // --- Open visits -----------------------------------------------------------

  // The one record of the visit for every editor of it: loaded when no
  // editor has it open. Each acquisition is matched by one ReleaseVisit.
  TVisit& AcquireVisit(int id);
  // A visit record made elsewhere (a new visit, a copy), held from now on.
  // When the session already holds that visit, the given record is
  // dropped and the held one answered.
  TVisit& AcquireVisit(std::unique_ptr<TVisit> visit);
  // An editor lets go of the visit. When it was the last one, the visit is
  // saved when modified and released (its change-log entry). A failing
  // save raises; the record is released all the same.
  void ReleaseVisit(TVisit& visit);
  // The open visits and how many editors hold each.
  std::vector<TVisit*> OpenVisits() const;
  int VisitUsers(int visitId) const;

  // --- Saving ----------------------------------------------------------------

  // Hooks of an editor that keeps edits in its controls until they are
  // saved: storePendingEdits puts them into the records; busy tells that
  // an edit is under way that a periodic save must not cut in two (a
  // stroke being drawn).
  struct TEditorHooks {
    std::function<void()> storePendingEdits;
    std::function<bool()> busy;
  };
  void AddEditor(const QObject* editor, TEditorHooks hooks);
  void RemoveEditor(const QObject* editor);
  void StorePendingEdits();

  // Saves every held record with unsaved changes: the editors' pending
  // edits, the shown client, the shown invoice and the open visits.
  void SaveModified();
  // The periodic save: SaveModified unless an editor is busy.
  void Autosave();
  // True when a held record has unsaved changes.
  bool HasModified() const;

  // Save one held record when it is modified (after the editors' pending
  // edits); true when it was written.
  bool SaveClient();
  bool SaveInvoice();
  bool SaveVisit(TVisit& visit);

  // Lets go of everything held, saving first: the visits (whatever editors
  // still hold them), the invoice, the client. The lists stay. Before a
  // restore replaces the database and when the window closes.
  void ReleaseAll();

  // A record written other than through a held record (a status set from
  // the list, the visits of an invoice made or paid, a payment batch): a
  // held record takes in what was written (its own unsaved edits stay),
  // and Changed tells the editors and lists.
  void NoteChanged(const TRecordChange& change);

  // --- Printouts -------------------------------------------------------------

  // The user's templates and the printouts, which read this session as
  // their pages; made on first use.
  TReports& Reports();
  TPrintouts& Printouts();

  // --- TPrintPages -----------------------------------------------------------

  int VisitRowCount() const override;
  int VisitRowID(int row) const override;
  int ClientRowCount() const override;
  int ClientRowID(int row) const override;
  TClientSearchTerms ClientSearchTerms() const override { return m_clientTerms; }
  // Shows the client as if opened from the list: a modified shown client is
  // saved and released first, and the visit list is read for the new one.
  void ShowClient(int id) override;
  int InvoiceRowCount() const override;
  int InvoiceRowID(int row) const override;
  const TInvoices& InvoiceSearch() const override { return *m_invoices; }
  void ShowInvoice(int id) override;
  void ShowInvoice(std::unique_ptr<TInvoice> invoice) override;

signals:
  // The session wrote a record it holds; change.fields names the fields
  // that differ from what the session last wrote or read.
  void Saved(const TRecordChange& change);
  // A record was written by other means (NoteChanged).
  void Changed(const TRecordChange& change);
  // Another client or invoice is shown (or none).
  void ShownClientChanged();
  void ShownInvoiceChanged();
  // A list has new rows: the client search ran, the visit list was read,
  // the invoice search ran. The views of the lists show them again.
  void ClientsSearched();
  void VisitsLoaded();
  void InvoicesSearched();

private:
  struct TOpenVisit;
  template <typename TRecord, typename TData>
  bool SaveHeld(TRecord& record, TData& stored, TRecordKind kind, int clientId,
                bool release = false);
  // Runs change on the held record under the write lock, after taking in
  // what other writers stored, and announces what differs afterwards.
  template <typename TRecord, typename TData, typename TChange>
  void ChangeHeld(TRecord& record, TData& stored, TRecordKind kind, int clientId,
                  TChange change);
  // The stored state the session keeps of a held visit; nullptr for one it
  // does not hold.
  TVisitData* StoredOf(const TVisit& visit);
  // ChangeHeld on the shown client, on the shown invoice (its visits
  // announced when it became paid or paid no more), on a visit (held or
  // not).
  template <typename TChange>
  void ChangeShownClient(TChange change);
  template <typename TChange>
  void ChangeShownInvoice(TChange change);
  template <typename TChange>
  void ChangeVisit(TVisit& visit, TChange change);
  // Reads the held record's row again and takes in what another writer
  // changed (TakeStored); stored becomes the row as read.
  template <typename TRecord, typename TData>
  bool TakeStored(TRecord& record, TData& stored);
  void AnnounceSaved(TRecordKind kind, int id, const QStringList& fields, int clientId);
  // Lets go of the shown record (saving it and writing its entry) and
  // shows the given one; false when the shown one stays.
  template <typename TRecord, typename TData>
  bool ReplaceShown(std::unique_ptr<TRecord>& shown, std::unique_ptr<TData>& stored,
                    std::unique_ptr<TRecord> record, void (TSession::*release)());
  // Save the shown record when modified and write its change-log entry,
  // in one transaction.
  void ReleaseClient();
  void ReleaseInvoice();
  // The visits of an invoice whose paid state changed are announced.
  void NoteInvoiceVisits(const TInvoice& invoice, bool wasPaid);
  void NotePayments(const TPaymentImport& import);
  void NotePayments(const std::vector<TPaymentImport::TMarked>& marked);
  TOpenVisit* FindOpenVisit(int id);
  const TOpenVisit* FindOpenVisit(int id) const;

  TKuvoDatabase& m_database;
  std::function<void(const QString&)> m_showStatus;
  TListOrders m_orders;
  std::unique_ptr<TClients> m_clients;
  TClientSearchTerms m_clientTerms;
  bool m_uninvoicedOnly = false;
  std::unique_ptr<TVisits> m_visits;
  bool m_showDeletedVisits = false;
  std::unique_ptr<TInvoices> m_invoices;

  // The shown records and their fields as last written or read.
  std::unique_ptr<TClient> m_client;
  std::unique_ptr<TClientData> m_clientStored;
  std::unique_ptr<TInvoice> m_invoice;
  std::unique_ptr<TInvoiceData> m_invoiceStored;
  std::vector<std::unique_ptr<TOpenVisit>> m_openVisits;

  std::vector<std::pair<const QObject*, TEditorHooks>> m_editors;

  std::unique_ptr<TReports> m_reports;
  std::unique_ptr<TPrintouts> m_printouts;
};
