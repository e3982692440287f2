// Every change the window makes goes through the session's operations, each
// one transaction with its change-log entries. Run here, they leave every
// record's history able to rebuild the record; run as processes of their
// own that are killed at random moments while another program writes, the
// practice keeps its invariants; and a payment's marking, its undo and a
// rollback never leave an invoice and its visits disagreeing.

#include "foundation/KuvoError.h"
#include "invoicing/BankFiles.h"
#include "invoicing/Invoice.h"
#include "invoicing/PaymentImport.h"
#include "invoicing/ReferenceNumber.h"
#include "printouts/MonthlyReport.h"
#include "records/Client.h"
#include "records/Visit.h"
#include "session/Session.h"
#include "storage/KuvoDatabase.h"
#include "tests/support/CliRunner.h"
#include "tests/support/DatabaseFixtures.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <cstdio>
#include <random>

namespace {

std::string S(const QString& text) {
  return text.toStdString();
}

// --- The operations, as the window's pages run them --------------------------------

// One operation named by its words ("visit-edit 12 Hieronta"); answers the
// ID of the record it made or changed. The words are what a worker process
// is given.
QString RunOperation(TSession& session, const QStringList& words) {
  const QString& name = words.at(0);
  const auto number = [&words](int index) { return words.value(index).toInt(); };
  const auto text = [&words](int index) { return words.value(index); };
  if (name == "client-new") {
    return QString::number(session
                               .CreateClient([&](TClient& client) {
                                 client.SetLastName(text(1));
                                 client.SetFirstNames(QStringLiteral("Åsa"));
                               })
                               ->ID());
  }
  if (name == "client-edit" || name == "client-undo" || name == "client-delete") {
    TClient& client = session.ShowClientID(number(1));
    if (name == "client-delete") {
      session.DeleteClient();
    } else {
      client.SetOccupation(text(2));
      session.SaveClient();
      if (name == "client-undo") {
        session.UndoClient();
      }
    }
    session.ReleaseAll();
    return text(1);
  }
  if (name == "visit-new") {
    return QString::number(session
                               .CreateVisit(number(1), false,
                                            [](TVisit& visit) {
                                              visit.SetPayment(4000);
                                              visit.SetPaymentVAT(2400);
                                              visit.SetDescription(QStringLiteral("Hoito"));
                                              visit.SetReason(QStringLiteral("Selkä"));
                                            })
                               ->ID());
  }
  if (name == "visit-copy" || name == "visit-edit" || name == "visit-undo" ||
      name == "visit-delete" || name == "visit-rollback") {
    TVisit& visit = session.AcquireVisit(number(1));
    QString id = text(1);
    if (name == "visit-copy") {
      id = QString::number(
          session.CopyVisit(visit, {vfVisitReason, vfTreatment}, true)->ID());
    } else if (name == "visit-delete") {
      session.DeleteVisit(visit);
    } else if (name == "visit-rollback") {
      const int entries = static_cast<int>(visit.ChangeList().size());
      session.RestoreVisit(visit, std::min(number(2), entries - 1));
    } else {
      visit.SetTreatment(text(2));
      session.SaveVisit(visit);
      if (name == "visit-undo") {
        session.UndoVisit(visit);
      }
    }
    session.ReleaseVisit(visit);
    return id;
  }
  if (name == "invoice-create") {
    const auto invoice = session.CreateInvoice(number(1));
    return invoice ? QString::number(invoice->ID()) : QStringLiteral("none");
  }
  if (name == "invoice-status") {
    // The status items of the invoice list: an invoice not shown.
    session.SetInvoiceStatus(number(1), number(2));
    return text(1);
  }
  if (name == "invoice-shown-status" || name == "invoice-undo" || name == "invoice-delete") {
    session.ShowInvoiceID(number(1));
    if (name == "invoice-delete") {
      session.DeleteInvoice();
    } else {
      session.SetInvoiceStatus(number(1), number(2));
      if (name == "invoice-undo") {
        session.UndoInvoice();
      }
    }
    session.ReleaseAll();
    return text(1);
  }
  if (name == "mark-paid" || name == "mark-undo") {
    TPaymentImport import;
    if (!import.LoadFile(text(1), TBankFileFormat())) {
      return QStringLiteral("none");
    }
    const int marked = session.MarkPayments(import);
    if (name == "mark-undo") {
      session.UndoPayments(import);
    }
    return QString::number(marked);
  }
  throw EKuvoError("Unknown operation " + name);
}

// --- Checks ------------------------------------------------------------------------

// Every record's history, replayed from nothing in the order it was
// written, gives the record as stored: no change is missing from it. Each
// failing record is named.
template <typename TRecord>
QStringList RecordsNotRebuiltByTheirHistory(TKuvoDatabase& database, const QString& table) {
  using TData = std::remove_cvref_t<decltype(std::declval<TRecord>().Data())>;
  QStringList failing;
  for (const QString& id : RawColumn(database.FileName(), "select ID from " + table)) {
    const auto record = TRecord::Load(database, id.toInt());
    TData rebuilt;
    const auto& entries = record->ChangeList();
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
      for (const TChangeElement& element : entry->Elements()) {
        if (const auto* field = FindLoggedField<TData>(TRecord::LoggedFields(), element.name)) {
          SetLoggedFieldFromText(rebuilt, *field, element.newValue);
        }
      }
    }
    for (const auto& field : TRecord::LoggedFields()) {
      if (LoggedFieldText(rebuilt, field) != LoggedFieldText(record->Data(), field)) {
        failing << table + " " + id + " " + QLatin1String(field.logName) + ": history says \"" +
                       LoggedFieldText(rebuilt, field).left(40) + "\", row \"" +
                       LoggedFieldText(record->Data(), field).left(40) + "\"";
      }
    }
    record->Forget();
  }
  return failing;
}

