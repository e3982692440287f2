/*
 * Keeps invoice rows and their visit links in the database, and derives invoice lines and totals
 * from the visits' amounts. A TInvoice comes from CreateNew or Load/LoadMany, is changed through
 * setters on m_data and is written by Save in one step with its change-log entry. Reaching paid
 * status marks the visits paid through MarkVisitsPaid; leaving it restores them from their history
 * through UnmarkVisitsPaid. MarkPaid does what Save would do for many invoices inside one
 * transaction with grouped statements. Items and the totals come from ReadInvoicedVisits,
 * InvoiceItemsOf and InvoiceLinesTotal.
 */
#include "invoicing/Invoice.h"

#include "foundation/Clock.h"
#include "foundation/KuvoError.h"
#include "foundation/Messages.h"
#include "foundation/Utils.h"
#include "records/Client.h"
#include "records/RecordSql.h"
#include "records/Visit.h"
#include "storage/KuvoDatabase.h"
#include "storage/Transaction.h"

#include <QHash>
#include <QSet>

#include <algorithm>

#include <array>
#include <cmath>

namespace {

using F = TLoggedField<TInvoiceData>;
using D = TInvoiceData;

// The order sets the first columns of LoadMany's select: ReadRow reads these from column 0 and
// takes ID at column kFields.size(). The log names must match the keys of InvoiceChangeFields.
const std::array<F, 15> kFields{{
    {"deleted", "Deleted", &D::Deleted},
    {"name", "Name", &D::Name},
    {"address", "Address", &D::Address},
    {"phone", "Phone", &D::Phone},
    {"email", "Email", &D::Email},
    {"senddate", "SendDate", &D::SendDate},
    {"firstreminderdate", "FirstReminderDate", &D::FirstReminderDate},
    {"secondreminderdate", "SecondReminderDate", &D::SecondReminderDate},
    {"collectiondate", "CollectionDate", &D::CollectionDate},
    {"duedate", "DueDate", &D::DueDate},
    {"paiddate", "PaidDate", &D::PaidDate},
    {"invoicenumber", "InvoiceNumber", &D::InvoiceNumber},
    {"referencenumber", "ReferenceNumber", &D::ReferenceNumber},
    {"status", "Status", &D::Status},
    {"overduefees", "OverdueFees", &D::OverdueFees},
}};

// Indexed by status ordinal, so each TInvoiceStatus value needs its message key at its own
// position.
constexpr const char* kStatusMessages[kInvoiceStatusCount] = {
    "rsinvoicestatusunsent",         "rsinvoicestatussent",         "rsinvoicestatusfirstreminder",
    "rsinvoicestatussecondreminder", "rsinvoicestatusincollection", "rsinvoicestatuspaid",
    "rsinvoicestatusannulled",
};

// The status whose date a save fills, with that date.
TDateTime TInvoiceData::*StatusDate(int status) {
  // isUnsent, isAnnulled and any other value have no date, so FillStatusDate fills nothing for
  // them; DueDate is never filled this way.
  switch (status) {
    case isSent:
      return &D::SendDate;
    case isFirstReminder:
      return &D::FirstReminderDate;
    case isSecondReminder:
      return &D::SecondReminderDate;
    case isInCollection:
      return &D::CollectionDate;
    case isPaid:
      return &D::PaidDate;
    default:
      return nullptr;
  }
}

// The switch covers the three enumerators; the 0 after it is reached only for a value outside
// them.
int LineAmount(const TInvoiceItem& item, TInvoiceLineAmount amount) {
  switch (amount) {
    case ilaUnpaid:
      return item.Unpaid;
    case ilaPrice:
      return item.Price;
    case ilaPaid:
      return item.Paid;
  }
  return 0;
}

}  // namespace

QString InvoiceStatusText(int status) {
  // The range check comes before indexing kStatusMessages; -1 or 7 gives an empty text.
  if (status < 0 || status >= kInvoiceStatusCount) {
    return QString();
  }
  return Msg(kStatusMessages[status]);
}

