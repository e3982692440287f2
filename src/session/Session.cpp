/*
 * Keeps what the user works on: one shown client, one shown invoice, and open visits counted by
 * their users, each paired with a copy of its data as last stored. Saves go through SaveHeld,
 * which under one transaction takes in the current row, writes only the session's own edits and
 * emits Saved with the fields that changed. Writes made around the held records go through
 * NoteChanged, which refreshes the held copies and emits Changed. Before saving or changing
 * anything, StorePendingEdits asks the registered editors to put their unsaved input into the
 * records. The session also runs the client, visit and invoice lists and builds the printouts on
 * first use.
 */
#include "session/Session.h"

#include "foundation/KuvoError.h"
#include "foundation/Messages.h"
#include "foundation/UserInteraction.h"
#include "invoicing/Invoice.h"
#include "invoicing/InvoiceCreation.h"
#include "invoicing/PaymentImport.h"
#include "printouts/Printouts.h"
#include "printouts/Reports.h"
#include "records/Client.h"
#include "records/Visit.h"
#include "records/VisitType.h"
#include "storage/Transaction.h"

#include <QScopeGuard>

#include <algorithm>
#include <exception>
#include <type_traits>

namespace {

// The change-log names of the fields that differ between two states of a
// record.
template <typename TRecord, typename TData>
QStringList ChangedFields(const TData& before, const TData& after) {
  // Each logged field is compared by its text. For example, lastname "A" becoming "B" with status
  // unchanged gives ["lastname"]; identical states give an empty list.
  QStringList fields;
  for (const auto& field : TRecord::LoggedFields()) {
    if (LoggedFieldText(before, field) != LoggedFieldText(after, field)) {
      fields << QString::fromLatin1(field.logName);
    }
  }
  return fields;
}

// Keeps the first exception of several steps that must all run.
class TFirstFailure {
public:
  template <typename TStep>
  void Run(TStep step) {
    // Every step runs even after an earlier one threw. Only the first exception is kept, later
    // ones are dropped, and Rethrow raises it once all steps have run.
    try {
      step();
    } catch (...) {
      if (!m_error) {
        m_error = std::current_exception();
      }
    }
  }
  void Rethrow() const {
    if (m_error) {
      std::rethrow_exception(m_error);
    }
  }

private:
  std::exception_ptr m_error;
};

}  // namespace

// stored is the visit's data as last read or written. users counts AcquireVisit calls not yet
// matched by ReleaseVisit.
struct TSession::TOpenVisit {
  std::unique_ptr<TVisit> visit;
  TVisitData stored;
  int users = 0;
};

TSession::TSession(TKuvoDatabase& database, QObject* parent)
    : QObject(parent),
      m_database(database),
      m_clients(std::make_unique<TClients>(database)),
      m_visits(std::make_unique<TVisits>(database)),
      m_invoices(std::make_unique<TInvoices>(database)) {}

TSession::~TSession() {
  // The printouts read the shown records: they go first.
  m_printouts.reset();
  // Each open visit is saved and released with its errors shown rather than thrown, so one failure
  // does not stop the rest.
  for (auto& open : m_openVisits) {
    CallShowingErrors([this, &open] {
      SaveHeld(*open->visit, open->stored, rkVisit, open->visit->ClientID(), true);
    });
  }
  m_openVisits.clear();
  // An empty record makes ReplaceShown release the invoice. If that release throws, the pointer
  // keeps its record, and the reset below drops it anyway.
  CallShowingErrors([this] { ReplaceShown(m_invoice, m_invoiceStored, {}, &TSession::ReleaseInvoice); });
  m_invoice.reset();
  CallShowingErrors([this] { ReplaceShown(m_client, m_clientStored, {}, &TSession::ReleaseClient); });
  m_client.reset();
}

void TSession::SetStatusHandler(std::function<void(const QString&)> handler) {
  m_showStatus = std::move(handler);
}

void TSession::ShowStatus(const QString& text) const {
  if (m_showStatus) {
    m_showStatus(text);
  }
}

// --- Lists -----------------------------------------------------------------------

