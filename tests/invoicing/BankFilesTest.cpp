#include "invoicing/BankFiles.h"
#include "invoicing/PaymentImport.h"
#include "invoicing/ReferenceNumber.h"
#include "tests/invoicing/InvoicingFixture.h"
#include "tests/support/CliRunner.h"
#include "tests/support/DatabaseFixtures.h"

#include <QFile>

namespace {

TDateTime Day(int year, int month, int day) {
  return TDateTime::FromDate(year, month, day);
}

// The invoices every bank file of the table pays in its own way.
struct TInvoiceCase {
  const char* name;
  int number;
  int cents;
  int status;
  TReferenceForm form;
};
constexpr TInvoiceCase kInvoices[] = {
    {"Paid", 1001, 10000, isSent, rfNational},             // paid twice in the file
    {"PaidRf", 1002, 25050, isFirstReminder, rfCreditor},  // RF invoice, RF row
    {"RfRow", 1003, 7500, isSent, rfNational},             // national invoice, RF row
    {"Partial", 1004, 4000, isSent, rfNational},           // pays half
    {"Outgoing", 1005, 6000, isSent, rfNational},          // our own payment with its reference
    {"Blocked", 1006, 3000, isSent, rfNational},           // correction, reversal or no amount
    {"Thousands", 1007, 100000, isSecondReminder, rfNational},
};
// What every file must leave behind: status and paid date of each invoice.
const QStringList kExpectedState{"Paid|5|2026-03-05 00:00:00",     "PaidRf|5|2026-03-06 00:00:00",
                                 "RfRow|5|2026-03-07 00:00:00",    "Partial|1|1899-12-30 00:00:00",
                                 "Outgoing|1|1899-12-30 00:00:00", "Blocked|1|1899-12-30 00:00:00",
                                 "Thousands|5|2026-03-08 00:00:00"};

QString National(int number) {
  return MakeReferenceNumber(number);
}
QString Rf(int number) {
  return MakeCreditorReference(National(number));
}
QString Compact(QString text) {
  return text.remove(' ');
}

// A delimited file in the default layout, with a no-break blank grouping
// the thousands; encoded by the caller.
QString DelimitedFile() {
  return "Kirjauspäivä;Arvopäivä;Määrä;Laji;Selitys;Saaja;Tili;Viite\r\n"
         "5.3.2026;5.3.2026;100,00;710;VIITESIIRTO;Äijälä Åke;FI00;" +
         National(1001) +
         "\r\n"
         "5.3.2026;5.3.2026;100,00;710;VIITESIIRTO;Äijälä Åke;FI00;" +
         National(1001) +
         "\r\n"
         "6.3.2026;6.3.2026;250,50;710;VIITESIIRTO;Öberg;FI00;" +
         Rf(1002) +
         "\r\n"
         "7.3.2026;7.3.2026;+75,00;710;VIITESIIRTO;Virtanen;FI00;" +
         Compact(Rf(1003)) +
         "\r\n"
         "7.3.2026;7.3.2026;20,00;710;VIITESIIRTO;Virtanen;FI00;" +
         National(1004) +
         "\r\n"
         "7.3.2026;7.3.2026;-60,00;710;TILISIIRTO;Kauppa;FI00;" +
         National(1005) +
         "\r\n"
         "7.3.2026;7.3.2026;;710;VIITESIIRTO;Tyhjä;FI00;" +
         National(1006) +
         "\r\n"
         "8.3.2026;8.3.2026;1\u00a0000,00;710;VIITESIIRTO;Iso;FI00;" +
         National(1007) + "\r\n";
}

// One camt.054 entry; side CRDT or DBIT.
QString CamtEntry(const QString& side, const QString& amount, const QString& reference,
                  const QString& valueDate, bool reversal = false,
                  const QString& currency = "EUR") {
  return "<Ntry><Amt Ccy=\"" + currency + "\">" + amount + "</Amt><CdtDbtInd>" + side +
         "</CdtDbtInd>" + (reversal ? "<RvslInd>true</RvslInd>" : "") +
         "<Sts>BOOK</Sts><BookgDt><Dt>2026-03-09</Dt></BookgDt><ValDt><Dt>" + valueDate +
         "</Dt></ValDt><NtryDtls><TxDtls><AmtDtls><TxAmt><Amt Ccy=\"" + currency + "\">" + amount +
         "</Amt></TxAmt></AmtDtls><RltdPties><Dbtr><Nm>Äijälä</Nm></Dbtr></RltdPties><RmtInf>"
         "<Strd><CdtrRefInf><Tp><CdOrPrtry><Cd>SCOR</Cd></CdOrPrtry></Tp><Ref>" +
         reference + "</Ref></CdtrRefInf></Strd></RmtInf></TxDtls></NtryDtls></Ntry>";
}

QString CamtFile() {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.054.001.02\">"
         "<BkToCstmrDbtCdtNtfctn><GrpHdr><MsgId>1</MsgId></GrpHdr><Ntfctn><Id>1</Id>" +
         CamtEntry("CRDT", "100.00", Compact(National(1001)), "2026-03-05") +
         CamtEntry("CRDT", "100.00", Compact(National(1001)), "2026-03-05") +
         CamtEntry("CRDT", "250.50", Compact(Rf(1002)), "2026-03-06") +
         CamtEntry("CRDT", "75.00", Compact(Rf(1003)), "2026-03-07") +
         CamtEntry("CRDT", "20.00", Compact(National(1004)), "2026-03-07") +
         CamtEntry("DBIT", "60.00", Compact(National(1005)), "2026-03-07") +
         CamtEntry("CRDT", "30.00", Compact(National(1006)), "2026-03-07", true) +
         CamtEntry("CRDT", "30.00", Compact(National(1006)), "2026-03-07", false, "SEK") +
         CamtEntry("CRDT", "1000.00", Compact(National(1007)), "2026-03-08") +
         "</Ntfctn></BkToCstmrDbtCdtNtfctn></Document>\n";
}

// A record 3 (payment) or 5 (correction) of the fixed-width file.
QString Record(char type, const QString& paymentDate, const QString& reference, qint64 cents) {
  QString record = QString(QLatin1Char(type)) + "15903000000776" + "260309" + paymentDate +
                   "2603091234567890" + reference.rightJustified(20, '0') +
                   QString("ÄIJÄLÄ ÅKE").leftJustified(12, ' ') + "1" + "A" +
                   QString::number(cents).rightJustified(10, '0') + "0" + "A" + " ";
  EXPECT_EQ(record.size(), 90);
  return record;
}

QString ReferencePaymentFile() {
  QStringList records{
      QString("0260309123015903000000776Kuvo Oy").leftJustified(90, ' '),
      Record('3', "260305", Compact(National(1001)), 10000),
      Record('3', "260305", Compact(National(1001)), 10000),
      Record('3', "260306", Compact(Rf(1002)), 25050),
      Record('3', "260307", Compact(Rf(1003)), 7500),
      Record('3', "260307", Compact(National(1004)), 2000),
      Record('5', "260307", Compact(National(1006)), 3000),
      Record('3', "260308", Compact(National(1007)), 100000),
  };
  // Totals: six payments of 1 545,50 and one correction of 30,00.
  records << QString("9%1%2%3%4")
                 .arg(6, 6, 10, QLatin1Char('0'))
                 .arg(154550, 11, 10, QLatin1Char('0'))
                 .arg(1, 6, 10, QLatin1Char('0'))
                 .arg(3000, 11, 10, QLatin1Char('0'))
                 .leftJustified(90, ' ');
  return records.join("\n") + "\n";
}

QByteArray Windows1252(const QString& text) {
  QByteArray bytes;
  for (const QChar c : text) {
    bytes.append(c.unicode() < 256 ? static_cast<char>(c.unicode()) : '?');
  }
  return bytes;
}

struct TBankFileCase {
  const char* name;
  QByteArray bytes;
};

std::vector<TBankFileCase> BankFiles() {
  return {{"utf8.csv", "\xEF\xBB\xBF" + DelimitedFile().toUtf8()},
          {"windows1252.csv", Windows1252(DelimitedFile())},
          {"camt054.xml", CamtFile().toUtf8()},
          {"viitesiirrot.txt", Windows1252(ReferencePaymentFile())}};
}

class BankFileTable : public TInvoicingTest {
protected:
  void AddInvoices() {
    for (const TInvoiceCase& c : kInvoices) {
      const int client = AddClient(c.name);
      auto invoice = NewInvoice(client, {AddVisit(client, Day(2026, 1, 1), c.cents, 0, 2400)});
      invoice->SetInvoiceNumber(c.number);
      invoice->SetReferenceNumber(MakeReferenceNumber(c.number, c.form));
      invoice->SetStatus(c.status);
      invoice->Save();
    }
  }
  QStringList State() const {
    return RawColumn(Path(),
                     "select Client.LastName || '|' || Invoice.Status || '|' || "
                     "Invoice.PaidDate from Invoice join Client on Client.ID = "
                     "Invoice.ClientID order by Invoice.InvoiceNumber");
  }
};

/// Every kind of bank file (a delimited file in UTF-8 with a byte-order mark
/// and in Windows-1252 with CR LF line ends, camt.054, the fixed-width
/// reference payment file), run by kuvo-cli as cron would under fi_FI,
/// C and en_US, marks exactly the same invoices with the same dates:
/// duplicates, partial and outgoing payments, corrections, reversals,
/// other currencies and empty amounts mark nothing, RF rows find national
/// invoices and the other way round. The dry run tells the same story.
TEST_F(BankFileTable, SameInvoicesInEveryLocale) {
  AddInvoices();
  const QByteArray before = ReadFile(Path());
  TTempFolder folder;
  // A Finnish practice: its results read the same whatever the locale of
  // the job that runs the tool.
  const QString settings = folder.Path("settings.xml");
  WriteFile(settings, "<configuration Language=\"fi\"/>");
  for (const TBankFileCase& file : BankFiles()) {
    const QString bank = folder.Path(file.name);
    WriteFile(bank, file.bytes);
    QStringList firstResults;
    for (const char* locale : {"fi_FI.UTF-8", "C.UTF-8", "en_US.UTF-8"}) {
      const QString db = folder.Path(QString(file.name) + "." + locale + ".db");
      WriteFile(db, before);
      qputenv("LC_ALL", locale);
      qputenv("LANG", locale);
      const TCliRun dry =
          RunKuvoCli({"import-payments", "--db", db, "--settings", settings, bank, "--dry-run"});
      const TCliRun run = RunKuvoCli({"import-payments", "--db", db, "--settings", settings, bank});
      qputenv("LC_ALL", "fi_FI.UTF-8");
      qputenv("LANG", "fi_FI.UTF-8");
      EXPECT_EQ(run.code, 0) << file.name << " " << locale << S(run.err);
      QStringList results;
      const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
      const QStringList dryLines = dry.out.split('\n', Qt::SkipEmptyParts);
      ASSERT_EQ(lines.size(), dryLines.size()) << file.name << " " << locale;
      for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString result = lines[i].section('\t', 3);
        const QString prospect = dryLines[i].section('\t', 3);
        results << result;
        // The dry run names the invoice where the run marks it, and says
        // the same as the run everywhere else.
        EXPECT_EQ(result == "Merkitty maksetuksi", prospect.startsWith("Merkitään maksetuksi"))
            << file.name << " " << locale << " " << S(prospect);
        if (result != "Merkitty maksetuksi") {
          EXPECT_EQ(S(prospect), S(result)) << file.name << " " << locale;
        }
      }
      EXPECT_EQ(RawColumn(db,
                          "select Client.LastName || '|' || Invoice.Status || '|' || "
                          "Invoice.PaidDate from Invoice join Client on Client.ID = "
                          "Invoice.ClientID order by Invoice.InvoiceNumber"),
                kExpectedState)
          << file.name << " " << locale << "\n"
          << S(run.out) << S(run.err);
      if (firstResults.isEmpty()) {
        firstResults = results;
        EXPECT_TRUE(results.contains("Merkitty maksetuksi aiemmin")) << file.name;
        EXPECT_TRUE(results.contains("Maksun määrä ei täsmää")) << file.name;
      } else {
        EXPECT_EQ(results, firstResults) << file.name << " " << locale;
      }
    }
  }
}