TChangeFields InvoiceChangeFields() {
  // The captions of the invoice data page.
  const auto form = [](const char* text) { return TChangeCaptions::tr(text); };
  // Built in ordinal order, so a status value is the index of its text in the code list.
  QStringList statuses;
  for (int status = 0; status < kInvoiceStatusCount; ++status) {
    statuses << InvoiceStatusText(status);
  }
  // Keys are the log names of kFields, in the same order.
  return {
      {"deleted", Msg("rschangedeleted"), cvkFlag, {}},
      {"name", form("Nimi"), cvkText, {}},
      {"address", form("Osoite"), cvkText, {}},
      {"phone", form("Puhelinnumero"), cvkText, {}},
      {"email", form("Sähköposti"), cvkText, {}},
      {"senddate", Msg("rschangesenddate"), cvkDate, {}},
      {"firstreminderdate", Msg("rschangefirstreminderdate"), cvkDate, {}},
      {"secondreminderdate", Msg("rschangesecondreminderdate"), cvkDate, {}},
      {"collectiondate", Msg("rschangecollectiondate"), cvkDate, {}},
      {"duedate", form("Eräpäivä"), cvkDate, {}},
      {"paiddate", form("Maksupäivä"), cvkDate, {}},
      {"invoicenumber", form("Laskun numero"), cvkText, {}},
      {"referencenumber", form("Viitenumero"), cvkText, {}},
      {"status", form("Tila"), cvkCode, statuses},
      {"overduefees", form("Huomautusmaksu ja korko"), cvkMoney, {}},
  };
}

TInvoiceItem OverdueFeeItem(int overdueFees) {
  // Count 1, price and unpaid both the fee, nothing paid and 0 VAT, so the fee adds fully to every
  // open or original total.
  return {Msg("rsoverduefees"), 1, overdueFees, overdueFees, 0, 0};
}

TInvoiceItems WithOverdueFeeLine(TInvoiceItems items, int overdueFees) {
  if (overdueFees > 0) {
    // Put in front of the visit lines; a fee of 0 or below adds no line.
    items.insert(items.begin(), OverdueFeeItem(overdueFees));
  }
  return items;
}

// C++ division truncates toward zero and the remainder takes n's sign, so only the remainder's
// size is compared. 26/10: 2·6=12>10 gives 3. 25/10: a tie with even 2 stays 2. 35/10: a tie with
// odd 3 gives 4. -35/10: quotient -3 becomes -4.
qint64 DivideRoundHalfEven(qint64 n, qint64 d) {
  qint64 quotient = n / d;
  const qint64 remainder = n % d;
  const qint64 twice = 2 * (remainder < 0 ? -remainder : remainder);
  if (twice > d || (twice == d && quotient % 2 != 0)) {
    quotient += n < 0 ? -1 : 1;
  }
  return quotient;
}

qint64 InvoiceLinesTotal(const TInvoiceItems& items, TInvoiceLineAmount amount,
                         TPaymentTotalType type) {
  qint64 sum = 0;
  for (const TInvoiceItem& item : items) {
    // Scaled by 10000 in qint64 so that the VAT division keeps four extra digits, and Count times
    // price cannot overflow int. Count 2, 1000 cents, VAT 2400 gives gross 20 000 000, net 16 129
    // 032 and VAT 3 870 968, so the totals are 2000, 1613 and 387.
    const qint64 gross = static_cast<qint64>(item.Count) * 10000 * LineAmount(item, amount);
    // nearbyint rounds halves to even in the default rounding mode.
    const qint64 net = static_cast<qint64>(
        std::nearbyint(static_cast<double>(gross) / (item.VAT / 10000.0 + 1.0)));
    switch (type) {
      case pttTotalWithVAT:
        sum += gross;
        break;
      case pttTotalWithoutVAT:
        sum += net;
        break;
      case pttOnlyVATAmount:
        sum += gross - net;
        break;
    }
  }
  // Rounded once on the sum, not per line, so small remainders of many lines do not add up to
  // whole cents.
  return DivideRoundHalfEven(sum, 10000);
}

TInvoicedVisits ReadInvoicedVisits(TKuvoDatabase& database, const std::vector<int>& visitIds) {
  TInvoicedVisits visits;
  // Returns early so that no statement with an empty ID list is built.
  if (visitIds.empty()) {
    return visits;
  }
  database.ForEachRow(TSqlStatement(QStringLiteral("select ID, Date, Description, Payment, Paid, "
                                                   "PaymentVAT from Visit where ID in ")) +
                          SqlIdList(database.Engine(), visitIds),
                      [&visits](const TRowFields& row) {
                        // Columns map by position onto Date, Description, Payment, Paid and VAT; a
                        // repeated ID leaves one entry, since insert replaces.
                        visits.insert(row.Fields(0).AsInteger(),
                                      {DbToDate(row.Fields(1).AsString()),
                                       row.Fields(2).AsString(), row.Fields(3).AsInteger(),
                                       row.Fields(4).AsInteger(), row.Fields(5).AsInteger()});
                      });
  return visits;
}