void TSession::SearchClients(const TClientSearchTerms& terms, bool uninvoicedOnly,
                             const std::function<void()>& firstRowsRead) {
  m_clientTerms = terms;
  m_uninvoicedOnly = uninvoicedOnly;
  // With no term set and no uninvoiced filter, a quick first-rows query is shown through
  // firstRowsRead before the full search. In that case ClientsSearched fires twice.
  const bool everyClient = terms.name.isEmpty() && terms.phone.isEmpty() && terms.email.isEmpty() &&
                           terms.address.isEmpty() && terms.identityNumber.isEmpty() &&
                           terms.occupation.isEmpty() && terms.visitReason.isEmpty() &&
                           !IsDateSet(terms.visitBegin) && !IsDateSet(terms.visitEnd) &&
                           !uninvoicedOnly;
  if (firstRowsRead && everyClient) {
    ApplyClientSearchTerms(m_clientTerms, *m_clients);
    if (m_clients->SearchFirstRows(m_orders.clientSort, m_orders.clientAscending,
                                   kClientFirstRows)) {
      emit ClientsSearched();
      firstRowsRead();
    }
  }
  SearchClientsAgain();
}

void TSession::SearchClientsAgain() {
  // Searches again with the terms and filter kept by the last SearchClients.
  ApplyClientSearchTerms(m_clientTerms, *m_clients);
  m_clients->SetUninvoicedOnly(m_uninvoicedOnly);
  m_clients->Search(m_orders.clientSort, m_orders.clientAscending);
  emit ClientsSearched();
}

void TSession::SetClientSearchShowDeleted(bool showDeleted) {
  // Only stores the flag; it takes effect at the next search.
  m_clientTerms.showDeleted = showDeleted;
}

void TSession::LoadVisits() {
  // No client: the query of client 0 finds nothing.
  const int clientId = m_client ? m_client->ID() : 0;
  m_visits->Query(m_orders.visitSort, m_orders.visitAscending, clientId, m_showDeletedVisits, false,
                  false);
  emit VisitsLoaded();
}

void TSession::SearchInvoices() {
  m_invoices->Search(m_orders.invoiceSort, m_orders.invoiceAscending);
  emit InvoicesSearched();
}

// --- Shown records -------------------------------------------------------------

template <typename TRecord, typename TData>
bool TSession::ReplaceShown(std::unique_ptr<TRecord>& shown, std::unique_ptr<TData>& stored,
                            std::unique_ptr<TRecord> record, void (TSession::*release)()) {
  // The same object is already owned by shown, so its ownership is given up here to avoid a second
  // delete. Nothing changes and the answer is false.
  if (record && record.get() == shown.get()) {
    (void)record.release();  // already ours
    return false;
  }
  // The record passed in is then destroyed when the function returns. A shown record under the
  // same ID with no edits is replaced by the new one.
  if (record && shown && record->ID() == shown->ID() && shown->Modified()) {
    // The record already shown under that ID keeps its unsaved edits.
    return false;
  }
  // Pending edits are stored and the old record saved and released before the swap. The stored
  // copy then follows the new record, or is cleared with it. True means the shown record changed,
  // including to none.
  if (shown) {
    StorePendingEdits();
    (this->*release)();
  }
  shown = std::move(record);
  stored = shown ? std::make_unique<TData>(shown->Data()) : nullptr;
  return true;
}

void TSession::TakeClient(std::unique_ptr<TClient> client) {
  if (ReplaceShown(m_client, m_clientStored, std::move(client), &TSession::ReleaseClient)) {
    emit ShownClientChanged();
  }
}

TClient& TSession::ShowClientID(int id) {
  // Loads only for a different ID; asking for the shown ID returns the shown record as it is.
  if (!m_client || m_client->ID() != id) {
    TakeClient(TClient::Load(m_database, id));
  }
  return *m_client;
}

void TSession::TakeInvoice(std::unique_ptr<TInvoice> invoice) {
  if (ReplaceShown(m_invoice, m_invoiceStored, std::move(invoice), &TSession::ReleaseInvoice)) {
    emit ShownInvoiceChanged();
  }
}

TInvoice& TSession::ShowInvoiceID(int id) {
  if (!m_invoice || m_invoice->ID() != id) {
    TakeInvoice(TInvoice::Load(m_database, id));
  }
  return *m_invoice;
}

// --- Changes -----------------------------------------------------------------------

std::unique_ptr<TClient> TSession::CreateClient(const std::function<void(TClient&)>& fill) {
  // The fill callback is optional.
  return CreateWithChangeLog<TClient>(
      m_database, [this] { return TClient::CreateNew(m_database); },
      [&fill](TClient& client) {
        if (fill) {
          fill(client);
        }
      });
}

