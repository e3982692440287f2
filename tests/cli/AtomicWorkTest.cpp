// kuvo-cli's writes are whole or absent: killed at random moments, refused
// part-way by the database, or run three at once on the same client, the
// practice keeps its invariants and every success the tool reported is in
// the file.

#include "tests/support/CliRunner.h"
#include "tests/support/DatabaseFixtures.h"
#include "tests/support/TestSupport.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <vector>

namespace {

std::string S(const QString& text) {
  return text.toStdString();
}

class AtomicWork : public testing::Test {
protected:
  void SetUp() override {
    m_db = m_folder.Path("kuvo.db");
    ASSERT_EQ(RunKuvoCli({"db-status", "--create", "--db", m_db}).code, 0);
  }

  QStringList WithDb(QStringList arguments) const {
    arguments.insert(1, "--db");
    arguments.insert(2, m_db);
    return arguments;
  }

  QString Raw(const QString& sql) const { return RawValue(m_db, sql); }
  QStringList Ids(const QString& sql) const { return RawColumn(m_db, sql); }

  // What must hold whatever happened: the file is sound, no invoice is
  // half made, no visit is billed twice, a paid invoice's visits are paid
  // and its marking is in its change log, no record lacks its values or its
  // first change-log entry.
  void ExpectInvariants(const QString& when) const {
    const std::pair<const char*, const char*> checks[] = {
        {"integrity", "select group_concat(integrity_check) from pragma_integrity_check"},
        {"invoice without number, reference or name",
         "select count(*) from Invoice where Deleted = 0 and Status <> 6 and (coalesce("
         "InvoiceNumber, 0) = 0 or coalesce(ReferenceNumber, '') = '' or coalesce(Name, '') = '')"},
        {"visit on two live invoices",
         "select count(*) from (select VisitID from InvoiceItem inner join Invoice on Invoice.ID "
         "= InvoiceItem.InvoiceID where Invoice.Deleted = 0 and Invoice.Status <> 6 group by "
         "VisitID having count(*) > 1)"},
        {"paid invoice with an unpaid visit",
         "select count(*) from Invoice inner join InvoiceItem on InvoiceItem.InvoiceID = "
         "Invoice.ID inner join Visit on Visit.ID = InvoiceItem.VisitID where Invoice.Status = 5 "
         "and Visit.Paid < Visit.Payment"},
        {"paid invoice without its change-log entry",
         "select count(*) from Invoice where Status = 5 and not exists (select 1 from "
         "InvoiceChangeLog where InvoiceID = Invoice.ID and Data like '%<status old=%new=\"5\"%')"},
        {"invoice without change log",
         "select count(*) from Invoice where not exists (select 1 from InvoiceChangeLog where "
         "InvoiceID = Invoice.ID)"},
        {"nameless client or one without change log",
         "select count(*) from Client where ifnull(LastName, '') = '' or not exists (select 1 "
         "from ClientChangeLog where ClientID = Client.ID)"},
        {"fee-less visit or one without change log",
         "select count(*) from Visit where ifnull(Payment, 0) = 0 or not exists (select 1 from "
         "VisitChangeLog where VisitID = Visit.ID)"},
    };
    for (const auto& [what, sql] : checks) {
      const QString expected = QLatin1String(what) == QLatin1String("integrity") ? "ok" : "0";
      EXPECT_EQ(S(Raw(sql)), S(expected)) << what << " (" << S(when) << ")";
    }
  }