/// Files made to exhaust the program are refused by kuvo-cli with a clear
/// reason and exit status 1, the practice untouched: an endless device, a
/// file over 64 MB, a line of 20,000 characters, a camt.054 nested 100,000
/// levels deep or with 100,000 attributes on one element.
TEST_F(BankFileTable, HostileFilesAreRefused) {
  AddInvoices();
  const QStringList before = State();
  TTempFolder folder;
  const QString huge = folder.Path("huge.csv");
  {
    QFile file(huge);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(kMaxBankFileBytes + 1));  // sparse: no time to write
  }
  QByteArray wide = "<?xml version=\"1.0\"?><Document><BkToCstmrDbtCdtNtfctn";
  for (int i = 0; i < 100000; ++i) {
    wide += " a" + QByteArray::number(i) + "=\"\"";
  }
  wide += "/></Document>";
  const struct {
    const char* name;
    QByteArray bytes;  // empty: the path is used as it is
    QString path;
    const char* message;
  } cases[] = {
      {"device", {}, "/dev/zero", "Tiedosto on liian suuri pankin maksutiedostoksi (yli 64 Mt)."},
      {"over 64 MB", {}, huge, "Tiedosto on liian suuri pankin maksutiedostoksi (yli 64 Mt)."},
      {"long line",
       "Kirjauspäivä;Arvopäivä;Määrä\n" + QByteArray(20000, 'x') + "\n",
       {},
       "Tiedoston rivi 2 on liian pitkä (yli 10000 merkkiä)."},
      {"deep camt.054",
       "<?xml version=\"1.0\"?><BkToCstmrDbtCdtNtfctn>" + QByteArray("<a>").repeated(100000) +
           QByteArray("</a>").repeated(100000) + "</BkToCstmrDbtCdtNtfctn>",
       {},
       "Tiedostoa ei voi lukea (XML-tiedoston elementit ovat sisäkkäin yli 64 tasoa (rivi 1))."},
      {"wide camt.054",
       wide,
       {},
       "Tiedostoa ei voi lukea (XML-tiedoston elementillä on yli 10000 attribuuttia (rivi 1))."},
  };
  for (const auto& c : cases) {
    QString path = c.path;
    if (path.isEmpty()) {
      path = folder.Path(QString(c.name) + ".txt");
      WriteFile(path, c.bytes);
    }
    const TCliRun run = RunKuvoCli({"import-payments", "--db", Path(), path});
    EXPECT_EQ(run.code, 1) << c.name;
    EXPECT_EQ(S(run.err.trimmed().section('\n', -1)), c.message) << c.name;
    EXPECT_EQ(run.out, "") << c.name;
  }
  EXPECT_EQ(State(), before);
}