// What must hold whatever happened: the file is sound, no invoice is half
// made, no visit is billed twice, an invoice that counts and its visits
// agree on being paid, and every record's history rebuilds it.
void ExpectInvariants(const QString& path, const QString& when) {
  const std::pair<const char*, const char*> checks[] = {
      // A server keeps its own files sound.
      {"integrity", IsServerLocation(path)
                        ? "select 'ok'"
                        : "select group_concat(integrity_check) from pragma_integrity_check"},
      {"invoice without number, reference or name",
       "select count(*) from Invoice where Deleted = 0 and Status <> 6 and (coalesce("
       "InvoiceNumber, 0) = 0 or coalesce(ReferenceNumber, '') = '' or coalesce(Name, '') = '')"},
      {"visit on two live invoices",
       "select count(*) from (select VisitID from InvoiceItem inner join Invoice on Invoice.ID "
       "= InvoiceItem.InvoiceID where Invoice.Deleted = 0 and Invoice.Status <> 6 group by "
       "VisitID having count(*) > 1) twice"},
      {"paid invoice with an unpaid visit",
       "select count(*) from Invoice inner join InvoiceItem on InvoiceItem.InvoiceID = "
       "Invoice.ID inner join Visit on Visit.ID = InvoiceItem.VisitID where Invoice.Deleted = 0 "
       "and Invoice.Status = 5 and (Visit.Paid < Visit.Payment or Visit.PaidDate is null or "
       "Visit.PaidDate < '1900')"},
      {"open invoice with a visit paid by a marking",
       "select count(*) from Invoice inner join InvoiceItem on InvoiceItem.InvoiceID = "
       "Invoice.ID inner join Visit on Visit.ID = InvoiceItem.VisitID where Invoice.Deleted = 0 "
       "and Invoice.Status between 0 and 4 and Visit.Paid > 0"},
  };
  for (const auto& [what, sql] : checks) {
    const QString expected = QLatin1String(what) == QLatin1String("integrity") ? "ok" : "0";
    EXPECT_EQ(S(RawValue(path, sql)), S(expected)) << what << " (" << S(when) << ")";
  }
  TKuvoDatabase database(path);
  QStringList failing = RecordsNotRebuiltByTheirHistory<TClient>(database, "Client");
  failing << RecordsNotRebuiltByTheirHistory<TVisit>(database, "Visit");
  failing << RecordsNotRebuiltByTheirHistory<TInvoice>(database, "Invoice");
  EXPECT_TRUE(failing.isEmpty()) << S(failing.join('\n')) << " (" << S(when) << ")";
}

// A bank file paying the invoices exactly.
QByteArray BankFile(const QString& path, const QStringList& invoiceIds) {
  QByteArray file = "Kirjauspäivä;Saaja;Määrä;;;;;Viite\n";
  for (const QString& id : invoiceIds) {
    file += ("5.3.2026;Kuvo;" +
             [&] {
               const int cents = RawValue(path,
                                          "select sum(Payment - Paid) from Visit where ID in "
                                          "(select VisitID from InvoiceItem where InvoiceID = " +
                                              id + ")")
                                     .toInt();
               return QString::asprintf("%d,%02d", cents / 100, cents % 100);
             }() +
             ";;;;;" + RawValue(path, "select ReferenceNumber from Invoice where ID = " + id) +
             "\n")
                .toUtf8();
  }
  return file;
}

