/*
 * Builds and runs the client search. The setters collect the terms, and SearchSql turns each
 * non-empty term into one SQL condition, joins them with "and", then adds the sort order and an
 * optional row limit. Read copies the rows into m_ids and m_rows through QueryRows. The per-row
 * accessors read only from that copy, checking the index first and converting stored date texts
 * when asked. SearchFirstRows runs the same statement with a limit, for the two name orders only.
 */
#include "records/Clients.h"

#include "foundation/Utils.h"
#include "records/Client.h"
#include "records/RecordSql.h"
#include "records/Visits.h"
#include "storage/KuvoDatabase.h"
#include "storage/SqlDialect.h"

namespace {

// The phone separators a phone search ignores on both sides.
constexpr char kPhoneSeparators[] = {'-', '+', ' ', '(', ')'};

// Removes every occurrence of each separator, so "+358 (40) 123-4" becomes "358401234" and can be
// compared with PhoneColumnDigits.
QString PhoneDigits(QString text) {
  for (const char separator : kPhoneSeparators) {
    text.remove(QLatin1Char(separator));
  }
  return text;
}

// The phone column without the separators above.
QString PhoneColumnDigits() {
  // Strips the same five characters as kPhoneSeparators, one replace per character; both lists
  // must change together or the two sides stop matching.
  return QStringLiteral(
      "replace(replace(replace(replace(replace(Phone, '-', ''), '+', ''), ' ', ''), '(', ''), ')', "
      "'')");
}

}  // namespace

TSqlStatement NormalizedContainsCondition(TEngine engine, const QString& column,
                                          const QString& normalizedText) {
  // Both sides are upper case: an exact search finds what LIKE would.
  return SqlDialect::ContainsCondition(engine, column, normalizedText);
}

TSqlStatement ClientNameCondition(TEngine engine, const QString& qualifier,
                                  const QString& normalizedPrefix) {
  auto startsWith = [&](const char* column) {
    return SqlDialect::PrefixCondition(engine, qualifier + QLatin1String(column),
                                       normalizedPrefix);
  };
  // The three prefixes are alternatives, so they are wrapped in parentheses. Without them,
  // SearchSql's " and " join would give "Deleted = 0 and A or B or C", which lets deleted clients
  // through on B or C.
  return TSqlStatement(QStringLiteral("(")) +
         JoinSql({startsWith("NormalizedLastName"), startsWith("NormalizedFirstNames"),
                  startsWith("NormalizedFullName")},
                 " or ") +
         TSqlStatement(QStringLiteral(")"));
}

TClients::TClients(TKuvoDatabase& database) : m_database(database) {}

// Only the terms are cleared; the rows of the last search stay readable until the next search.
void TClients::Reset() {
  m_showDeleted = false;
  m_name.clear();
  m_phone.clear();
  m_email.clear();
  m_address.clear();
  m_identityNumber.clear();
  m_occupation.clear();
  m_visitReason.clear();
  m_visitBegin = TDateTime();
  m_visitEnd = TDateTime();
  m_uninvoicedOnly = false;
  m_guardianId = 0;
}

