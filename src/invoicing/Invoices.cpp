/*
 * Builds and runs the invoice list search. TInvoices holds the search terms set through its
 * setters. SearchSql turns each set term into a parameterised condition, joins them with "and",
 * and adds the order. Search clears the previous result, gathers each result row and its ID into
 * local lists while the statement runs, and then moves them into m_rows and m_ids. The per-row
 * accessors read these copies and convert stored date texts on each read. Invoice loads the full
 * invoice by the row's ID.
 */
#include "invoicing/Invoices.h"

#include "foundation/Clock.h"
#include "foundation/Messages.h"
#include "foundation/Utils.h"
#include "invoicing/Invoice.h"
#include "records/Clients.h"
#include "records/RecordSql.h"
#include "storage/KuvoDatabase.h"

namespace {

// Indexed by TInvoiceSearchStatus value, so this order must stay the same as the enum's.
constexpr const char* kSearchStatusMessages[kInvoiceSearchStatusCount] = {
    "rsinvoicesearchstatusopen",
    "rsinvoicesearchstatusall",
    "rsinvoicesearchstatusunsent",
    "rsinvoicesearchstatussent",
    "rsinvoicesearchstatusonlyoverduesent",
    "rsinvoicesearchstatusreminded",
    "rsinvoicesearchstatusincollection",
    "rsinvoicesearchstatuspaid",
};

// "A visit of the invoice's own client, on the invoice, with the
// conditions": the visit's client must be the one the invoice is addressed
// to, so an invoice to a guardian is not found by its dependents' visits.
TSqlStatement InvoicedVisitCondition(const TSqlStatement& visitConditions) {
  // The given conditions are appended after the trailing "and ", and the closing parenthesis ends
  // the exists subquery. For example, "v.Date >= ?" yields "exists (… and v.Date >= ?)".
  return TSqlStatement(QStringLiteral(
             "exists (select 1 from InvoiceItem ii join Visit v on v.ID = ii.VisitID where "
             "ii.InvoiceID = Invoice.ID and v.ClientID = Invoice.ClientID and ")) +
         visitConditions + TSqlStatement(QStringLiteral(")"));
}

}  // namespace

QString InvoiceSearchStatusText(int status) {
  // A guard that keeps an out-of-range index from reading past the array.
  if (status < 0 || status >= kInvoiceSearchStatusCount) {
    return QString();
  }
  return Msg(kSearchStatusMessages[status]);
}

TInvoices::TInvoices(TKuvoDatabase& database) : m_database(database) {}

// Resets only the terms: the rows of the last search stay readable until the next Search.
void TInvoices::Clear() {
  m_clientId = 0;
  m_includeDeleted = false;
  m_name.clear();
  m_visitFrom = TDateTime();
  m_visitTo = TDateTime();
  m_visitReason.clear();
  m_sendFrom = TDateTime();
  m_sendTo = TDateTime();
  m_referenceNumber.clear();
  m_status = issAll;
}