class SessionWork : public testing::Test {
protected:
  void SetUp() override {
    m_path = TestDatabase(m_folder.Path("kuvo.db"));
    TKuvoDatabase database(m_path);
    database.CreateSchema();
    m_database = std::make_unique<TKuvoDatabase>(m_path);
    m_session = std::make_unique<TSession>(*m_database);
  }

  QString Run(const QString& words) { return RunOperation(*m_session, words.split(' ')); }
  QString Raw(const QString& sql) const { return RawValue(m_path, sql); }

  TTempFolder m_folder;
  QString m_path;
  TScriptedInteraction m_ui;
  std::unique_ptr<TKuvoDatabase> m_database;
  std::unique_ptr<TSession> m_session;
};

/// Each operation of the window, run through the session: it does what it
/// says, writes its entry before it returns (not when the record is let
/// go), and leaves every history able to rebuild its record.
TEST_F(SessionWork, EachOperationWithItsEntry) {
  const QString client = Run("client-new Äijälä");
  const QString visit = Run("visit-new " + client);
  const auto entries = [this](const QString& table, const QString& owner, const QString& id) {
    return Raw("select count(*) from " + table + " where " + owner + " = " + id).toInt();
  };
  struct TStep {
    QString words;
    QString check;     // a statement that gives "1" when the step did its work
    QString table;     // the change log that must have grown
    QString owner;
  };
  const QString copy = Run("visit-copy " + visit);
  EXPECT_EQ(Raw("select Reason || '|' || Payment from Visit where ID = " + copy), "Selkä|0");
  const TStep steps[] = {
      {"client-edit " + client + " opettaja",
       "select Occupation = 'opettaja' from Client where ID = " + client, "ClientChangeLog",
       "ClientID"},
      {"client-undo " + client + " rehtori",
       "select Occupation = 'opettaja' from Client where ID = " + client, "ClientChangeLog",
       "ClientID"},
      {"visit-edit " + visit + " Hieronta",
       "select Treatment = 'Hieronta' from Visit where ID = " + visit, "VisitChangeLog", "VisitID"},
      {"visit-undo " + visit + " Venyttely",
       "select Treatment = 'Hieronta' from Visit where ID = " + visit, "VisitChangeLog", "VisitID"},
      {"visit-delete " + copy, "select Deleted from Visit where ID = " + copy, "VisitChangeLog",
       "VisitID"},
      {"visit-rollback " + copy + " 1", "select Deleted = 0 from Visit where ID = " + copy,
       "VisitChangeLog", "VisitID"},
      {"client-delete " + client, "select Deleted from Client where ID = " + client,
       "ClientChangeLog", "ClientID"},
  };
  for (const TStep& step : steps) {
    const QString owner = step.words.section(' ', 1, 1);
    const int before = entries(step.table, step.owner, owner);
    Run(step.words);
    EXPECT_EQ(Raw(step.check), "1") << S(step.words);
    EXPECT_GT(entries(step.table, step.owner, owner), before) << S(step.words);
  }

  Run("visit-new " + client);
  const QString invoice = Run("invoice-create " + client);
  ASSERT_NE(invoice, "none");
  EXPECT_EQ(Run("invoice-create " + client), "none");  // nothing left to bill
  EXPECT_EQ(m_ui.messages.last(), "Ei laskutettavia käyntejä");
  Run("invoice-status " + invoice + " 1");
  Run("invoice-shown-status " + invoice + " 2");
  Run("invoice-undo " + invoice + " 4");
  EXPECT_EQ(Raw("select Status from Invoice where ID = " + invoice), "2");
  EXPECT_EQ(Raw("select count(*) from InvoiceChangeLog where InvoiceID = " + invoice), "5");
  ExpectInvariants(m_path, "after the steps");
}