TSqlStatement TClients::SearchSql(TClientSortType sort, bool ascending, int firstRows) const {
  const TEngine engine = m_database.Engine();
  TSqlStatement sql = QStringLiteral(
      "select ID, LastName, FirstNames, Deleted, "
      "(select min(Date) from Visit where ClientID = Client.ID and Deleted = 0) as FirstVisitDate, "
      "(select max(Date) from Visit where ClientID = Client.ID and Deleted = 0) as LastVisitDate, "
      "Address, DateOfBirth from Client");
  std::vector<TSqlStatement> conditions;
  if (!m_showDeleted) {
    conditions.emplace_back(QStringLiteral("Deleted = 0"));
  }
  // When normalising leaves nothing, no name condition is added and the term is ignored.
  const QString name = NormalizeName(m_name);
  if (!name.isEmpty()) {
    conditions.push_back(ClientNameCondition(engine, QString(), name));
  }
  if (!m_phone.isEmpty()) {
    // A term of separators only still asks for a phone: it finds the
    // clients that have one.
    const QString digits = PhoneDigits(m_phone);
    conditions.push_back(digits.isEmpty()
                             ? TSqlStatement(PhoneColumnDigits() + QStringLiteral(" <> ''"))
                             : SqlDialect::CaseInsensitivePrefixCondition(engine, PhoneColumnDigits(), digits));
  }
  if (!m_email.isEmpty()) {
    conditions.push_back(SqlDialect::CaseInsensitivePrefixCondition(engine, QStringLiteral("Email"), m_email));
  }
  const QString reason = NormalizeName(m_visitReason);
  if (!reason.isEmpty()) {
    // The subquery does not test Visit.Deleted, so a reason found only in a deleted visit still
    // selects the client.
    conditions.push_back(TSqlStatement(QStringLiteral("ID in (select ClientID from Visit where ")) +
                         NormalizedContainsCondition(engine, QStringLiteral("NormalizedReason"), reason) +
                         TSqlStatement(QStringLiteral(")")));
  }
  if (!m_address.isEmpty()) {
    conditions.push_back(SqlDialect::CaseInsensitivePrefixCondition(engine, QStringLiteral("Address"), m_address));
  }
  if (!m_identityNumber.isEmpty()) {
    conditions.push_back(SqlDialect::CaseInsensitivePrefixCondition(engine, QStringLiteral("IdentityNumber"), m_identityNumber));
  }
  if (!m_occupation.isEmpty()) {
    conditions.push_back(SqlDialect::CaseInsensitivePrefixCondition(engine, QStringLiteral("Occupation"), m_occupation));
  }
  // "Has a visit in the period" is asked of the visits' date index once,
  // not of every client.
  std::vector<TSqlStatement> visitDates;
  // An unset bound leaves that side open. Both bounds go into one subquery, so a single visit must
  // meet both; two visits, one before and one after the period, do not match.
  if (IsDateSet(m_visitBegin)) {
    visitDates.push_back({QStringLiteral("Date >= ?"), {m_visitBegin}});
  }
  if (IsDateSet(m_visitEnd)) {
    visitDates.push_back({QStringLiteral("Date <= ?"), {m_visitEnd}});
  }
  if (!visitDates.empty()) {
    conditions.push_back(TSqlStatement(QStringLiteral("ID in (select ClientID from Visit where ")) +
                         JoinSql(visitDates, " and ") + TSqlStatement(QStringLiteral(")")));
  }
  // Only visits that are not deleted and have a non-zero payment count; UninvoicedVisitCondition
  // adds its own test on the alias v.
  if (m_uninvoicedOnly) {
    conditions.emplace_back(
        QStringLiteral(
            "ID in (select v.ClientID from Visit v where v.Deleted = 0 and v.Payment <> 0 "
            "and ") +
        UninvoicedVisitCondition(QStringLiteral("v")) + QStringLiteral(")"));
  }
  if (m_guardianId != 0) {
    conditions.push_back({QStringLiteral("GuardianID = ?"), {m_guardianId}});
  }
  // With no terms and m_showDeleted set, there is no where clause and every client is read.
  if (!conditions.empty()) {
    sql += TSqlStatement(QStringLiteral(" where ")) + JoinSql(conditions, " and ");
  }

  // The result is sorted after it is read, not walked along the name index
  // ("+" keeps the index out of the order): in name order every client's
  // first and last visit would be looked up at random places of the visit
  // index, which takes several times longer than reading the clients in
  // table order and sorting them.
  // The first rows alone are read along the name index, which finds them
  // without looking at the rest.
  const QString direction = ascending ? QString() : QStringLiteral(" desc");
  // With a row limit the plain column lets the name index supply the order and stop after the
  // limit; without one the index is kept out, as the comment above explains.
  const QString byName = (firstRows > 0 ? QStringLiteral("NormalizedFullName")
                                        : SqlDialect::WithoutIndex(
                                              engine, QStringLiteral("NormalizedFullName"))) +
                         direction;
  // The chosen column comes first with the direction and the engine's null placement, and the name
  // breaks ties. For cstAddress descending this gives "order by Address desc…, " followed by
  // byName, also descending.
  auto orderBy = [&](const char* first) {
    sql.sql += QStringLiteral(" order by ") + SqlName(first) + direction +
               SqlDialect::NullsOrder(engine, ascending) + QStringLiteral(", ") + byName;
  };
  switch (sort) {
    case cstNone:
      break;
    case cstName:
    // This key is ordered in SQL exactly as cstName.
    case cstLastVisitUserName:
      sql.sql += QStringLiteral(" order by ") + byName;
      break;
    case cstFirstVisit:
      orderBy("FirstVisitDate");
      break;
    case cstLastVisit:
      orderBy("LastVisitDate");
      break;
    case cstDeleted:
      orderBy("Deleted");
      break;
    case cstAddress:
      orderBy("Address");
      break;
    case cstDateOfBirth:
      orderBy("DateOfBirth");
      break;
  }
  if (firstRows > 0) {
    // The limit is bound as a parameter; firstRows of 0 or less adds none and reads every row.
    sql += TSqlStatement(QStringLiteral(" limit ?"), {firstRows});
  }
  return sql;
}