/// The rows of each kind of file as the grid shows them in Finnish, with
/// the results of the rows that can never mark.
TEST(BankFileReading, RowsOfEachKind) {
  TScriptedInteraction ui;
  TClockGuard clock(Day(2026, 3, 10));
  const auto rows = [](const QByteArray& bytes) {
    TPaymentImport import;
    EXPECT_TRUE(import.LoadBytes(bytes, TBankFileFormat()));
    QStringList texts;
    for (const TPaymentRow& row : import.Rows()) {
      texts << row.date + "|" + row.amount + "|" + row.reference + "|" + row.result +
                   (row.blocked ? "|blocked" : "");
    }
    return texts;
  };
  EXPECT_EQ(BankFileKind(CamtFile().toUtf8()), bfkCamt054);
  EXPECT_EQ(BankFileKind(ReferencePaymentFile().toLatin1()), bfkReferencePayments);
  EXPECT_EQ(BankFileKind(DelimitedFile().toUtf8()), bfkDelimited);
  const QStringList camt = rows(CamtFile().toUtf8());
  EXPECT_EQ(camt.size(), 8);
  EXPECT_EQ(S(camt.value(0)), S("5.3.2026|100,00|" + Compact(National(1001)) + "|"));
  EXPECT_EQ(S(camt.value(2)), S("6.3.2026|250,50|" + Compact(Rf(1002)) + "|"));
  const QString blocked = "7.3.2026|30,00|" + Compact(National(1006)) + "|";
  EXPECT_EQ(S(camt.value(5)), S(blocked + "Palautettu maksu, ei merkitä|blocked"));
  EXPECT_EQ(S(camt.value(6)), S(blocked + "Maksu valuutassa SEK, ei merkitä|blocked"));
  EXPECT_EQ(S(camt.value(7)), S("8.3.2026|1000,00|" + Compact(National(1007)) + "|"));
  const QStringList fixed = rows(Windows1252(ReferencePaymentFile()));
  EXPECT_EQ(fixed.size(), 7);
  EXPECT_EQ(S(fixed.value(5)), S(blocked + "Oikaisu, ei merkitä|blocked"));
  EXPECT_TRUE(ui.messages.isEmpty()) << S(ui.messages.join('\n'));
  const QStringList csv = rows(Windows1252(DelimitedFile()));
  EXPECT_EQ(csv.size(), 6);  // the outgoing and the empty amount are left out
  EXPECT_EQ(S(csv.value(5)), S("8.3.2026|1000,00|" + Compact(National(1007)) + "|"));
}

