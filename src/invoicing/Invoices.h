#pragma once

#include "foundation/DateTime.h"
#include "storage/SqlStatement.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class TInvoice;
class TKuvoDatabase;

// The status choice of the invoice search, in the order of its selector.
enum TInvoiceSearchStatus {
  issOpen = 0,             // neither paid nor annulled
  issAll = 1,              // no condition
  issUnsent = 2,
  issSent = 3,
  issOnlyOverdueSent = 4,  // sent and due before today
  issReminded = 5,         // first or second reminder
  issInCollection = 6,
  issPaid = 7,
};
inline constexpr int kInvoiceSearchStatusCount = 8;

// The text of a search status ("Avoimet" ... "Maksetut"); "" for any other
// value.
QString InvoiceSearchStatusText(int status);

// Sort keys of the invoice list; every key but istNone and istName has the
// client's normalised full name as its second key.
enum TInvoiceSortType {
  istNone = 0,
  istName = 1,
  istCreateDate = 2,
  istSendDate = 3,
  istStatus = 4,
  istDueDate = 5,
  istReferenceNumber = 6,
  istDeleted = 7,
};

// The invoice list query: search terms, one statement over Invoice joined
// with the client it is addressed to, and the rows of the result. The rows
// are copied when the search runs and stay readable until the next search.
// Names are those of the addressed client's row, not the invoice's own
// recipient name.
class TInvoices {
public:
  // The terms start empty with the status issOpen.
  explicit TInvoices(TKuvoDatabase& database);

  // Every term empty, status issAll.
  void Clear();

  void SetClientID(int value) { m_clientId = value; }
  void SetIncludeDeleted(bool value) { m_includeDeleted = value; }
  // A prefix of the client's last name, first names or full name;
  // normalised before use.
  void SetName(const QString& value) { m_name = value; }
  // A visit of the invoice's own client on the invoice, dated in the range
  // (either end may be left out).
  void SetVisitDateFrom(TDateTime value) { m_visitFrom = value; }
  void SetVisitDateTo(TDateTime value) { m_visitTo = value; }
  // Text contained in such a visit's reason; normalised before use.
  void SetVisitReason(const QString& value) { m_visitReason = value; }
  void SetSendDateFrom(TDateTime value) { m_sendFrom = value; }
  void SetSendDateTo(TDateTime value) { m_sendTo = value; }
  // Compared with the stored reference without its blanks; the term is used
  // as given.
  void SetReferenceNumber(const QString& value) { m_referenceNumber = value; }
  void SetStatus(TInvoiceSearchStatus value) { m_status = value; }

  int ClientID() const { return m_clientId; }
  bool IncludeDeleted() const { return m_includeDeleted; }
  const QString& Name() const { return m_name; }
  TDateTime VisitDateFrom() const { return m_visitFrom; }
  TDateTime VisitDateTo() const { return m_visitTo; }
  const QString& VisitReason() const { return m_visitReason; }
  TDateTime SendDateFrom() const { return m_sendFrom; }
  TDateTime SendDateTo() const { return m_sendTo; }
  const QString& ReferenceNumber() const { return m_referenceNumber; }
  TInvoiceSearchStatus Status() const { return m_status; }

  // The statement Search runs; today decides issOnlyOverdueSent.
  TSqlStatement SearchSql(TInvoiceSortType sort, bool ascending, TDateTime today) const;
  // Runs the search (today from KuvoClock) and replaces the result; true
  // when a row was found. A database error propagates and keeps the
  // previous result.
  bool Search(TInvoiceSortType sort, bool ascending);

  int Count() const { return static_cast<int>(m_rows.size()); }
  const QStringList& IDs() const { return m_ids; }

  // Per row, 0-based; a row outside the result raises "Index out of
  // bounds".
  int ID(int row) const;
  QString LastName(int row) const;
  QString FirstNames(int row) const;
  bool Deleted(int row) const;
  TDateTime CreateDate(int row) const;
  TDateTime DueDate(int row) const;
  TDateTime FirstReminderDate(int row) const;
  TDateTime SecondReminderDate(int row) const;
  TDateTime CollectionDate(int row) const;
  QString ReferenceNumber(int row) const;
  int Status(int row) const;
  QString StatusText(int row) const;

  // The row's invoice, loaded; the caller owns it.
  std::unique_ptr<TInvoice> Invoice(int row) const;

private:
  struct TRow {
    int id = 0;
    QString lastName;
    QString firstNames;
    bool deleted = false;
    QString createDate;  // stored texts, converted when read
    QString dueDate;
    QString firstReminderDate;
    QString secondReminderDate;
    QString collectionDate;
    QString referenceNumber;
    int status = 0;
  };
  const TRow& Row(int row) const;

  TKuvoDatabase& m_database;
  int m_clientId = 0;
  bool m_includeDeleted = false;
  QString m_name;
  TDateTime m_visitFrom;
  TDateTime m_visitTo;
  QString m_visitReason;
  TDateTime m_sendFrom;
  TDateTime m_sendTo;
  QString m_referenceNumber;
  TInvoiceSearchStatus m_status = issOpen;

  QStringList m_ids;
  std::vector<TRow> m_rows;
};
