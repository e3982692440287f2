/*
 * Builds, once per generator version and invoice count, a copy of the records benchmark database
 * with invoices written straight through SQLite. InvoiceBenchDatabase copies the records file to a
 * ".partial" file. AddInvoices fills that copy in one transaction, and the copy is renamed into
 * place only once that succeeds, so later calls find the finished file and return at once.
 * AddInvoices reads each client's payer and invoice name, then picks candidate visits oldest first
 * and groups the newest candidates into invoices. It then writes Invoice and InvoiceItem rows and
 * marks the visits of status-5 invoices paid, with one fixed-seed generator driving every random
 * choice.
 */
#include "bench/invoicing/InvoiceBenchData.h"

#include "foundation/KuvoError.h"
#include "invoicing/ReferenceNumber.h"
#include "storage/KuvoDatabase.h"
#include "storage/PerformanceIndices.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// Raise when the generated invoices change, so that cached files are remade.
constexpr int kInvoiceGeneratorVersion = 2;

// The visits of the last weeks before this day stay uninvoiced.
const QDateTime kUninvoicedFrom(QDate(2026, 5, 15), QTime(0, 0));
// Invoices created before this day are settled (paid, annulled, in
// collection); later ones are still open in varied states.
const QDateTime kOpenFrom(QDate(2026, 3, 15), QTime(0, 0));

// Any SQLite result other than OK, DONE or ROW becomes an EKuvoError carrying the connection's
// last message, so step results can pass through here too.
void Check(sqlite3* db, int code) {
  if (code != SQLITE_OK && code != SQLITE_DONE && code != SQLITE_ROW) {
    throw EKuvoError(QStringLiteral("Generating the invoice data failed: ") +
                     QString::fromUtf8(sqlite3_errmsg(db)));
  }
}

void Exec(sqlite3* db, const char* sql) { Check(db, sqlite3_exec(db, sql, nullptr, nullptr, nullptr)); }

// Owns one prepared statement and finalizes it on destruction; copying is deleted so the handle is
// finalized once, and every bind and step throws through Check on failure.
class TStatement {
public:
  TStatement(sqlite3* db, const char* sql) : m_db(db) {
    Check(db, sqlite3_prepare_v2(db, sql, -1, &m_statement, nullptr));
  }
  ~TStatement() { sqlite3_finalize(m_statement); }
  TStatement(const TStatement&) = delete;
  TStatement& operator=(const TStatement&) = delete;
  sqlite3_stmt* operator*() const { return m_statement; }
  void Text(int index, const std::string& value) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so temporaries such as the result of Db(...)
    // may be bound.
    Check(m_db, sqlite3_bind_text(m_statement, index, value.data(), static_cast<int>(value.size()),
                                  SQLITE_TRANSIENT));
  }
  void Int(int index, qint64 value) { Check(m_db, sqlite3_bind_int64(m_statement, index, value)); }
  // True while a row is available, false at SQLITE_DONE; errors throw first.
  bool Step() {
    const int code = sqlite3_step(m_statement);
    Check(m_db, code);
    return code == SQLITE_ROW;
  }
  // For one-row inserts and updates: a single step, then reset and clear the bindings so the
  // statement can be bound afresh for the next row.
  void Run() {
    Step();
    sqlite3_reset(m_statement);
    sqlite3_clear_bindings(m_statement);
  }

private:
  sqlite3* m_db;
  sqlite3_stmt* m_statement = nullptr;
};

std::string Db(const QDateTime& moment) {
  return moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
}

// Written into each date column that the chosen status leaves unset.
const std::string kNoDate = "1899-12-30 00:00:00";

struct TCandidate {
  qint64 visitId;
  int payer;
  QDateTime date;
};