std::unique_ptr<TVisit> TSession::CreateVisit(int clientId, bool chooseType,
                                              const std::function<void(TVisit&)>& fill) {
  return CreateWithChangeLog<TVisit>(
      m_database, [this, clientId] { return TVisit::CreateNew(m_database, clientId); },
      [this, chooseType, &fill](TVisit& visit) {
        if (chooseType) {
          ChooseVisitTypeForNewVisit(m_database, visit);
        }
        if (fill) {
          fill(visit);
        }
      });
}

std::unique_ptr<TVisit> TSession::CopyVisit(TVisit& source, const TVisitFieldSet& fields,
                                            bool copyDescription) {
  // The source's edits are written before the copy is made from it.
  SaveVisit(source);
  return CreateWithChangeLog<TVisit>(
      m_database, [&] { return source.CopySelectedFields(fields, copyDescription); },
      [](TVisit&) {});
}

std::unique_ptr<TInvoice> TSession::CreateInvoice(int clientId) {
  // The invoice takes the payer's name and address as they are saved.
  SaveClient();
  std::unique_ptr<TInvoice> invoice = CreateInvoiceForClient(m_database, clientId);
  // No invoice means no visits to announce.
  if (invoice) {
    // Its visits are now invoiced: the lists that show them change.
    for (const int visitId : invoice->VisitIDs()) {
      // An empty field list means that any field may have changed.
      NoteChanged({rkVisit, visitId, {}, 0});
    }
  }
  return invoice;
}

template <typename TRecord, typename TData, typename TChange>
void TSession::ChangeHeld(TRecord& record, TData& stored, TRecordKind kind, int clientId,
                          TChange change) {
  // Pending edits, then a snapshot of the last stored state. Inside the transaction, the current
  // row is taken in before the change, and the change is committed. Only after the commit are the
  // changed fields computed, stored updated and Saved emitted. If the change throws, the lines
  // after the block do not run.
  StorePendingEdits();
  const TData before = stored;
  {
    // What another writer stored is taken in first, so that the change
    // neither writes back nor logs an older state.
    TTransaction transaction(m_database);
    TakeStored(record, stored);
    change(record);
    transaction.Commit();
  }
  const QStringList fields = ChangedFields<TRecord>(before, record.Data());
  stored = record.Data();
  AnnounceSaved(kind, record.ID(), fields, clientId);
}

void TSession::NoteInvoiceVisits(const TInvoice& invoice, bool wasPaid) {
  // Visits are announced only when the paid state flips. Unpaid to paid announces each visit with
  // paid and paiddate; paid to paid announces nothing.
  const bool paid = invoice.Status() == isPaid;
  if (paid == wasPaid) {
    return;
  }
  for (const int visitId : invoice.VisitIDs()) {
    NoteChanged({rkVisit, visitId, {QStringLiteral("paid"), QStringLiteral("paiddate")}, 0});
  }
}

template <typename TChange>
void TSession::ChangeShownClient(TChange change) {
  if (m_client) {
    ChangeHeld(*m_client, *m_clientStored, rkClient, m_client->ID(), change);
  }
}

template <typename TChange>
void TSession::ChangeShownInvoice(TChange change) {
  if (!m_invoice) {
    return;
  }
  bool wasPaid = false;
  ChangeHeld(*m_invoice, *m_invoiceStored, rkInvoice, m_invoice->ClientID(),
             [&](TInvoice& invoice) {
               // Read inside the transaction after the row was taken in, so it reflects the stored
               // status rather than an older read.
               wasPaid = invoice.Status() == isPaid;
               change(invoice);
             });
  NoteInvoiceVisits(*m_invoice, wasPaid);
}

template <typename TChange>
void TSession::ChangeVisit(TVisit& visit, TChange change) {
  // A held visit goes through ChangeHeld. Any other visit is changed directly, with no
  // transaction, and announced without fields.
  if (TVisitData* stored = StoredOf(visit)) {
    ChangeHeld(visit, *stored, rkVisit, visit.ClientID(), change);
  } else {
    change(visit);
    NoteChanged({rkVisit, visit.ID(), {}, visit.ClientID()});
  }
}

void TSession::DeleteClient() {
  ChangeShownClient([](TClient& client) { client.Delete(); });
}

void TSession::DeleteInvoice() {
  ChangeShownInvoice([](TInvoice& invoice) { invoice.Delete(); });
}

void TSession::DeleteVisit(TVisit& visit) {
  ChangeVisit(visit, [](TVisit& held) { held.Delete(); });
}