std::vector<TInvoicedVisit> VisitsInOrder(const std::vector<int>& visitIds,
                                          const TInvoicedVisits& visits) {
  std::vector<TInvoicedVisit> ordered;
  ordered.reserve(visitIds.size());
  for (const int visitId : visitIds) {
    const auto found = visits.constFind(visitId);
    if (found == visits.cend()) {
      // A visit ID with no row read, for example one missing from the table, stops the whole list.
      throw EKuvoError(QStringLiteral("Failed to find an existing visit with ID ") +
                       QString::number(visitId));
    }
    ordered.push_back(*found);
  }
  return ordered;
}

TInvoiceItems InvoiceItemsOf(const std::vector<int>& visitIds, const TInvoicedVisits& visits) {
  TInvoiceItems items;
  for (const TInvoicedVisit& visit : VisitsInOrder(visitIds, visits)) {
    bool merged = false;
    // Linear search keeps the lines in order of first appearance; each later matching visit only
    // raises the Count of that line.
    for (TInvoiceItem& item : items) {
      if (item.Description == visit.Description && item.Price == visit.Payment &&
          item.Paid == visit.Paid && item.VAT == visit.VAT) {
        ++item.Count;
        merged = true;
        break;
      }
    }
    if (!merged) {
      // Unpaid is per visit, Payment - Paid; 5000 charged and 2000 paid gives 3000.
      items.push_back(
          {visit.Description, 1, visit.Payment, visit.Payment - visit.Paid, visit.Paid, visit.VAT});
    }
  }
  return items;
}

// TInvoice ------------------------------------------------------------------

std::span<const TLoggedField<TInvoiceData>> TInvoice::LoggedFields() {
  return kFields;
}

TInvoice::TInvoice(TKuvoDatabase& database) : TLoggedRecord(database) {}

TInvoice::~TInvoice() {
  ReleaseQuietly();
}

std::unique_ptr<TInvoice> TInvoice::CreateNew(TKuvoDatabase& database, const TClient* client,
                                              const std::vector<int>& visitIds) {
  if (!client) {
    throw EKuvoError(QStringLiteral("Cannot create a new invoice for unspecified client"));
  }
  if (visitIds.empty()) {
    throw EKuvoError(QStringLiteral("Cannot create a new invoice for unspecified visits"));
  }
  // Created with new because the constructor is private, out of reach of make_unique.
  std::unique_ptr<TInvoice> invoice(new TInvoice(database));
  invoice->m_createDate = KuvoClock::Now();
  invoice->m_changeDate = invoice->m_createDate;
  // The creation date is written with the row: the column's default would
  // be the engine's UTC time, a different day near midnight.
  database.Query(QStringLiteral("insert into Invoice (Deleted, ClientID, CreateDate, ChangeDate) "
                                "values (0, ?, ?, ?)"),
                 {client->ID(), invoice->m_createDate, invoice->m_changeDate});
  // Read right after the insert, with no other statement in between, so the ID belongs to this
  // row.
  invoice->m_id = InsertedRecordId(database, "Invoice");
  // The snapshot holds the empty record, so the first entry records the
  // whole initial content.
  invoice->TakeSnapshot();
  // Set after the snapshot, so these values differ from it and the first save and its entry carry
  // them.
  invoice->m_clientId = client->ID();
  // The invoice number starts as the row ID, e.g. row 57 gives invoice 57.
  invoice->m_data.InvoiceNumber = invoice->m_id;
  invoice->m_data.Name = JoinNonEmpty(client->LastName(), client->FirstNames());
  invoice->m_data.Address = client->Address();
  invoice->m_data.Phone = client->Phone();
  invoice->m_data.Email = client->Email();
  invoice->m_modified = true;
  // Few statements for all the links: the rows get their IDs in list order,
  // as with one insert per visit.
  TSqlParams links;
  // Flattened as (invoice, visit) pairs, two parameters a row to match the two columns given to
  // InsertRows.
  for (const int visitId : visitIds) {
    links.emplace_back(invoice->m_id);
    links.emplace_back(visitId);
  }
  InsertRows(database, QStringLiteral("insert into InvoiceItem (InvoiceID, VisitID)"), 2, links);
  // Kept in the caller's order, the order the link rows get their IDs and LoadMany reads them
  // back.
  invoice->m_visitIds = visitIds;
  return invoice;
}