TSqlStatement TInvoices::SearchSql(TInvoiceSortType sort, bool ascending,
                                   TDateTime today) const {
  TSqlStatement sql = QStringLiteral(
      "select Invoice.ID, Client.LastName, Client.FirstNames, Invoice.Deleted, "
      "Invoice.CreateDate, Invoice.DueDate, Invoice.FirstReminderDate, "
      "Invoice.SecondReminderDate, Invoice.CollectionDate, Invoice.ReferenceNumber, "
      "Invoice.Status from Invoice inner join Client on (Client.ID = Invoice.ClientID)");
  std::vector<TSqlStatement> conditions;
  if (!m_includeDeleted) {
    conditions.emplace_back(QStringLiteral("Invoice.Deleted=0"));
  }
  // A client ID of 0 means "any client".
  if (m_clientId != 0) {
    conditions.push_back({QStringLiteral("Client.ID = ?"), {m_clientId}});
  }
  // A name that normalises to empty adds no condition at all.
  const QString name = NormalizeName(m_name);
  if (!name.isEmpty()) {
    // Equal to "like 'NAME%'" on the normalised columns, but served by
    // their indices.
    conditions.push_back(ClientNameCondition(m_database.Engine(), QStringLiteral("Client."), name));
  }
  // Both date bounds go into one exists subquery, so a single visit must lie inside the whole
  // range. Two separate subqueries could be satisfied by two different visits.
  std::vector<TSqlStatement> visitDates;
  if (IsDateSet(m_visitFrom)) {
    visitDates.push_back({QStringLiteral("v.Date >= ?"), {m_visitFrom}});
  }
  if (IsDateSet(m_visitTo)) {
    visitDates.push_back({QStringLiteral("v.Date <= ?"), {m_visitTo}});
  }
  if (!visitDates.empty()) {
    conditions.push_back(InvoicedVisitCondition(JoinSql(visitDates, " and ")));
  }
  const QString reason = NormalizeName(m_visitReason);
  if (!reason.isEmpty()) {
    // The reason condition gets its own exists subquery. The date range and the reason may
    // therefore be met by different visits of the same invoice.
    conditions.push_back(InvoicedVisitCondition(
        NormalizedContainsCondition(m_database.Engine(), QStringLiteral("v.NormalizedReason"), reason)));
  }
  if (IsDateSet(m_sendFrom)) {
    conditions.push_back({QStringLiteral("Invoice.SendDate >= ?"), {m_sendFrom}});
  }
  if (IsDateSet(m_sendTo)) {
    conditions.push_back({QStringLiteral("Invoice.SendDate <= ?"), {m_sendTo}});
  }
  switch (m_status) {
    // "Status!=5 And Status!=6" for the integer statuses, written so that
    // the status index serves it.
    case issOpen:
      conditions.emplace_back(QStringLiteral("(Invoice.Status<5 Or Invoice.Status>6)"));
      break;
    case issAll:
      break;
    case issUnsent:
      conditions.emplace_back(QStringLiteral("Invoice.Status=0"));
      break;
    case issSent:
      conditions.emplace_back(QStringLiteral("Invoice.Status=1"));
      break;
    case issOnlyOverdueSent:
      // Compared with today's midnight, so an invoice due today is not yet overdue, while one due
      // yesterday is.
      conditions.push_back(
          {QStringLiteral("Invoice.Status=1 And Invoice.DueDate < ?"), {today.DateOnly()}});
      break;
    case issReminded:
      conditions.emplace_back(QStringLiteral("(Invoice.Status=2 Or Invoice.Status=3)"));
      break;
    case issInCollection:
      conditions.emplace_back(QStringLiteral("Invoice.Status=4"));
      break;
    case issPaid:
      conditions.emplace_back(QStringLiteral("Invoice.Status=5"));
      break;
  }
  if (!m_referenceNumber.isEmpty()) {
    // Blanks are removed only from the stored column. A stored "RF12 3456" matches the term
    // "RF123456", but a term containing blanks matches nothing.
    conditions.push_back(
        {QStringLiteral("REPLACE(Invoice.ReferenceNumber, ' ','') = ?"), {m_referenceNumber}});
  }
  if (!conditions.empty()) {
    sql += TSqlStatement(QStringLiteral(" where ")) + JoinSql(conditions, " and ");
  }

  // The same direction applies to both the first and the second sort key.
  const QString direction = ascending ? QString() : QStringLiteral(" desc");
  QString column;
  switch (sort) {
    // No order by clause, so rows come in whatever order the database returns them.
    case istNone:
      return sql;
    case istName:
      sql.sql += QStringLiteral(" order by Client.NormalizedFullName") + direction;
      return sql;
    case istCreateDate:
      column = QStringLiteral("Invoice.CreateDate");
      break;
    case istSendDate:
      column = QStringLiteral("Invoice.SendDate");
      break;
    case istStatus:
      column = QStringLiteral("Invoice.Status");
      break;
    case istDueDate:
      column = QStringLiteral("Invoice.DueDate");
      break;
    case istReferenceNumber:
      column = QStringLiteral("Invoice.ReferenceNumber");
      break;
    // Both tables have a Deleted column; the invoice's is meant.
    case istDeleted:
      column = QStringLiteral("Invoice.Deleted");
      break;
  }
  // For example, istDueDate descending appends " order by Invoice.DueDate desc, NormalizedFullName
  // desc".
  sql.sql += QStringLiteral(" order by ") + column + direction +
             QStringLiteral(", NormalizedFullName") + direction;
  return sql;
}