void TSession::UndoClient() {
  ChangeShownClient([](TClient& client) { client.UndoChanges(); });
}

void TSession::UndoInvoice() {
  ChangeShownInvoice([](TInvoice& invoice) { invoice.UndoChanges(); });
}

void TSession::UndoVisit(TVisit& visit) {
  ChangeVisit(visit, [](TVisit& held) { held.UndoChanges(); });
}

bool TSession::RestoreVisit(TVisit& visit, int entryRow) {
  // Questions and messages come before the write lock is taken.
  StorePendingEdits();
  // The restorability check may ask the user, so it runs before the transaction.
  if (!visit.CheckRestorable(entryRow)) {
    return false;
  }
  bool restored = false;
  QString paymentKept;
  ChangeVisit(visit,
              [&](TVisit& held) { restored = held.RestoreState(entryRow, &paymentKept); });
  // The message is shown only after the transaction has ended.
  if (!paymentKept.isEmpty()) {
    ShowMessage(paymentKept);
  }
  return restored;
}

void TSession::SetInvoiceStatus(int invoiceId, int status, TDateTime paidDate) {
  const auto change = [status, paidDate](TInvoice& invoice) {
    invoice.SetStatus(status);
    if (IsDateSet(paidDate)) {
      invoice.SetPaidDate(paidDate);
    }
    invoice.Save();
  };
  // Going through ChangeShownInvoice lets the shown invoice take in the change instead of keeping
  // its older copy.
  if (m_invoice && m_invoice->ID() == invoiceId) {
    // Saved with the stretch's entry; "Peru muutokset" can still take it
    // back.
    ChangeShownInvoice(change);
    return;
  }
  // Read and written under one write lock, with its entry.
  TTransaction transaction(m_database);
  // The invoice is loaded fresh inside the transaction, so the status is set on the row as it is
  // now.
  std::unique_ptr<TInvoice> invoice = TInvoice::Load(m_database, invoiceId);
  const TInvoiceData before = invoice->Data();
  CommitWithChangeLog(transaction, *invoice, [&] { change(*invoice); });
  NoteChanged({rkInvoice, invoiceId, ChangedFields<TInvoice>(before, invoice->Data()),
               invoice->ClientID()});
  // The before state decides whether the paid state flipped, and with it whether the visits are
  // announced.
  NoteInvoiceVisits(*invoice, before.Status == isPaid);
}

int TSession::MarkPayments(TPaymentImport& import, const std::function<void(size_t)>& report) {
  // What was committed is announced also when an error ends the run.
  const auto announce = qScopeGuard([this, &import] { NotePayments(import); });
  return import.MarkPaid(m_database, report);
}

int TSession::UndoPayments(TPaymentImport& import) {
  // The marking is taken before the undo, so the announcement lists the invoices the undo acts on.
  const std::vector<TPaymentImport::TMarked> marked = import.LastMarking();
  const int restored = import.UndoLastMarking(m_database);
  NotePayments(marked);
  return restored;
}

void TSession::NotePayments(const TPaymentImport& import) {
  NotePayments(import.LastMarking());
}

void TSession::NotePayments(const std::vector<TPaymentImport::TMarked>& marked) {
  const QStringList paid{QStringLiteral("status"), QStringLiteral("paiddate")};
  const QStringList visitPaid{QStringLiteral("paid"), QStringLiteral("paiddate")};
  for (const TPaymentImport::TMarked& invoice : marked) {
    // Invoices are announced with client 0, meaning the client is not known here.
    NoteChanged({rkInvoice, invoice.invoiceId, paid, 0});
    for (const int visitId : invoice.visitIds) {
      NoteChanged({rkVisit, visitId, visitPaid, 0});
    }
  }
}

// --- Open visits -----------------------------------------------------------------

TSession::TOpenVisit* TSession::FindOpenVisit(int id) {
  // A linear search by ID; the list holds only visits that are currently acquired.
  for (auto& open : m_openVisits) {
    if (open->visit->ID() == id) {
      return open.get();
    }
  }
  return nullptr;
}

const TSession::TOpenVisit* TSession::FindOpenVisit(int id) const {
  for (const auto& open : m_openVisits) {
    if (open->visit->ID() == id) {
      return open.get();
    }
  }
  return nullptr;
}