  TTempFolder m_folder;
  QString m_db;
};

// One run of the tool: its output, and whether it was killed.
struct TRunResult {
  QString out;
  QString err;
  int code = -1;
  bool killed = false;
  qint64 elapsed = 0;
};

TRunResult RunOrKill(const QStringList& arguments, int killAfterMs) {
  QElapsedTimer timer;
  timer.start();
  auto process = StartKuvoCli(arguments);
  TRunResult result;
  if (!process->waitForFinished(killAfterMs >= 0 ? killAfterMs : 120000)) {
    EXPECT_GE(killAfterMs, 0) << "kuvo-cli did not finish";
    process->kill();  // SIGKILL
    result.killed = true;
    process->waitForFinished();
  }
  result.elapsed = timer.elapsed();
  result.out = QString::fromUtf8(process->readAllStandardOutput());
  result.err = QString::fromUtf8(process->readAllStandardError());
  result.code = result.killed ? -1 : process->exitCode();
  return result;
}

/// A loop of the tool's writes (new clients and visits, invoices, statuses,
/// bank files), about half of them killed (SIGKILL) at a random moment of
/// their run, with a fixed seed. After every step the invariants hold, and
/// at the end every record, status and payment the tool printed as done is
/// in the file, also when the run was killed after printing it.
TEST_F(AtomicWork, KilledAtRandomMoments) {
  std::mt19937 random(20260314);
  const auto chance = [&random](int percent) {
    return std::uniform_int_distribution<int>(0, 99)(random) < percent;
  };
  const auto pick = [&random](const QStringList& ids) {
    return ids.at(std::uniform_int_distribution<int>(0, static_cast<int>(ids.size()) - 1)(random));
  };
  // The last whole run of each command: kills land within it.
  QMap<QString, qint64> typical;
  QMap<QString, QString> clientNames;  // printed ID -> last name
  QStringList visits;                  // printed IDs
  QStringList invoices;                // printed "id: N"
  QMap<QString, int> statuses;         // invoice -> status printed as set
  QStringList paidReferences;          // printed "Merkitty maksetuksi"
  int kills = 0;
  int cutWrites = 0;

  constexpr int kSteps = 48;
  for (int step = 0; step < kSteps; ++step) {
    const QStringList clients = Ids("select ID from Client");
    const QStringList unsent = Ids("select ID from Invoice where Status = 0");
    const QStringList sent = Ids("select ID from Invoice where Status = 1");
    QStringList arguments;
    const int kind = clients.isEmpty() ? 0 : std::uniform_int_distribution<int>(0, 9)(random);
    if (kind <= 1) {
      arguments = {"client-add", "lastname=Äijälä" + QString::number(step), "firstnames=Aino"};
    } else if (kind <= 5) {
      arguments = {"visit-add",    "--client",          pick(clients), "--no-type",
                   "payment=5000", "description=Hoito", "reason=Selkä"};
    } else if (kind <= 7) {
      arguments = {"invoice-create", "--client", pick(clients)};
    } else if (kind == 8 && !unsent.isEmpty()) {
      arguments = {"invoice-status", pick(unsent), chance(70) ? "sent" : "paid"};
    } else if (!sent.isEmpty()) {
      // A bank file paying up to three sent invoices exactly.
      QByteArray file = "Kirjauspäivä;Saaja;Määrä;;;;;Viite\n";
      for (int i = 0; i < 3 && i < sent.size(); ++i) {
        const QString id = pick(sent);
        file += ("5.3.2026;Kuvo;" +
                 Raw("select replace(printf('%.2f', sum(Payment - Paid) / 100.0), '.', ',') from "
                     "Visit where ID in (select VisitID from InvoiceItem where InvoiceID = " +
                     id + ")") +
                 ";;;;;" + Raw("select ReferenceNumber from Invoice where ID = " + id) + "\n")
                    .toUtf8();
      }
      const QString path = m_folder.Path("pankki" + QString::number(step) + ".csv");
      WriteFile(path, file);
      arguments = {"import-payments", path};
    } else {
      arguments = {"visit-add", "--client", pick(clients), "--no-type", "payment=4000"};
    }
    const QString command = arguments.first();
    const bool kill = chance(60);
    const int delay = kill ? std::uniform_int_distribution<int>(
                                 0, static_cast<int>(typical.value(command, 300) * 6 / 5))(random)
                           : -1;
    const TRunResult run = RunOrKill(WithDb(arguments), delay);
    const QString what = QString::number(step) + ": " + arguments.join(' ') +
                         (run.killed ? " killed after " + QString::number(delay) + " ms" : "");
    if (run.killed) {
      ++kills;
      // A kill inside a write leaves the engine's journal for the next
      // opener to roll back.
      cutWrites += QFileInfo::exists(m_db + "-journal") ? 1 : 0;
    } else {
      typical[command] = run.elapsed;
      const int expected =
          command == "invoice-create" && run.err.contains("Ei laskutettavia") ? 3 : 0;
      EXPECT_EQ(run.code, expected) << S(what) << "\n" << S(run.err);
    }
    // What it printed it did, killed or not.
    if (command == "client-add" && !run.out.trimmed().isEmpty()) {
      clientNames.insert(run.out.trimmed(), arguments.at(1).mid(9));
    } else if (command == "visit-add" && !run.out.trimmed().isEmpty()) {
      visits << run.out.trimmed();
    } else if (command == "invoice-create") {
      const auto match =
          QRegularExpression("^id: (\\d+)$", QRegularExpression::MultilineOption).match(run.out);
      if (match.hasMatch()) {
        invoices << match.captured(1);
      }
    } else if (command == "invoice-status" && !run.out.isEmpty()) {
      statuses.insert(arguments.at(1), arguments.at(2) == "sent" ? 1 : 5);
    } else if (command == "import-payments") {
      for (const QString& line : run.out.split('\n', Qt::SkipEmptyParts)) {
        if (line.endsWith("\tMerkitty maksetuksi")) {
          paidReferences << line.section('\t', 2, 2);
        }
      }
    }
    ExpectInvariants(what);
  }
  EXPECT_GE(kills, kSteps / 4);
  std::printf("%d of %d runs killed, %d of them inside a write\n", kills, kSteps, cutWrites);

  for (auto it = clientNames.cbegin(); it != clientNames.cend(); ++it) {
    EXPECT_EQ(S(Raw("select LastName from Client where ID = " + it.key())), S(it.value()));
  }
  for (const QString& visit : visits) {
    EXPECT_NE(Raw("select Payment from Visit where ID = " + visit), "") << S(visit);
  }
  for (const QString& invoice : invoices) {
    EXPECT_EQ(Raw("select InvoiceNumber from Invoice where ID = " + invoice), invoice);
  }
  for (auto it = statuses.cbegin(); it != statuses.cend(); ++it) {
    EXPECT_GE(Raw("select Status from Invoice where ID = " + it.key()).toInt(), it.value())
        << S(it.key());
  }
  for (const QString& reference : paidReferences) {
    EXPECT_EQ(Raw("select Status from Invoice where replace(ReferenceNumber, ' ', '') = '" +
                  reference + "'"),
              "5")
        << S(reference);
  }
}

/// Three invoice-creates for the same family at once, with a new visit
/// being added meanwhile: one bills the visits, the others find nothing
/// left to bill; no visit lands on two invoices.
TEST_F(AtomicWork, ConcurrentInvoicing) {
  ASSERT_EQ(RunKuvoCli(WithDb({"client-add", "lastname=Virtanen"})).code, 0);
  ASSERT_EQ(RunKuvoCli(WithDb({"client-add", "lastname=Virtanen", "guardianid=1"})).code, 0);
  constexpr int kRounds = 4;
  for (int round = 0; round < kRounds; ++round) {
    for (const char* client : {"1", "2", "2"}) {
      ASSERT_EQ(
          RunKuvoCli(WithDb({"visit-add", "--client", client, "--no-type", "payment=5000"})).code,
          0);
    }
    std::vector<std::unique_ptr<QProcess>> runs;
    for (const char* client : {"1", "2", "1"}) {
      runs.push_back(StartKuvoCli(WithDb({"invoice-create", "--client", client})));
    }
    runs.push_back(
        StartKuvoCli(WithDb({"visit-add", "--client", "2", "--no-type", "payment=4000"})));
    int created = 0;
    int nothing = 0;
    for (auto& run : runs) {
      ASSERT_TRUE(run->waitForFinished(120000));
      const QString err = QString::fromUtf8(run->readAllStandardError());
      if (run->arguments().contains("invoice-create")) {
        if (run->exitCode() == 0) {
          ++created;
        } else {
          EXPECT_EQ(run->exitCode(), 3) << S(err);
          EXPECT_TRUE(err.contains("Ei laskutettavia käyntejä")) << S(err);
          ++nothing;
        }
      } else {
        EXPECT_EQ(run->exitCode(), 0) << S(err);
      }
    }
    EXPECT_GE(created, 1) << round;
    EXPECT_EQ(created + nothing, 3) << round;
    ExpectInvariants("round " + QString::number(round));
    // Every visit but the one added meanwhile (maybe billed, maybe not) is
    // billed exactly once.
    EXPECT_EQ(Raw("select count(*) from Visit where Payment = 5000 and ID not in (select "
                  "VisitID from InvoiceItem)"),
              "0");
  }
}

/// Three imports of the same bank file at once: every invoice is marked
/// paid once, by one of them, with one change-log entry; the others say it
/// was marked already.
TEST_F(AtomicWork, ConcurrentPaymentImports) {
  QByteArray file = "Kirjauspäivä;Saaja;Määrä;;;;;Viite\n";
  for (int i = 0; i < 6; ++i) {
    ASSERT_EQ(RunKuvoCli(WithDb({"client-add", "lastname=Maksaja" + QString::number(i)})).code, 0);
    const QString client = QString::number(i + 1);
    ASSERT_EQ(
        RunKuvoCli(WithDb({"visit-add", "--client", client, "--no-type", "payment=5000"})).code, 0);
    ASSERT_EQ(RunKuvoCli(WithDb({"invoice-create", "--client", client})).code, 0);
    ASSERT_EQ(RunKuvoCli(WithDb({"invoice-status", client, "sent"})).code, 0);
    file += "5.3.2026;Kuvo;50,00;;;;;" +
            Raw("select ReferenceNumber from Invoice where ID = " + client).toUtf8() + "\n";
  }
  const QString bank = m_folder.Path("pankki.csv");
  WriteFile(bank, file);
  std::vector<std::unique_ptr<QProcess>> runs;
  for (int i = 0; i < 3; ++i) {
    runs.push_back(StartKuvoCli(WithDb({"import-payments", bank})));
  }
  int marked = 0;
  for (auto& run : runs) {
    ASSERT_TRUE(run->waitForFinished(120000));
    EXPECT_EQ(run->exitCode(), 0) << run->readAllStandardError().constData();
    marked += QString::fromUtf8(run->readAllStandardOutput()).count("\tMerkitty maksetuksi\n");
  }
  EXPECT_EQ(marked, 6);
  EXPECT_EQ(Raw("select count(*) from Invoice where Status = 5"), "6");
  EXPECT_EQ(Raw("select count(*) from InvoiceChangeLog where Data like '%<status old=%new=\"5\"%'"),
            "6");
  ExpectInvariants("after the imports");
}

/// A change-log entry the database refuses (a full disk would do the
/// same): the command fails with exit status 1, says why once, and leaves
/// no record behind, so a script that tries again makes no duplicate.
TEST_F(AtomicWork, RefusedChangeLogLeavesNothing) {
  ASSERT_EQ(RunKuvoCli(WithDb({"client-add", "lastname=Virtanen"})).code, 0);
  ASSERT_EQ(RunKuvoCli(WithDb({"visit-add", "--client", "1", "--no-type", "payment=5000"})).code,
            0);
  struct TCase {
    const char* table;
    QStringList arguments;
    const char* count;
  };
  const TCase cases[] = {
      {"ClientChangeLog", {"client-add", "lastname=Öhman"}, "select count(*) from Client"},
      {"VisitChangeLog",
       {"visit-add", "--client", "1", "--no-type", "payment=4000"},
       "select count(*) from Visit"},
      {"InvoiceChangeLog", {"invoice-create", "--client", "1"}, "select count(*) from Invoice"},
  };
  for (const TCase& c : cases) {
    const QString before = Raw(c.count);
    RawExec(m_db, {QString("create trigger Refuse before insert on %1 begin select raise(abort, "
                           "'levy täynnä'); end")
                       .arg(c.table)});
    const TCliRun run = RunKuvoCli(WithDb(c.arguments));
    RawExec(m_db, {"drop trigger Refuse"});
    EXPECT_EQ(run.code, 1) << c.table;
    EXPECT_EQ(run.err.count("levy täynnä"), 1) << S(run.err);
    EXPECT_EQ(run.out, "") << c.table;
    EXPECT_EQ(Raw(c.count), before) << c.table;
  }
  ExpectInvariants("after the refusals");
  EXPECT_EQ(Raw("select count(*) from InvoiceItem"), "0");
}

}  // namespace
