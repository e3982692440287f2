/*
 * Builds the visit list query for one client, optionally with the client's dependents and only
 * uninvoiced visits, in a chosen sort order, and copies the result rows into memory. The per-row
 * accessors read that copy after a bounds check. VisitAtRow loads the full visit from the database
 * by the row's ID.
 */
#include "records/Visits.h"

#include "records/RecordSql.h"
#include "records/Visit.h"
#include "storage/KuvoDatabase.h"

// A visit counts as uninvoiced when its Paid is below its Payment and no invoice item ties it to
// an invoice that is not deleted and whose Status is not 6. The alias is spliced in as text, so
// "v" gives "v.Paid < v.Payment and not exists (...)".
QString UninvoicedVisitCondition(const QString& visitAlias) {
  const QString v = visitAlias;
  return v + QStringLiteral(".Paid < ") + v +
         QStringLiteral(
             ".Payment and not exists (select 1 from InvoiceItem ii join Invoice i on i.ID = "
             "ii.InvoiceID where ii.VisitID = ") +
         v + QStringLiteral(".ID and i.Deleted <> 1 and i.Status <> 6)");
}

TVisits::TVisits(TKuvoDatabase& database) : m_database(database) {}

TSqlStatement TVisits::QuerySql(TVisitSortType sort, bool ascending, int clientId,
                                bool showDeleted, bool uninvoicedOnly,
                                bool includeDependents) const {
  TSqlStatement sql = QStringLiteral(
      "select v.ID, v.Date, v.Reason, v.Deleted, v.Paid, v.Payment, v.ClientID, c.LastName, "
      "c.FirstNames from Visit v join Client c on v.ClientID = c.ID where ");
  // The client condition that always follows completes the where clause, so this "and" never
  // dangles.
  if (!showDeleted) {
    sql.sql += QStringLiteral("v.Deleted = 0 and ");
  }
  if (includeDependents) {
    // Matches the client's own visits plus those of clients whose GuardianID is this client; the
    // ID is bound twice.
    sql += TSqlStatement(QStringLiteral("(v.ClientID = ? or v.ClientID in (select ID from Client "
                                        "where GuardianID = ?))"),
                         {clientId, clientId});
  } else {
    sql += TSqlStatement(QStringLiteral("v.ClientID = ?"), {clientId});
  }
  if (uninvoicedOnly) {
    sql.sql += QStringLiteral(" and ") + UninvoicedVisitCondition(QStringLiteral("v"));
  }
  const QString direction = ascending ? QString() : QStringLiteral(" desc");
  QString first = QStringLiteral("v.Date");
  QString second = QStringLiteral("v.Reason");
  // vstDate and vstUserName sort by date then reason, and vstClientName by name then reason; the
  // other sorts use their column, then date.
  switch (sort) {
    case vstDate:
    case vstUserName:
      break;
    case vstReason:
      first = QStringLiteral("v.Reason");
      second = QStringLiteral("v.Date");
      break;
    case vstPaid:
      first = QStringLiteral("v.Paid");
      second = QStringLiteral("v.Date");
      break;
    case vstPayment:
      first = QStringLiteral("v.Payment");
      second = QStringLiteral("v.Date");
      break;
    case vstDeleted:
      first = QStringLiteral("v.Deleted");
      second = QStringLiteral("v.Date");
      break;
    case vstClientName:
      first = QStringLiteral("c.NormalizedFullName");
      break;
  }
  // The direction applies to both keys: vstPaid descending gives "order by v.Paid desc, v.Date
  // desc".
  sql.sql += QStringLiteral(" order by ") + first + direction + QStringLiteral(", ") + second +
             direction;
  return sql;
}

bool TVisits::Query(TVisitSortType sort, bool ascending, int clientId, bool showDeleted,
                    bool uninvoicedOnly, bool includeDependents) {
  const TSqlStatement sql =
      QuerySql(sort, ascending, clientId, showDeleted, uninvoicedOnly, includeDependents);
  return QueryRows(m_database, sql, m_ids, m_rows, [](const TRowFields& db) {
    TRow row;
    row.id = db.Fields(0).AsInteger();
    row.date = db.Fields(1).AsString();
    row.reason = db.Fields(2).AsString();
    row.deleted = db.Fields(3).AsBoolean();
    row.paid = db.Fields(4).AsInteger();
    row.payment = db.Fields(5).AsInteger();
    row.clientId = db.Fields(6).AsInteger();
    row.lastName = db.Fields(7).AsString();
    row.firstNames = db.Fields(8).AsString();
    return row;
  });
}

const TVisits::TRow& TVisits::Row(int row) const {
  CheckRow(row, Count());
  return m_rows[static_cast<size_t>(row)];
}

int TVisits::ID(int row) const {
  return Row(row).id;
}
TDateTime TVisits::Date(int row) const {
  // Dates are kept as text and converted on each call.
  return DbToDate(Row(row).date);
}
QString TVisits::Reason(int row) const {
  return Row(row).reason;
}
bool TVisits::Deleted(int row) const {
  return Row(row).deleted;
}
int TVisits::Paid(int row) const {
  return Row(row).paid;
}
int TVisits::Payment(int row) const {
  return Row(row).payment;
}
int TVisits::ClientID(int row) const {
  return Row(row).clientId;
}
QString TVisits::LastName(int row) const {
  return Row(row).lastName;
}
QString TVisits::FirstNames(int row) const {
  return Row(row).firstNames;
}

std::unique_ptr<TVisit> TVisits::VisitAtRow(int row) const {
  // Loads the whole visit afresh by ID, since the row copy holds only the list columns.
  return TVisit::Load(m_database, ID(row));
}