TVisit& TSession::AcquireVisit(int id) {
  // An open visit only gains a user. Each acquire must be matched by one ReleaseVisit.
  if (TOpenVisit* open = FindOpenVisit(id)) {
    ++open->users;
    return *open->visit;
  }
  return AcquireVisit(TVisit::Load(m_database, id));
}

TVisit& TSession::AcquireVisit(std::unique_ptr<TVisit> visit) {
  if (!visit) {
    throw EKuvoError(QStringLiteral("Cannot open a visit that does not exist"));
  }
  if (TOpenVisit* open = FindOpenVisit(visit->ID())) {
    // A different object under a held ID is discarded, and the held one is returned. The same
    // object is already owned by its entry, so only its ownership is given up.
    if (open->visit.get() != visit.get()) {
      // A second record of a held visit: the held one is the one edited.
      // The given one was read from the database and holds no edits.
      visit.reset();
    } else {
      (void)visit.release();
    }
    ++open->users;
    return *open->visit;
  }
  auto open = std::make_unique<TOpenVisit>();
  // The stored copy is taken before the unique pointer is moved into the entry.
  open->stored = visit->Data();
  open->visit = std::move(visit);
  open->users = 1;
  m_openVisits.push_back(std::move(open));
  return *m_openVisits.back()->visit;
}

void TSession::ReleaseVisit(TVisit& visit) {
  const auto found =
      std::find_if(m_openVisits.begin(), m_openVisits.end(),
                   [&visit](const auto& open) { return open->visit.get() == &visit; });
  // Releasing a visit that is not held does nothing.
  if (found == m_openVisits.end()) {
    return;
  }
  if (--(*found)->users > 0) {
    return;
  }
  // The record goes whatever its save does; freeing it tries the change
  // log once more.
  std::unique_ptr<TOpenVisit> open = std::move(*found);
  // Removing the entry before saving means a save that throws still leaves the visit closed, and
  // FindOpenVisit no longer finds it while the save runs.
  m_openVisits.erase(found);
  SaveHeld(*open->visit, open->stored, rkVisit, open->visit->ClientID(), true);
}

// The pointer stays valid only while the visit stays open.
TVisitData* TSession::StoredOf(const TVisit& visit) {
  for (auto& open : m_openVisits) {
    if (open->visit.get() == &visit) {
      return &open->stored;
    }
  }
  return nullptr;
}

// A snapshot of pointers; a visit in it may be released and freed later, so SaveModified checks
// each one again.
std::vector<TVisit*> TSession::OpenVisits() const {
  std::vector<TVisit*> visits;
  visits.reserve(m_openVisits.size());
  for (const auto& open : m_openVisits) {
    visits.push_back(open->visit.get());
  }
  return visits;
}

int TSession::VisitUsers(int visitId) const {
  const TOpenVisit* open = FindOpenVisit(visitId);
  return open ? open->users : 0;
}

// --- Saving --------------------------------------------------------------------------

void TSession::AddEditor(const QObject* editor, TEditorHooks hooks) {
  // An earlier registration of the same editor is removed, so each editor has one set of hooks.
  RemoveEditor(editor);
  m_editors.emplace_back(editor, std::move(hooks));
}

void TSession::RemoveEditor(const QObject* editor) {
  m_editors.erase(std::remove_if(m_editors.begin(), m_editors.end(),
                                 [editor](const auto& entry) { return entry.first == editor; }),
                  m_editors.end());
}

void TSession::StorePendingEdits() {
  // A hook may show a status text, which lets pending events run: walk a
  // copy, since an editor may close meanwhile.
  const auto editors = m_editors;
  for (const auto& [editor, hooks] : editors) {
    // Each editor in the copy is skipped if it was removed since the copy was made.
    const bool stillThere =
        std::any_of(m_editors.begin(), m_editors.end(),
                    [editor = editor](const auto& entry) { return entry.first == editor; });
    if (stillThere && hooks.storePendingEdits) {
      hooks.storePendingEdits();
    }
  }
}

template <typename TRecord, typename TData>
bool TSession::TakeStored(TRecord& record, TData& stored) {
  // An unsaved record (ID 0 or less) or a missing row changes nothing and returns false. Otherwise
  // the record is given the row's data, and stored becomes that row.
  if (record.ID() <= 0) {
    return false;
  }
  const std::unique_ptr<TRecord> row = TRecord::Load(m_database, record.ID());
  if (!row) {
    return false;
  }
  record.TakeStored(row->Data());
  stored = row->Data();
  return true;
}

