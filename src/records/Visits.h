#pragma once

#include "foundation/DateTime.h"
#include "storage/SqlStatement.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class TKuvoDatabase;
class TVisit;

// Sort keys of the visit list; each has a second key.
enum TVisitSortType {
  vstDate = 0,        // Date, Reason
  vstReason = 1,      // Reason, Date
  vstPaid = 2,        // Paid, Date
  vstPayment = 3,     // Payment, Date
  vstDeleted = 4,     // Deleted, Date
  vstUserName = 5,    // as vstDate
  vstClientName = 6,  // the client's normalised full name, Reason
};

// The condition "the visit under this alias is uninvoiced": not paid in
// full (Paid < Payment) and on no invoice that still counts, an invoice
// counting unless it is deleted or annulled (status 6). The visit list and
// the client search add their own conditions on the visit's deleted mark
// and amount; invoice creation uses the same rule.
QString UninvoicedVisitCondition(const QString& visitAlias);

// The visits of a client (optionally with the visits of the clients in its
// care, optionally only uninvoiced ones), with the columns the lists show.
// The rows are copied when the query runs and stay readable until the next
// query on this object.
class TVisits {
public:
  explicit TVisits(TKuvoDatabase& database);

  TSqlStatement QuerySql(TVisitSortType sort, bool ascending, int clientId, bool showDeleted,
                   bool uninvoicedOnly, bool includeDependents) const;
  // Runs the list query and replaces the result; true when a row was found.
  bool Query(TVisitSortType sort, bool ascending, int clientId, bool showDeleted,
             bool uninvoicedOnly, bool includeDependents);

  int Count() const { return static_cast<int>(m_rows.size()); }
  const QStringList& IDs() const { return m_ids; }

  // Per row, 0-based; a row outside the result raises "Index out of
  // bounds". Amounts in cents.
  int ID(int row) const;
  TDateTime Date(int row) const;
  QString Reason(int row) const;
  bool Deleted(int row) const;
  int Paid(int row) const;
  int Payment(int row) const;
  int ClientID(int row) const;
  QString LastName(int row) const;
  QString FirstNames(int row) const;

  // The row's visit, loaded; the caller owns it.
  std::unique_ptr<TVisit> VisitAtRow(int row) const;

private:
  struct TRow {
    int id = 0;
    QString date;  // stored text, converted when read
    QString reason;
    bool deleted = false;
    int paid = 0;
    int payment = 0;
    int clientId = 0;
    QString lastName;
    QString firstNames;
  };
  const TRow& Row(int row) const;

  TKuvoDatabase& m_database;
  QStringList m_ids;
  std::vector<TRow> m_rows;
};