std::unique_ptr<TInvoice> TInvoice::Load(TKuvoDatabase& database, int id) {
  // LoadMany raises for an ID without a row, so front() always has an element here.
  return std::move(LoadMany(database, {id}).front());
}

std::vector<std::unique_ptr<TInvoice>> TInvoice::LoadMany(TKuvoDatabase& database,
                                                          const std::vector<int>& ids) {
  // The logged fields, then what only the record keeps.
  static const QString select = QStringLiteral("select ") + LoggedColumns<TInvoiceData>(kFields) +
                                QStringLiteral(", ID, ClientID, CreateDate, ChangeDate from "
                                               "Invoice where ID in ");
  std::vector<std::unique_ptr<TInvoice>> invoices =
      LoadRecordsInOrder<TInvoice>(database, select, ids,
      "invoice", [&](const TRowFields& row) {
        std::unique_ptr<TInvoice> invoice(new TInvoice(database));
        invoice->ReadRow(row);
        return invoice;
      });
  if (invoices.empty()) {
    return invoices;
  }
  // Maps ID to record so that each link row finds its invoice without a search.
  QHash<int, TInvoice*> invoiceOfId;
  for (const auto& invoice : invoices) {
    invoiceOfId.insert(invoice->m_id, invoice.get());
  }
  // "order by ID" gives each invoice its visits in link insertion order, the invoice order.
  database.ForEachRow(
      TSqlStatement(QStringLiteral("select InvoiceID, VisitID from InvoiceItem where InvoiceID "
                                   "in ")) +
          SqlIdList(database.Engine(), ids) + TSqlStatement(QStringLiteral(" order by ID")),
      [&](const TRowFields& row) {
        // value() gives nullptr for an ID not in the map, and such a row is skipped.
        if (TInvoice* invoice = invoiceOfId.value(row.Fields(0).AsInteger())) {
          invoice->m_visitIds.push_back(row.Fields(1).AsInteger());
        }
      });
  return invoices;
}

void TInvoice::ReadRow(const TRowFields& row) {
  TInvoiceData data;
  ReadLoggedFields<TInvoiceData>(data, kFields, row, 0);
  // Columns after the logged fields follow the select's order: ID, ClientID, CreateDate,
  // ChangeDate.
  int column = static_cast<int>(kFields.size());
  m_id = row.Fields(column++).AsInteger();
  m_clientId = row.Fields(column++).AsInteger();
  m_createDate = DbToDate(row.Fields(column++).AsString());
  m_changeDate = DbToDate(row.Fields(column).AsString());
  // Assigned whole only after every column is read; the snapshot is taken last, so Revert goes
  // back to the loaded values.
  m_data = data;
  m_modified = false;
  TakeSnapshot();
}

bool TInvoice::SetFieldText(const QString& logName, const QString& text) {
  // Refused here, so text from the log can neither delete nor undelete; deletion goes through
  // Delete.
  if (logName == QLatin1String("deleted")) {
    return false;
  }
  return SetLoggedField(logName, text);
}

std::unique_ptr<TVisit> TInvoice::Visit(int index) const {
  // Checks the index before the vector is indexed.
  CheckRow(index, VisitCount());
  return TVisit::Load(m_database, m_visitIds[static_cast<size_t>(index)]);
}

TInvoiceItems TInvoice::Items() const {
  // Reads the visits again on every call, one statement, then groups them.
  return InvoiceItemsOf(m_visitIds, ReadInvoicedVisits(m_database, m_visitIds));
}

qint64 TInvoice::OpenTotal(TPaymentTotalType type) const {
  // Adds up the per-visit unpaid amounts.
  return InvoiceLinesTotal(Items(), ilaUnpaid, type);
}

qint64 TInvoice::OriginalTotal(TPaymentTotalType type) const {
  // Adds up the charged prices.
  return InvoiceLinesTotal(Items(), ilaPrice, type);
}