template <typename TRecord, typename TData>
bool TSession::SaveHeld(TRecord& record, TData& stored, TRecordKind kind, int clientId,
                        bool release) {
  // No transaction is needed for an unmodified record, but a release still happens.
  if (!record.Modified()) {
    // Nothing to save; the entry of edits saved earlier, if any, writes
    // itself in a transaction of its own.
    if (release) {
      record.Release();
    }
    return false;
  }
  ShowStatus(Msg("rssaving"));
  const auto clear = qScopeGuard([this] { ShowStatus(QString()); });
  // The row may have been written since it was read: a status set from
  // the invoice list, a payment batch, another program. What this session
  // has not changed is taken as stored, so the save writes its own changes
  // only instead of the values it read before. The row is read and written
  // under one write lock, so nothing committed between the two is lost;
  // a release writes the record's change-log entry under the same lock.
  const TData before = stored;
  bool saved = false;
  {
    TTransaction transaction(m_database);
    TakeStored(record, stored);
    // Checked again because taking in the row may leave nothing of the session's own to write.
    if (record.Modified()) {
      record.Save();
      saved = true;
    }
    if (release) {
      record.Release();
    }
    try {
      transaction.Commit();
    } catch (...) {
      // The record is told that its save did not reach the database before the error goes on.
      record.NotWritten();
      throw;
    }
  }
  // With nothing written, the fields that another writer changed are announced as Changed, not
  // Saved, so that the views refresh.
  if (!saved) {
    // Nothing of its own left to write; the editors show the stored row.
    const QStringList fields = ChangedFields<TRecord>(before, stored);
    if (!fields.isEmpty()) {
      emit Changed(TRecordChange{kind, record.ID(), fields, clientId});
    }
    return false;
  }
  // Changed fields run from the last stored state to what was just written.
  const QStringList fields = ChangedFields<TRecord>(before, record.Data());
  stored = record.Data();
  AnnounceSaved(kind, record.ID(), fields, clientId);
  return true;
}

void TSession::AnnounceSaved(TRecordKind kind, int id, const QStringList& fields, int clientId) {
  emit Saved(TRecordChange{kind, id, fields, clientId});
}

bool TSession::SaveClient() {
  if (!m_client) {
    return false;
  }
  return SaveHeld(*m_client, *m_clientStored, rkClient, m_client->ID());
}

bool TSession::SaveInvoice() {
  if (!m_invoice) {
    return false;
  }
  // Taken from the stored copy before the save replaces it.
  const bool wasPaid = m_invoiceStored->Status == isPaid;
  if (!SaveHeld(*m_invoice, *m_invoiceStored, rkInvoice, m_invoice->ClientID())) {
    return false;
  }
  // Saving a paid invoice marks its visits paid, one paid no more unmarks
  // them.
  NoteInvoiceVisits(*m_invoice, wasPaid);
  return true;
}

void TSession::ReleaseClient() {
  // Saves with release; no shown client does nothing.
  if (m_client) {
    SaveHeld(*m_client, *m_clientStored, rkClient, m_client->ID(), true);
  }
}

void TSession::ReleaseInvoice() {
  if (!m_invoice) {
    return;
  }
  const bool wasPaid = m_invoiceStored->Status == isPaid;
  if (SaveHeld(*m_invoice, *m_invoiceStored, rkInvoice, m_invoice->ClientID(), true)) {
    NoteInvoiceVisits(*m_invoice, wasPaid);
  }
}

// A held visit is saved through SaveHeld. Any other modified visit is saved directly, without a
// transaction or taking in the row, and announced without fields.
bool TSession::SaveVisit(TVisit& visit) {
  StorePendingEdits();
  for (auto& open : m_openVisits) {
    if (open->visit.get() == &visit) {
      return SaveHeld(visit, open->stored, rkVisit, visit.ClientID());
    }
  }
  // A visit the session does not hold: written all the same, announced
  // without its fields.
  if (!visit.Modified()) {
    return false;
  }
  ShowStatus(Msg("rssaving"));
  const auto clear = qScopeGuard([this] { ShowStatus(QString()); });
  visit.Save();
  AnnounceSaved(rkVisit, visit.ID(), {}, visit.ClientID());
  return true;
}

