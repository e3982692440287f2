#pragma once

#include "foundation/DateTime.h"
#include "storage/SqlStatement.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class TClient;
class TKuvoDatabase;

// Sort keys of the client list. Every key but cstNone ends with the
// normalised full name.
enum TClientSortType {
  cstNone = 0,               // database order
  cstName = 1,               // NormalizedFullName
  cstFirstVisit = 2,         // FirstVisitDate
  cstLastVisit = 3,          // LastVisitDate
  cstLastVisitUserName = 4,  // as cstName
  cstDeleted = 5,            // Deleted
  cstAddress = 6,            // Address
  cstDateOfBirth = 7,        // DateOfBirth
};

// Finds clients by a set of search terms and keeps the result: the IDs in
// result order and the listed columns of every row. The rows are copied
// when the search runs, so they stay readable whatever runs on the
// database afterwards, until the next search on this object.
class TClients {
public:
  explicit TClients(TKuvoDatabase& database);

  // Clears every term.
  void Reset();

  void SetShowDeleted(bool value) { m_showDeleted = value; }
  // Name prefix of the last name, the first names or "LastName, FirstNames";
  // normalised before use (case, blanks and punctuation do not matter).
  void SetName(const QString& value) { m_name = value; }
  // Phone prefix; the separators "-", "+", " ", "(" and ")" are ignored on
  // both sides.
  void SetPhone(const QString& value) { m_phone = value; }
  void SetEmail(const QString& value) { m_email = value; }
  void SetAddress(const QString& value) { m_address = value; }
  void SetIdentityNumber(const QString& value) { m_identityNumber = value; }
  void SetOccupation(const QString& value) { m_occupation = value; }
  // Text contained in the reason of any of the client's visits; normalised.
  void SetVisitReason(const QString& value) { m_visitReason = value; }
  // A visit on or after / on or before these moments (deleted visits count).
  void SetVisitBegin(TDateTime value) { m_visitBegin = value; }
  void SetVisitEnd(TDateTime value) { m_visitEnd = value; }
  // Clients with at least one uninvoiced visit.
  void SetUninvoicedOnly(bool value) { m_uninvoicedOnly = value; }
  // The clients in this client's care; 0 for no condition.
  void SetGuardianID(int value) { m_guardianId = value; }

  // The statement Search runs; with firstRows, the statement
  // SearchFirstRows runs (read along the name index, at most that many).
  TSqlStatement SearchSql(TClientSortType sort, bool ascending, int firstRows = 0) const;
  // Runs the search and replaces the result; true when a row was found.
  // A database error propagates and leaves the result empty.
  bool Search(TClientSortType sort, bool ascending);
  // The first rows of Search's result in the name order (cstName and
  // cstLastVisitUserName), read without the rest, which on a big practice
  // takes a fraction of the whole search: a long list shows its top at
  // once and Search then reads it all. False, with nothing read, for the
  // other orders.
  bool SearchFirstRows(TClientSortType sort, bool ascending, int rows);

  int Count() const { return static_cast<int>(m_rows.size()); }
  // The IDs of the result as decimal texts, in order.
  const QStringList& IDs() const { return m_ids; }

  // Per row, 0-based; a row outside the result raises "Index out of
  // bounds".
  int ID(int row) const;
  QString LastName(int row) const;
  QString FirstNames(int row) const;
  bool Deleted(int row) const;
  TDateTime FirstVisitDate(int row) const;
  TDateTime LastVisitDate(int row) const;
  QString Address(int row) const;
  TDateTime DateOfBirth(int row) const;

  // The row's client, loaded; the caller owns it.
  std::unique_ptr<TClient> ClientAtRow(int row) const;

private:
  struct TRow {
    int id = 0;
    bool deleted = false;
    QString lastName;
    QString firstNames;
    QString firstVisitDate;  // stored text, converted when read
    QString lastVisitDate;
    QString address;
    QString dateOfBirth;
  };
  const TRow& Row(int row) const;
  bool Read(const TSqlStatement& sql);

  TKuvoDatabase& m_database;
  bool m_showDeleted = false;
  QString m_name;
  QString m_phone;
  QString m_email;
  QString m_address;
  QString m_identityNumber;
  QString m_occupation;
  QString m_visitReason;
  TDateTime m_visitBegin;
  TDateTime m_visitEnd;
  bool m_uninvoicedOnly = false;
  int m_guardianId = 0;

  QStringList m_ids;
  std::vector<TRow> m_rows;
};

// "The normalised column contains the normalised text" (NormalizeName
// output, which holds no wildcard and no lower-case letter), for any
// length of text.
TSqlStatement NormalizedContainsCondition(TEngine engine, const QString& column,
                                          const QString& normalizedText);
// "A client's last name, first names or full name starts with the
// normalised prefix", on the client columns under the qualifier ("" or
// "Client."), written so that the columns' indices serve it.
TSqlStatement ClientNameCondition(TEngine engine, const QString& qualifier,
                                  const QString& normalizedPrefix);