/// An entry is in the file as soon as the save that changed the record:
/// the session's periodic save writes the row and the stretch's entry in one
/// transaction, brings that one entry up to date with the next saves and
/// writes nothing more when the record is let go.
TEST_F(SessionWork, EveryTransactionOfASaveHoldsItsEntry) {
  const int client = Run("client-new Berg").toInt();
  TClient& shown = m_session->ShowClientID(client);
  shown.SetPhone("040 1");
  m_session->Autosave();
  const QString entries = "select count(*) from ClientChangeLog where ClientID = " +
                          QString::number(client);
  EXPECT_EQ(Raw(entries), "2");
  ExpectInvariants(m_path, "after the first save");
  shown.SetPhone("040 2");
  shown.SetAddress("Åkerlundinkatu 11 B 22, 33100 Tampere");
  m_session->Autosave();
  EXPECT_EQ(Raw(entries), "2");
  ExpectInvariants(m_path, "after the second save");
  m_session->ReleaseAll();
  EXPECT_EQ(Raw(entries), "2");
  EXPECT_EQ(Raw("select count(*) from ClientChangeLog where ClientID = " + QString::number(client) +
                " and Data like '%040 2%' and Data not like '%040 1%'"),
            "1");
}

/// The window's path of a payment, tried as a user would: a 40,00 visit
/// invoiced and sent, marked paid from a bank file, the marking undone and
/// made again, the visit edited, then rolled back to each entry of its
/// history in turn. Every marking and its undo are in the visit's history;
/// after each rollback the invoice and its visits agree and the month's
/// accounting counts the payment.
TEST_F(SessionWork, MarkingUndoAndRollbackAgree) {
  const QString client = Run("client-new Öhman");
  const int visit = Run("visit-new " + client).toInt();
  const QString invoice = Run("invoice-create " + client);
  Run("invoice-status " + invoice + " 1");
  const QString file = m_folder.Path("pankki.csv");
  WriteFile(file, BankFile(m_path, {invoice}));
  EXPECT_EQ(Run("mark-undo " + file), "1");
  EXPECT_EQ(Raw("select Paid from Visit where ID = " + QString::number(visit)), "0");
  EXPECT_EQ(Run("mark-paid " + file), "1");
  Run("visit-edit " + QString::number(visit) + " Hieronta");

  TVisit& held = m_session->AcquireVisit(visit);
  QStringList entries;  // the history before any rollback, newest first
  int paidEntries = 0;
  for (const TVisitChange& entry : held.ChangeList()) {
    entries << entry.Data();
    for (const TChangeElement& element : entry.Elements()) {
      paidEntries += element.name == "paid" ? 1 : 0;
    }
  }
  EXPECT_EQ(paidEntries, 3);  // marked, undone, marked again
  m_session->ReleaseVisit(held);
  int kept = 0;
  for (const QString& target : entries) {
    TVisit& rolled = m_session->AcquireVisit(visit);
    // Each rollback adds entries of its own: the row is looked up anew.
    int row = 0;
    while (rolled.ChangeList().at(static_cast<size_t>(row)).Data() != target) {
      ++row;
    }
    m_ui.messages.clear();
    ASSERT_TRUE(m_session->RestoreVisit(rolled, row)) << row;
    EXPECT_EQ(rolled.Paid(), 4000) << row;
    EXPECT_EQ(rolled.PaidDate(), TDateTime::FromDate(2026, 3, 5)) << row;
    for (const QString& message : m_ui.messages) {
      EXPECT_TRUE(message.startsWith("Käynti on laskulla " + invoice + ",")) << S(message);
      ++kept;
    }
    m_session->ReleaseVisit(rolled);
    ExpectInvariants(m_path, "after the rollback to entry " + QString::number(row));
    TMonthlyReport report(*m_database);
    report.ComputeMonth(2026, 3);
    EXPECT_EQ(report.Figures().PaidAmount, 4000) << row;
  }
  EXPECT_GT(kept, 0);
  EXPECT_EQ(Raw("select Status from Invoice where ID = " + invoice), "5");

  // Set back to sent, the invoice is owed again and its visit unpaid; a
  // rollback to the paid state then keeps the visit unpaid.
  Run("invoice-status " + invoice + " 1");
  EXPECT_EQ(Raw("select Paid from Visit where ID = " + QString::number(visit)), "0");
  TVisit& again = m_session->AcquireVisit(visit);
  m_session->RestoreVisit(again, 2);
  EXPECT_EQ(again.Paid(), 0);
  m_session->ReleaseVisit(again);
  ExpectInvariants(m_path, "after setting the invoice back to sent");
}

// --- Worker processes ----------------------------------------------------------------