qint64 TInvoice::PaidTotal(TPaymentTotalType type) const {
  // Adds up the paid amounts.
  return InvoiceLinesTotal(Items(), ilaPaid, type);
}

void TInvoice::FillStatusDate() {
  // A null member pointer means the status has no date to fill.
  if (TDateTime TInvoiceData::*date = StatusDate(m_data.Status)) {
    // A date already set is kept, so saving a paid invoice again leaves its paid date.
    if (!IsDateSet(m_data.*date)) {
      m_data.*date = KuvoClock::Now();
    }
  }
}

namespace {

// Marks the visits paid in full (Paid = Payment) with their paid dates and
// writes an entry (paid, paid date) into the change log of every visit
// that changes, so that its history and a rollback know of the payment. A
// visit listed twice takes its last date, as marking its invoices one
// after another would leave it. A part of the caller's transaction.
void MarkVisitsPaid(TKuvoDatabase& database, const std::vector<std::pair<int, TDateTime>>& marks,
                    TDateTime changeDate) {
  // Returns early so that no statement with an empty ID list is built.
  if (marks.empty()) {
    return;
  }
  QHash<int, TDateTime> dateOfVisit;
  std::vector<int> ids;
  // ids keeps each visit once in first-seen order, while dateOfVisit keeps the last date given for
  // it.
  for (const auto& [visitId, paidDate] : marks) {
    if (!dateOfVisit.contains(visitId)) {
      ids.push_back(visitId);
    }
    dateOfVisit.insert(visitId, paidDate);
  }
  // Visits grouped by their new paid date, in the order first met; each
  // group is one update.
  std::vector<std::pair<TDateTime, std::vector<int>>> groups;
  std::vector<std::pair<int, TChangeDocument>> entries;
  // Ordered by ID, so the entries and the groups follow visit IDs.
  database.ForEachRow(
      TSqlStatement(QStringLiteral("select ID, Paid, Payment, PaidDate from Visit where ID in ")) +
          SqlIdList(database.Engine(), ids) + TSqlStatement(QStringLiteral(" order by ID")),
      [&](const TRowFields& row) {
        const int id = row.Fields(0).AsInteger();
        const int paid = row.Fields(1).AsInteger();
        const int payment = row.Fields(2).AsInteger();
        const TDateTime oldDate = DbToDate(row.Fields(3).AsString());
        const TDateTime newDate = dateOfVisit.value(id);
        TChangeDocument document(QString::fromLatin1(TVisit::kLogRoot), id);
        // Paid is compared with Payment because the update sets Paid=Payment; a visit already paid
        // in full on the same date yields an empty document and is left unwritten.
        document.Compare(QStringLiteral("paid"), LogText(paid), LogText(payment));
        document.Compare(QStringLiteral("paiddate"), LogText(oldDate), LogText(newDate));
        if (document.IsEmpty()) {
          return;
        }
        entries.emplace_back(id, std::move(document));
        const auto group = std::find_if(groups.begin(), groups.end(),
                                        [newDate](const auto& g) { return g.first == newDate; });
        if (group == groups.end()) {
          groups.push_back({newDate, {id}});
        } else {
          group->second.push_back(id);
        }
      });
  // One update for each distinct paid date: ten visits with two dates take two statements.
  for (const auto& [paidDate, visitIds] : groups) {
    database.Exec(TSqlStatement(QStringLiteral("update Visit set Paid=Payment, PaidDate=?, "
                                               "ChangeDate=? where ID in "),
                                {paidDate, changeDate}) +
                  SqlIdList(database.Engine(), visitIds));
  }
  // The entries go in after the updates, inside the same transaction.
  InsertChangeEntries(database, TVisit::kLogTable, entries);
}

// Gives the visits back the paid amounts and dates they had before the
// marking that paid them, when their invoice is paid no more: the newest
// entry of each visit's history that changed its paid amount tells the
// values before, when it set the payment the visit holds now. A visit that
// no entry explains keeps its payment. Each change is logged. A part of the
// caller's transaction.
void UnmarkVisitsPaid(TKuvoDatabase& database, const std::vector<int>& visitIds,
                      TDateTime changeDate) {
  if (visitIds.empty()) {
    return;
  }
  struct TPayment {
    QString paid;  // as the change log writes them
    QString paidDate;
  };
  // Kept as log text so that they compare directly with the values stored in log entries.
  QHash<int, TPayment> current;
  database.ForEachRow(
      TSqlStatement(QStringLiteral("select ID, Paid, PaidDate from Visit where ID in ")) +
          SqlIdList(database.Engine(), visitIds),
      [&current](const TRowFields& row) {
        current.insert(row.Fields(0).AsInteger(),
                       {LogText(row.Fields(1).AsInteger()),
                        LogText(DbToDate(row.Fields(2).AsString()))});
      });
  QHash<int, TPayment> earlier;
  QSet<int> looked;
  // Newest first, so the first matching entry of a visit is its latest payment change; the like
  // filter only narrows the rows, and parsing below decides.
  database.ForEachRow(
      TSqlStatement(QStringLiteral("select VisitID, Data from VisitChangeLog where Data like "
                                   "'%<paid %' and VisitID in ")) +
          SqlIdList(database.Engine(), visitIds) + TSqlStatement(QStringLiteral(" order by Date desc, ID desc")),
      [&](const TRowFields& row) {
        const int id = row.Fields(0).AsInteger();
        // Only the newest entry that changed paid counts for a visit; visits with no row read are
        // skipped.
        if (looked.contains(id) || !current.contains(id)) {
          return;
        }
        const TPayment& now = current[id];
        TPayment before = now;
        bool paidChanged = false;
        bool explains = true;
        for (const TChangeElement& element : TChangeEntry(TDateTime(), row.Fields(1).AsString())
                                                 .ReadableElements()) {
          if (element.name == QLatin1String("paid")) {
            paidChanged = true;
            // Explains only when the entry's new values are the visit's present ones: an entry
            // paid 0→5000 for a visit holding 5000 restores 0, while one holding 3000 keeps it.
            explains = explains && element.newValue == now.paid;
            before.paid = element.oldValue;
          } else if (element.name == QLatin1String("paiddate")) {
            explains = explains && element.newValue == now.paidDate;
            before.paidDate = element.oldValue;
          }
        }
        if (!paidChanged) {
          return;  // "<paid " stood in some text of the entry
        }
        // Recorded even when the entry does not explain the payment, so no older entry is tried.
        looked.insert(id);
        if (explains) {
          earlier.insert(id, before);
        }
      });
  std::vector<std::pair<int, TChangeDocument>> entries;
  for (const int id : visitIds) {
    const auto found = earlier.constFind(id);
    if (found == earlier.cend()) {
      continue;
    }
    // Present here, since earlier only receives IDs that current holds.
    const TPayment& now = current[id];
    TChangeDocument document(QString::fromLatin1(TVisit::kLogRoot), id);
    document.Compare(QStringLiteral("paid"), now.paid, found->paid);
    document.Compare(QStringLiteral("paiddate"), now.paidDate, found->paidDate);
    if (document.IsEmpty()) {
      continue;
    }
    database.Exec(QStringLiteral("update Visit set Paid=?, PaidDate=?, ChangeDate=? where ID=?"),
                  {LogTextToInteger(found->paid), DbToDate(found->paidDate), changeDate, id});
    entries.emplace_back(id, std::move(document));
  }
  InsertChangeEntries(database, TVisit::kLogTable, entries);
}

}  // namespace