void TSession::SaveModified() {
  // Each save runs in its own step, so one failure does not skip the others. The first error is
  // raised at the end.
  TFirstFailure failure;
  failure.Run([this] { StorePendingEdits(); });
  failure.Run([this] { SaveClient(); });
  failure.Run([this] { SaveInvoice(); });
  // A save lets pending events run; an editor may close a visit meanwhile.
  for (TVisit* visit : OpenVisits()) {
    failure.Run([this, visit] {
      // The visit is saved only if it is still open when its turn comes.
      for (auto& open : m_openVisits) {
        if (open->visit.get() == visit) {
          SaveHeld(*visit, open->stored, rkVisit, visit->ClientID());
          return;
        }
      }
    });
  }
  failure.Rethrow();
}

void TSession::Autosave() {
  // A single busy editor skips the whole autosave.
  for (const auto& [editor, hooks] : m_editors) {
    if (hooks.busy && hooks.busy()) {
      return;
    }
  }
  SaveModified();
}

bool TSession::HasModified() const {
  // True when the shown client, the shown invoice or any open visit holds unsaved edits.
  if ((m_client && m_client->Modified()) || (m_invoice && m_invoice->Modified())) {
    return true;
  }
  return std::any_of(m_openVisits.begin(), m_openVisits.end(),
                     [](const auto& open) { return open->visit->Modified(); });
}

void TSession::ReleaseAll() {
  TFirstFailure failure;
  failure.Run([this] { StorePendingEdits(); });
  m_printouts.reset();
  while (!m_openVisits.empty()) {
    // Each visit is taken off the list before its save, so a failure never leaves it open.
    std::unique_ptr<TOpenVisit> open = std::move(m_openVisits.back());
    m_openVisits.pop_back();
    failure.Run([this, &open] {
      SaveHeld(*open->visit, open->stored, rkVisit, open->visit->ClientID(), true);
    });
  }
  failure.Run([this] { ReplaceShown(m_invoice, m_invoiceStored, {}, &TSession::ReleaseInvoice); });
  m_invoice.reset();
  // The stored copies are reset along with the records, so no copy remains without its record.
  m_invoiceStored.reset();
  failure.Run([this] { ReplaceShown(m_client, m_clientStored, {}, &TSession::ReleaseClient); });
  m_client.reset();
  m_clientStored.reset();
  // The signals fire even after a failure, before the first error is raised.
  emit ShownInvoiceChanged();
  emit ShownClientChanged();
  failure.Rethrow();
}

void TSession::NoteChanged(const TRecordChange& change) {
  // A held record takes in what was written; its own unsaved edits stay.
  if (change.kind == rkVisit) {
    // Only a held record takes in the stored row; Changed is emitted in every case.
    if (TOpenVisit* open = FindOpenVisit(change.id)) {
      TakeStored(*open->visit, open->stored);
    }
  } else if (change.kind == rkClient && m_client && m_client->ID() == change.id) {
    TakeStored(*m_client, *m_clientStored);
  } else if (change.kind == rkInvoice && m_invoice && m_invoice->ID() == change.id) {
    TakeStored(*m_invoice, *m_invoiceStored);
  }
  emit Changed(change);
}

// --- Printouts -------------------------------------------------------------------

TReports& TSession::Reports() {
  // Built on first use and kept for the session's life.
  if (!m_reports) {
    m_reports = std::make_unique<TReports>(m_database);
  }
  return *m_reports;
}

TPrintouts& TSession::Printouts() {
  if (!m_printouts) {
    m_printouts = std::make_unique<TPrintouts>(m_database, *this);
  }
  return *m_printouts;
}

// --- TPrintPages -----------------------------------------------------------------

int TSession::VisitRowCount() const {
  // Without a shown client the visit list counts as empty.
  return m_client ? m_visits->Count() : 0;
}

int TSession::VisitRowID(int row) const {
  return m_visits->ID(row);
}

int TSession::ClientRowCount() const {
  return m_clients->Count();
}

int TSession::ClientRowID(int row) const {
  return m_clients->ID(row);
}

void TSession::ShowClient(int id) {
  // The visit list is reloaded for the client that is now shown.
  ShowClientID(id);
  LoadVisits();
}

int TSession::InvoiceRowCount() const {
  return m_invoices->Count();
}

int TSession::InvoiceRowID(int row) const {
  return m_invoices->ID(row);
}

void TSession::ShowInvoice(int id) {
  ShowInvoiceID(id);
}

void TSession::ShowInvoice(std::unique_ptr<TInvoice> invoice) {
  TakeInvoice(std::move(invoice));
}