/// Not a test of its own: the worker that the tests below start as a
/// process, which runs one operation (KUVO_SESSION_WORK) on the practice
/// (KUVO_SESSION_DB) and prints "done" and the ID when it has returned.
TEST(SessionWorker, Run) {
  const QString words = qEnvironmentVariable("KUVO_SESSION_WORK");
  if (words.isEmpty()) {
    GTEST_SKIP() << "runs as a worker of the session tests";
  }
  TScriptedInteraction ui;
  for (int i = 0; i < 100; ++i) {
    ui.AnswerNext(true);  // "Yritetään uudelleen?" while the other writes
  }
  TKuvoDatabase database(qEnvironmentVariable("KUVO_SESSION_DB"));
  database.SetBusyTimeout(TKuvoDatabase::kBusyTimeoutMs);
  TSession session(database);
  const QString id = RunOperation(session, words.split('\t'));
  std::printf("done %s\n", qPrintable(id));
  std::fflush(stdout);
}

std::unique_ptr<QProcess> StartWorker(const QString& path, const QStringList& words) {
  auto process = std::make_unique<QProcess>();
  QProcessEnvironment environment = KuvoCliEnvironment();
  environment.insert("KUVO_SESSION_WORK", words.join('\t'));
  environment.insert("KUVO_SESSION_DB", path);
  process->setProcessEnvironment(environment);
  process->start(QCoreApplication::applicationFilePath(),
                 {"--gtest_filter=SessionWorker.Run", "--gtest_brief=1"});
  process->waitForStarted();
  return process;
}

// What a worker printed as done, or "" when it did not get that far.
QString Done(QProcess& process) {
  for (const QString& line : QString::fromUtf8(process.readAllStandardOutput()).split('\n')) {
    if (line.startsWith("done ")) {
      return line.mid(5).trimmed();
    }
  }
  return QString();
}