bool TClients::Search(TClientSortType sort, bool ascending) {
  return Read(SearchSql(sort, ascending));
}

// Other orders return before any read, so the previous result stays. The result of Read is
// discarded: true means the order was accepted, not that a row was found.
bool TClients::SearchFirstRows(TClientSortType sort, bool ascending, int rows) {
  if (sort != cstName && sort != cstLastVisitUserName) {
    return false;
  }
  Read(SearchSql(sort, ascending, rows));
  return true;
}

bool TClients::Read(const TSqlStatement& sql) {
  // The field indices follow the select list of SearchSql; a column added or moved there must be
  // matched here.
  return QueryRows(m_database, sql, m_ids, m_rows, [](const TRowFields& db) {
    TRow row;
    row.id = db.Fields(0).AsInteger();
    row.lastName = db.Fields(1).AsString();
    row.firstNames = db.Fields(2).AsString();
    row.deleted = db.Fields(3).AsBoolean();
    row.firstVisitDate = db.Fields(4).AsString();
    row.lastVisitDate = db.Fields(5).AsString();
    row.address = db.Fields(6).AsString();
    row.dateOfBirth = db.Fields(7).AsString();
    return row;
  });
}

// CheckRow runs first, so the cast to size_t only ever sees an index inside m_rows.
const TClients::TRow& TClients::Row(int row) const {
  CheckRow(row, Count());
  return m_rows[static_cast<size_t>(row)];
}

int TClients::ID(int row) const {
  return Row(row).id;
}
QString TClients::LastName(int row) const {
  return Row(row).lastName;
}
QString TClients::FirstNames(int row) const {
  return Row(row).firstNames;
}
bool TClients::Deleted(int row) const {
  return Row(row).deleted;
}
TDateTime TClients::FirstVisitDate(int row) const {
  return DbToDate(Row(row).firstVisitDate);
}
TDateTime TClients::LastVisitDate(int row) const {
  return DbToDate(Row(row).lastVisitDate);
}
QString TClients::Address(int row) const {
  return Row(row).address;
}
TDateTime TClients::DateOfBirth(int row) const {
  return DbToDate(Row(row).dateOfBirth);
}

// Only the row's ID is used; the client is read again through TClient::Load rather than built from
// the copied columns.
std::unique_ptr<TClient> TClients::ClientAtRow(int row) const {
  return TClient::Load(m_database, ID(row));
}