/// The totals record of the fixed-width file is checked against the
/// payments read; a mismatch (a truncated file) is told, the rows stay.
TEST(BankFileReading, ReferencePaymentTotals) {
  TScriptedInteraction ui;
  TClockGuard clock(Day(2026, 3, 10));
  QString file = ReferencePaymentFile();
  file.replace(file.indexOf(Record('3', "260307", Compact(National(1004)), 2000)), 91, "");
  TPaymentImport import;
  EXPECT_TRUE(import.LoadBytes(file.toLatin1(), TBankFileFormat()));
  EXPECT_EQ(import.Rows().size(), 6u);
  EXPECT_EQ(ui.messages, QStringList{"Tiedoston loppusumma ei täsmää luettuihin maksuihin: "
                                     "tiedostossa 6 maksua, 1545,50, luettu 5 maksua, 1525,50."});
}

/// Encodings and line ends: valid UTF-8 with or without a byte-order mark
/// is UTF-8, anything else Windows-1252 (a no-break blank A0 groups the
/// thousands); CR alone ends a line.
TEST(BankFileReading, EncodingsAndLineEnds) {
  const QByteArray text =
      "P\xE4iv\xE4;x;M\xE4\xE4r\xE4\r5.3.2026;x;1\xA0"
      "250,00\r6.3.2026;x;\x80 5\r";
  const QStringList lines = BankFileLines(text);
  ASSERT_EQ(lines.size(), 3);
  EXPECT_EQ(S(lines[0]), "P\u00e4iv\u00e4;x;M\u00e4\u00e4r\u00e4");
  EXPECT_EQ(S(lines[1]), "5.3.2026;x;1\u00a0250,00");
  EXPECT_EQ(S(lines[2]), "6.3.2026;x;\u20ac 5");
  EXPECT_EQ(BankFileLines("\xEF\xBB\xBFP\xC3\xA4iv\xC3\xA4\r\n1\n2"),
            (QStringList{"P\u00e4iv\u00e4", "1", "2"}));
  EXPECT_EQ(BankFileAmount("1\u00a0250,00"), 125000);
  EXPECT_EQ(BankFileAmount("1.250,00"), 125000);
  EXPECT_EQ(BankFileAmount("1,250.00"), 125000);
  EXPECT_EQ(BankFileAmount("12.55"), 1255);
  EXPECT_EQ(BankFileAmount("12,55"), 1255);
  EXPECT_FALSE(BankFileAmount(""));
  EXPECT_FALSE(BankFileAmount("1,2,5,5"));
  // A single separator before three digits can only be a group separator
  // in an amount of cents.
  EXPECT_EQ(BankFileAmount("12,555"), 1255500);
}