/// The window's operations as processes of their own, many of them killed
/// (SIGKILL) at a random moment, most with another one writing the
/// same practice at the same time, with a fixed seed. After every step the
/// invariants hold (every history still rebuilds its record), and at the
/// end every record and status a worker reported done is in the file.
TEST(SessionKilled, AtRandomMomentsWithAnotherWriter) {
  TTempFolder folder;
  const QString path = folder.Path("kuvo.db");
  {
    TKuvoDatabase database(path);
    database.CreateSchema();
  }
  // KUVO_SEED tries other sequences; the test runs with one fixed one.
  std::mt19937 random(qEnvironmentVariableIntValue("KUVO_SEED") + 20261214);
  const auto below = [&random](int limit) {
    return std::uniform_int_distribution<int>(0, limit - 1)(random);
  };
  const auto pick = [&below](const QStringList& ids) {
    return ids.at(below(static_cast<int>(ids.size())));
  };
  const auto ids = [&path](const QString& sql) { return RawColumn(path, sql); };
  QMap<QString, QString> clients;   // reported ID -> last name
  QMap<QString, QString> treatments;  // visit -> treatment reported saved
  QMap<QString, int> statuses;      // invoice -> status reported set
  QMap<QString, qint64> typical;  // the last whole run of each operation
  int kills = 0;
  int cutWrites = 0;
  constexpr int kSteps = 40;
  for (int step = 0; step < kSteps; ++step) {
    const QStringList clientIds = ids("select ID from Client where Deleted = 0");
    const QStringList visitIds = ids("select ID from Visit where Deleted = 0");
    const QStringList unsent = ids("select ID from Invoice where Status = 0 and Deleted = 0");
    const QStringList sent = ids("select ID from Invoice where Status = 1 and Deleted = 0");
    const auto operation = [&]() -> QStringList {
      const QString tag = QString::number(step) + QString::number(below(1000));
      const int kind = clientIds.isEmpty() ? 0 : below(12);
      if (kind == 0) {
        return {"client-new", "Äijälä" + tag};
      }
      if (kind <= 3 || visitIds.isEmpty()) {
        return {"visit-new", pick(clientIds)};
      }
      if (kind == 4) {
        return {"client-edit", pick(clientIds), "ammatti" + tag};
      }
      if (kind == 5) {
        return {below(2) ? "visit-edit" : "visit-undo", pick(visitIds), "hoito" + tag};
      }
      if (kind == 6) {
        return {below(3) ? "visit-copy" : "visit-rollback", pick(visitIds),
                QString::number(below(3))};
      }
      if (kind == 7) {
        return {"invoice-create", pick(clientIds)};
      }
      if (kind == 8 && !unsent.isEmpty()) {
        return {below(2) ? "invoice-status" : "invoice-shown-status", pick(unsent), "1"};
      }
      if (kind == 9 && !sent.isEmpty()) {
        return {below(2) ? "invoice-undo" : "invoice-status", pick(sent), below(2) ? "5" : "2"};
      }
      if (kind >= 10 && !sent.isEmpty()) {
        const QString file = folder.Path("pankki" + tag + ".csv");
        WriteFile(file, BankFile(path, {pick(sent)}));
        return {below(3) ? "mark-paid" : "mark-undo", file};
      }
      return {"visit-edit", pick(visitIds), "hoito" + tag};
    };
    const QStringList words = operation();
    const QStringList other = step % 3 == 2 ? QStringList() : operation();
    QElapsedTimer timer;
    timer.start();
    auto worker = StartWorker(path, words);
    auto second = other.isEmpty() ? nullptr : StartWorker(path, other);
    const bool kill = below(100) < 65;
    const int delay =
        kill ? below(static_cast<int>(typical.value(words.at(0), 80) * 6 / 5)) : 60000;
    QString what = QString::number(step) + ": " + words.join(' ');
    if (!worker->waitForFinished(delay)) {
      worker->kill();
      worker->waitForFinished();
      ++kills;
      // A kill inside a write leaves the engine's journal for the next
      // opener to roll back.
      cutWrites += QFileInfo::exists(path + "-journal") ? 1 : 0;
      what += " killed after " + QString::number(delay) + " ms";
    } else if (!kill) {
      typical[words.at(0)] = timer.elapsed();
      EXPECT_EQ(worker->exitCode(), 0) << S(what) << "\n"
                                       << S(QString::fromUtf8(worker->readAllStandardError()));
    }
    if (second) {
      second->waitForFinished(60000);
      what += ", with " + other.join(' ');
      EXPECT_EQ(second->exitCode(), 0) << S(what);
    }
    // What a worker reported done is done, also when it was killed after.
    for (const auto& [process, done] :
         {std::pair{worker.get(), words}, std::pair{second.get(), other}}) {
      if (!process) {
        continue;
      }
      const QString id = Done(*process);
      if (id.isEmpty()) {
        continue;
      }
      if (done.at(0) == "client-new") {
        clients.insert(id, done.at(1));
      } else if (done.at(0) == "visit-edit") {
        treatments.insert(done.at(1), done.at(2));
      } else if (done.at(0).endsWith("status")) {
        statuses.insert(done.at(1), done.at(2).toInt());
      }
    }
    ExpectInvariants(path, what);
  }
  EXPECT_GE(kills, kSteps / 5);
  std::printf("%d of %d operations killed, %d of them inside a write\n", kills, kSteps,
              cutWrites);
  for (auto it = clients.cbegin(); it != clients.cend(); ++it) {
    EXPECT_EQ(S(RawValue(path, "select LastName from Client where ID = " + it.key())),
              S(it.value()));
  }
  for (auto it = treatments.cbegin(); it != treatments.cend(); ++it) {
    // A later undo or rollback may have changed it again: the history has it.
    EXPECT_EQ(RawValue(path, "select count(*) > 0 from VisitChangeLog where VisitID = " +
                                 it.key() + " and Data like '%" + it.value() + "%'"),
              "1")
        << S(it.key());
  }
  for (auto it = statuses.cbegin(); it != statuses.cend(); ++it) {
    EXPECT_EQ(RawValue(path, "select count(*) > 0 from InvoiceChangeLog where InvoiceID = " +
                                 it.key() + " and Data like '%<status old=%new=\"" +
                                 QString::number(it.value()) + "\"%'"),
              "1")
        << S(it.key());
  }
}

/// Three windows invoicing the same family at once: one bills the visits,
/// the others find nothing left to bill.
TEST(SessionKilled, InvoicingAtOnce) {
  TTempFolder folder;
  const QString path = folder.Path("kuvo.db");
  QString client;
  {
    TKuvoDatabase database(path);
    database.CreateSchema();
    TSession session(database);
    client = RunOperation(session, {"client-new", "Berg"});
    for (int i = 0; i < 3; ++i) {
      RunOperation(session, {"visit-new", client});
    }
  }
  std::vector<std::unique_ptr<QProcess>> workers;
  for (int i = 0; i < 3; ++i) {
    workers.push_back(StartWorker(path, {"invoice-create", client}));
  }
  QStringList made;
  for (auto& worker : workers) {
    worker->waitForFinished(60000);
    made << Done(*worker);
  }
  made.sort();
  EXPECT_EQ(made.count("none"), 2) << S(made.join(' '));
  EXPECT_EQ(RawValue(path, "select count(*) from InvoiceItem"), "3");
  ExpectInvariants(path, "after invoicing at once");
}

}  // namespace