void AddInvoices(const QString& path, int count) {
  sqlite3* db = nullptr;
  // Read-write without create, so a missing file fails here instead of becoming an empty database.
  if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) !=
      SQLITE_OK) {
    sqlite3_close_v2(db);
    throw EKuvoError(QStringLiteral("Cannot open ") + path);
  }
  try {
    // Journal and syncing off and a cache of about a gigabyte (a negative cache_size counts KiB)
    // speed the bulk writes into what is still only a .partial copy.
    Exec(db, "pragma journal_mode = off");
    Exec(db, "pragma synchronous = off");
    Exec(db, "pragma cache_size = -1000000");
    Exec(db, "begin");

    // Who pays for each client, and its invoice name.
    std::unordered_map<int, int> payerOf;
    std::unordered_map<int, std::string> nameOf;
    {
      TStatement clients(db, "select ID, IFNULL(GuardianID, 0), LastName, FirstNames from Client");
      while (clients.Step()) {
        const int id = sqlite3_column_int(*clients, 0);
        const int guardian = sqlite3_column_int(*clients, 1);
        // A client with a guardian is paid for by the guardian; one without pays for itself.
        payerOf[id] = guardian != 0 ? guardian : id;
        const std::string last = reinterpret_cast<const char*>(sqlite3_column_text(*clients, 2));
        const std::string first = reinterpret_cast<const char*>(sqlite3_column_text(*clients, 3));
        nameOf[id] = first.empty() ? last : last + ", " + first;
      }
    }
    // The visits to invoice, oldest first: the unpaid ones and, to reach the
    // count, a share of those paid at the visit (paid later by invoice).
    std::mt19937_64 random(20260311);
    std::vector<TCandidate> candidates;
    {
      TStatement visits(db,
                        "select ID, ClientID, Date, Paid from Visit where Deleted = 0 and "
                        "Payment > 0 order by Date, ID");
      std::uniform_real_distribution<double> share(0.0, 1.0);
      while (visits.Step()) {
        const QDateTime date = QDateTime::fromString(
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(*visits, 2))),
            QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (date >= kUninvoicedFrom) {
          continue;
        }
        const bool unpaid = sqlite3_column_int(*visits, 3) == 0;
        // Every unpaid visit before kUninvoicedFrom becomes a candidate, and each paid one with a
        // chance of 9.5%.
        if (unpaid || share(random) < 0.095) {
          candidates.push_back({sqlite3_column_int64(*visits, 0),
                                payerOf[sqlite3_column_int(*visits, 1)], date});
        }
      }
    }

    // Built as a select from the payer's Client row, copying Address, Phone and Email: ?1 fills
    // both ID and InvoiceNumber, ?3 both CreateDate and ChangeDate, and with no such Client row no
    // invoice row is inserted.
    TStatement invoice(
        db,
        "insert into Invoice (ID, Deleted, CreateDate, ChangeDate, ClientID, InvoiceNumber, Name, "
        "Address, Phone, Email, SendDate, DueDate, FirstReminderDate, SecondReminderDate, "
        "CollectionDate, PaidDate, Status, ReferenceNumber, OverdueFees) select ?1, ?2, ?3, ?3, "
        "?4, ?1, ?5, Address, Phone, Email, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14 from Client "
        "where ID = ?4");
    TStatement item(db, "insert into InvoiceItem (InvoiceID, VisitID) values (?, ?)");
    TStatement paid(db, "update Visit set Paid = Payment, PaidDate = ? where ID = ?");
    // The newest candidates make the invoices: walking back from the last
    // one, every fourth invoice also takes the payer's previous candidate
    // when it is right before it (a family visiting together).
    std::vector<std::vector<size_t>> groups;
    // Stops at count groups or when candidates run out. Pairing is tried only while groups.size()
    // % 4 is 0, i.e. for the 1st, 5th, 9th group made: with candidates A, B, C of one payer, the
    // first group (at i = 2) becomes {1, 2} and A stands alone next.
    for (size_t i = candidates.size(); i > 0 && static_cast<int>(groups.size()) < count;) {
      --i;
      std::vector<size_t> group{i};
      if (i > 0 && candidates[i - 1].payer == candidates[i].payer && groups.size() % 4 == 0) {
        // The earlier candidate goes in front, so group.front() is the older visit and sets the
        // invoice's dates.
        group.insert(group.begin(), --i);
      }
      groups.push_back(std::move(group));
    }
    // Oldest group first, so invoice IDs rise with creation date.
    std::reverse(groups.begin(), groups.end());

    std::uniform_int_distribution<int> percent(0, 99);
    std::uniform_int_distribution<int> delay(0, 40);
    int id = 0;
    for (const std::vector<size_t>& group : groups) {
      const TCandidate& first = candidates[group.front()];
      std::vector<qint64> visits;
      for (const size_t index : group) {
        visits.push_back(candidates[index].visitId);
      }
      ++id;
      // A first visit at 2026-01-05 09:00 gives created 2026-01-06 19:00, sent 19:10 and due
      // 2026-01-20 00:00.
      const QDateTime created = first.date.addDays(1).addSecs(10 * 3600);
      const QDateTime sent = created.addSecs(600);
      const QDateTime due = QDateTime(created.date().addDays(14), QTime(0, 0));
      std::string sendDate = kNoDate, first1 = kNoDate, second = kNoDate, collection = kNoDate,
                  paidDate = kNoDate;
      int status = 0, deleted = 0, fees = 0;
      const int roll = percent(random);
      // Before kOpenFrom: 93% status 5, 2% status 6, 2% status 4 with reminder and collection
      // dates 14, 28 and 42 days after due and fee 1500, 3% status 5 but deleted; all get a send
      // date.
      if (created < kOpenFrom) {
        sendDate = Db(sent);
        if (roll < 93) {
          status = 5;
        } else if (roll < 95) {
          status = 6;
        } else if (roll < 97) {
          status = 4;
          first1 = Db(due.addDays(14));
          second = Db(due.addDays(28));
          collection = Db(due.addDays(42));
          fees = 1500;
        } else {
          status = 5;
          deleted = 1;
        }
      } else {
        // From kOpenFrom on: 10% status 0 with no send date, then 45% status 5, 30% status 1, 10%
        // status 2 and 5% status 3; statuses 2 and 3 get a first reminder date and fee 526, status
        // 3 a second reminder date as well.
        if (roll < 10) {
          status = 0;
        } else {
          sendDate = Db(sent);
          status = roll < 55 ? 5 : roll < 85 ? 1 : roll < 95 ? 2 : 3;
          if (status >= 2) {
            first1 = Db(due.addDays(14));
            fees = 526;
          }
          if (status == 3) {
            second = Db(due.addDays(28));
          }
        }
      }
      if (status == 5) {
        // From 12 days before to 28 days after the due date: with due 2026-01-20, between
        // 2026-01-08 and 2026-02-17.
        paidDate = Db(QDateTime(due.date().addDays(delay(random) - 12), QTime(0, 0)));
      }
      invoice.Int(1, id);
      invoice.Int(2, deleted);
      invoice.Text(3, Db(created));
      invoice.Int(4, first.payer);
      invoice.Text(5, nameOf[first.payer]);
      invoice.Text(6, sendDate);
      invoice.Text(7, Db(due));
      invoice.Text(8, first1);
      invoice.Text(9, second);
      invoice.Text(10, collection);
      invoice.Text(11, paidDate);
      invoice.Int(12, status);
      invoice.Text(13, MakeReferenceNumber(id).toStdString());
      invoice.Int(14, fees);
      invoice.Run();
      for (const qint64 visit : visits) {
        item.Int(1, id);
        item.Int(2, visit);
        item.Run();
        // Only status 5 invoices set their visits' Paid to the full Payment with the invoice's
        // paid date.
        if (status == 5) {
          paid.Text(1, paidDate);
          paid.Int(2, visit);
          paid.Run();
        }
      }
    }
    Exec(db, "commit");
    sqlite3_close_v2(db);
    if (id < count) {
      std::fprintf(stderr, "Only %d invoices could be made\n", id);
    }
  } catch (...) {
    // On failure the connection is closed and the error rethrown; the .partial file stays for the
    // next call to remove.
    sqlite3_close_v2(db);
    throw;
  }
  // The indices are created through the program's own database class after the bulk rows are
  // committed.
  TKuvoDatabase database(path);
  CreatePerformanceIndices(database);
}

}  // namespace

QString InvoiceBenchDatabase(int invoices) {
  const QString records = RecordsBenchDatabase();
  const QFileInfo info(records);
  // Records at /cache/records.db with 200000 invoices give /cache/invoices-v2-200000-records.db,
  // so a new version or count makes a new file.
  const QString path = info.absolutePath() + QStringLiteral("/invoices-v%1-%2-%3")
                                                 .arg(kInvoiceGeneratorVersion)
                                                 .arg(invoices)
                                                 .arg(info.fileName());
  if (!QFileInfo::exists(path)) {
    const QString partial = path + QStringLiteral(".partial");
    // A leftover from an interrupted run is removed first, since QFile::copy does not overwrite an
    // existing file.
    QFile::remove(partial);
    std::fprintf(stderr, "Adding %d invoices into %s ...\n", invoices, qPrintable(path));
    if (!QFile::copy(records, partial)) {
      throw EKuvoError(QStringLiteral("Cannot copy ") + records);
    }
    AddInvoices(partial, invoices);
    // The path is only ever made by this rename, after the filling has finished.
    if (!QFile::rename(partial, path)) {
      throw EKuvoError(QStringLiteral("Cannot rename ") + partial);
    }
  }
  return path;
}