bool TInvoices::Search(TInvoiceSortType sort, bool ascending) {
  // The old result is cleared before the statement runs.
  m_ids.clear();
  m_rows.clear();
  QStringList ids;
  std::vector<TRow> rows;
  m_database.ForEachRow(SearchSql(sort, ascending, KuvoClock::Today()),
                        [&](const TRowFields& fields) {
                          TRow row;
                          // Field indexes follow the select list in SearchSql: a change to that
                          // column list must be mirrored here.
                          row.id = fields.Fields(0).AsInteger();
                          row.lastName = fields.Fields(1).AsString();
                          row.firstNames = fields.Fields(2).AsString();
                          row.deleted = fields.Fields(3).AsBoolean();
                          row.createDate = fields.Fields(4).AsString();
                          row.dueDate = fields.Fields(5).AsString();
                          row.firstReminderDate = fields.Fields(6).AsString();
                          row.secondReminderDate = fields.Fields(7).AsString();
                          row.collectionDate = fields.Fields(8).AsString();
                          row.referenceNumber = fields.Fields(9).AsString();
                          row.status = fields.Fields(10).AsInteger();
                          // m_ids holds the same IDs as m_rows, as text and in the same order.
                          ids.append(QString::number(row.id));
                          rows.push_back(std::move(row));
                        });
  m_ids = std::move(ids);
  m_rows = std::move(rows);
  return !m_rows.empty();
}

const TInvoices::TRow& TInvoices::Row(int row) const {
  // CheckRow rejects indexes outside 0..Count()-1 before the vector is indexed.
  CheckRow(row, Count());
  return m_rows[static_cast<size_t>(row)];
}

int TInvoices::ID(int row) const {
  return Row(row).id;
}
QString TInvoices::LastName(int row) const {
  return Row(row).lastName;
}
QString TInvoices::FirstNames(int row) const {
  return Row(row).firstNames;
}
bool TInvoices::Deleted(int row) const {
  return Row(row).deleted;
}
TDateTime TInvoices::CreateDate(int row) const {
  // Dates are stored as database text and converted on every call.
  return DbToDate(Row(row).createDate);
}
TDateTime TInvoices::DueDate(int row) const {
  return DbToDate(Row(row).dueDate);
}
TDateTime TInvoices::FirstReminderDate(int row) const {
  return DbToDate(Row(row).firstReminderDate);
}
TDateTime TInvoices::SecondReminderDate(int row) const {
  return DbToDate(Row(row).secondReminderDate);
}
TDateTime TInvoices::CollectionDate(int row) const {
  return DbToDate(Row(row).collectionDate);
}
QString TInvoices::ReferenceNumber(int row) const {
  return Row(row).referenceNumber;
}
int TInvoices::Status(int row) const {
  return Row(row).status;
}
QString TInvoices::StatusText(int row) const {
  return InvoiceStatusText(Row(row).status);
}

std::unique_ptr<TInvoice> TInvoices::Invoice(int row) const {
  // Loads from the database on each call, so the result shows the invoice as it is now, not as it
  // was at search time.
  return TInvoice::Load(m_database, ID(row));
}