bool TInvoice::Save() {
  // Filled before the statement is built, so the filled date is what gets written.
  FillStatusDate();
  if (m_id == -1) {
    throw EKuvoError(QStringLiteral(
        "Cannot save uncreated invoice (in other words, creating the record failed in the first "
        "place)"));
  }
  const TDateTime changeDate = KuvoClock::Now();
  // Built before the step; every logged field is written, not only changed ones.
  const TSqlStatement sql = TSqlStatement(QStringLiteral("update Invoice set Deleted=0, ")) +
                            LoggedFieldAssignments<TInvoiceData>(kFields, m_data) +
                            TSqlStatement(QStringLiteral(", ChangeDate=? where ID=?"),
                                          {changeDate, m_id});
  // A paid invoice and its paid visits are written together, with the
  // entry of the editing stretch.
  RunAsOneStep([&] {
    m_database.Query(sql);
    m_changeDate = changeDate;
    // Marked on every save of a paid invoice; visits already paid in full on that date are left
    // unwritten.
    if (m_data.Status == isPaid) {
      std::vector<std::pair<int, TDateTime>> marks;
      for (const int visitId : m_visitIds) {
        marks.emplace_back(visitId, m_data.PaidDate);
      }
      MarkVisitsPaid(m_database, marks, changeDate);
    } else if (m_written.Status == isPaid && m_data.Status != isAnnulled) {
      // Paid no more (a status set back, an undo): the visits owe again
      // what the marking took off. An annulled invoice leaves its visits as
      // paid.
      UnmarkVisitsPaid(m_database, m_visitIds, changeDate);
    }
    // Cleared in memory too, matching Deleted=0 in the statement before the entry is written.
    m_data.Deleted = false;
    WriteOpenEntry();
  });
  // Reached only when the step succeeded; a throw above leaves the record modified.
  m_modified = false;
  Written();
  return true;
}