/// A camt.054 that is not well-formed XML raises with the reader's reason.
TEST(BankFileReading, BrokenCamt) {
  TPaymentImport import;
  QByteArray broken = CamtFile().toUtf8();
  broken.chop(20);
  EXPECT_THROW(import.LoadBytes(broken, TBankFileFormat()), EKuvoError);
}

/// The grid's date cell reads back in every locale the way it was written.
TEST(BankFileReading, PaymentDateRoundTrip) {
  for (const char* locale : {"fi_FI", "C", "en_US", "sv_SE", "de_DE"}) {
    TLocaleGuard guard(locale);
    const TDateTime date = Day(2026, 3, 5);
    EXPECT_EQ(ParsePaymentDate(PaymentDateText(date), 2026), date) << locale;
    EXPECT_EQ(ParsePaymentDate("5.3.2026", 2026), date) << locale;
    EXPECT_EQ(ParsePaymentDate(PaymentDateText(Day(1999, 12, 31)), 2026), Day(1999, 12, 31))
        << locale;
    EXPECT_FALSE(ParsePaymentDate("32.3.2026", 2026)) << locale;
  }
}

class PaymentUndo : public BankFileTable {};

/// The preview marks nothing; the marking is undone with every invoice's
/// earlier status and paid date and its visits' paid marks back, written
/// through the records so the change logs tell both steps.
TEST_F(PaymentUndo, PreviewMarkAndUndo) {
  TScriptedInteraction ui;
  TClockGuard clock(Day(2026, 3, 10));
  AddInvoices();
  const QStringList before = State();
  const QString visitsBefore = Raw("select group_concat(Paid || '/' || PaidDate) from Visit");
  TPaymentImport import;
  ASSERT_TRUE(import.LoadBytes(CamtFile().toUtf8(), TBankFileFormat()));
  EXPECT_EQ(import.Preview(Db()), 4);
  EXPECT_EQ(S(import.Rows()[0].result),
            "Merkitään maksetuksi: lasku 1001, Paid, 100,00, Lähetetty");
  EXPECT_EQ(S(import.Rows()[1].result), "Merkitty maksetuksi aiemmin");
  EXPECT_EQ(State(), before);
  EXPECT_FALSE(import.CanUndo());

  EXPECT_EQ(import.MarkPaid(Db()), 4);
  EXPECT_EQ(State(), kExpectedState);
  EXPECT_TRUE(import.CanUndo());
  const QString logsAfterMarking = Raw("select count(*) from InvoiceChangeLog");
  const QString visitLogsBefore = Raw("select count(*) from VisitChangeLog");
  EXPECT_EQ(import.UndoLastMarking(Db()), 4);
  EXPECT_FALSE(import.CanUndo());
  EXPECT_EQ(State(), before);
  EXPECT_EQ(Raw("select group_concat(Paid || '/' || PaidDate) from Visit"), visitsBefore);
  EXPECT_EQ(Raw("select count(*) from InvoiceChangeLog"),
            QString::number(logsAfterMarking.toInt() + 4));
  EXPECT_EQ(Raw("select count(*) from VisitChangeLog"),
            QString::number(visitLogsBefore.toInt() + 4));
  EXPECT_EQ(import.UndoLastMarking(Db()), 0);
}

}  // namespace