std::vector<TInvoiceData> TInvoice::MarkPaid(TKuvoDatabase& database,
                                             const std::vector<TPaidMarking>& markings) {
  std::vector<TInvoiceData> before;
  // No transaction is opened for an empty list.
  if (markings.empty()) {
    return before;
  }
  std::vector<int> ids;
  ids.reserve(markings.size());
  for (const TPaidMarking& marking : markings) {
    ids.push_back(marking.invoiceId);
  }
  // Opened before loading, so the reads and all writes share one transaction.
  TTransaction transaction(database);
  // Returned in ID order, so invoices[i] belongs to markings[i].
  std::vector<std::unique_ptr<TInvoice>> invoices = LoadMany(database, ids);
  const TDateTime changeDate = KuvoClock::Now();
  // What Save and Release would write for each invoice, in order: the
  // paid date (the status date rule), the row, its visits, its entry. The
  // invoices are updated in groups of the same paid date, one statement a
  // group.
  std::vector<std::pair<TDateTime, std::vector<int>>> groups;
  std::vector<std::pair<int, TChangeDocument>> entries;
  std::vector<std::pair<int, TDateTime>> visitMarks;
  before.reserve(invoices.size());
  for (size_t i = 0; i < invoices.size(); ++i) {
    TInvoice& invoice = *invoices[i];
    before.push_back(invoice.m_data);
    // Through the setters, so PendingChanges below sees status and paid date as changes; an empty
    // paid date is then filled with now.
    invoice.SetStatus(isPaid);
    invoice.SetPaidDate(markings[i].paidDate);
    invoice.FillStatusDate();
    // Matches the Deleted=0 the update writes.
    invoice.m_data.Deleted = false;
    const TDateTime paidDate = invoice.m_data.PaidDate;
    // Invoices with the same paid date share one update: three invoices with two dates take two.
    const auto group = std::find_if(groups.begin(), groups.end(),
                                    [paidDate](const auto& g) { return g.first == paidDate; });
    if (group == groups.end()) {
      groups.push_back({paidDate, {invoice.m_id}});
    } else {
      group->second.push_back(invoice.m_id);
    }
    // Every visit is marked with its invoice's date; a visit in two invoices gets the later
    // invoice's date.
    for (const int visitId : invoice.m_visitIds) {
      visitMarks.emplace_back(visitId, paidDate);
    }
    // Taken after the fields are set, so each entry holds the same changes Save would log.
    entries.emplace_back(invoice.m_id, invoice.PendingChanges());
  }
  for (const auto& [paidDate, invoiceIds] : groups) {
    // Only these columns are written; they are the only fields changed from the loaded values.
    database.Exec(TSqlStatement(QStringLiteral("update Invoice set Deleted=0, ChangeDate=?, "
                                               "Status=?, PaidDate=? where ID in "),
                                {changeDate, static_cast<int>(isPaid), paidDate}) +
                  SqlIdList(database.Engine(), invoiceIds));
  }
  // Visits, then invoice entries, the order in which Save and releasing would write them.
  MarkVisitsPaid(database, visitMarks, changeDate);
  InsertChangeEntries(database, kLogTable, entries);
  transaction.Commit();
  // In-memory state changes only after the commit succeeds.
  for (const auto& invoice : invoices) {
    invoice->m_changeDate = changeDate;
    invoice->Forget();  // saved and logged
  }
  // Values before, in the order of the markings.
  return before;
}

bool TInvoice::Delete() {
  return MarkDeleted("Invoice", "Cannot delete unsaved invoice");
}
