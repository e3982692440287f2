/*
 * Tests reading bank statement files into payment rows and marking the matching invoices paid.
 * Dates are parsed in a day, month and year order taken from a format string. TPaymentImport
 * either loads lines with a TBankFileFormat, normalising dates, amounts and references, or takes
 * rows set directly. MarkPaid then looks up each row's reference among open invoices, compares the
 * amount and writes a result text into the row, committing in batches that can be undone. The
 * PaymentMarking fixture makes numbered invoices whose references come from MakeReferenceNumber,
 * so rows can name them.
 */
#include "invoicing/Invoices.h"
#include "invoicing/PaymentImport.h"
#include "invoicing/ReferenceNumber.h"
#include "tests/invoicing/InvoicingFixture.h"

// Rows as their cells in failure messages.
void PrintTo(const TPaymentRow& row, std::ostream* out) {
  *out << "{" << row.date.toStdString() << " | " << row.amount.toStdString() << " | "
       << row.reference.toStdString() << " | " << row.result.toStdString()
       << (row.blocked ? " | blocked" : "") << "}";
}

namespace {

// Builds a midnight date for the expectations below.
TDateTime Day(int year, int month, int day) {
  return TDateTime::FromDate(year, month, day);
}

/// Dates in the order the format names, with the two-digit year window
/// around the reference year.
TEST(BankFileDates, OrderAndYearWindow) {
  // Each case gives the input text, the format naming the field order, and the expected date; an
  // empty TDateTime means no date is parsed.
  struct TCase {
    const char* text;
    const char* format;
    TDateTime expected;
  } cases[] = {
      {"31.12.2026", "d.m.y", Day(2026, 12, 31)},
      {"1.2.26", "d.m.y", Day(2026, 2, 1)},
      {"1.2.75", "d.m.y", Day(2075, 2, 1)},
      {"1.2.76", "d.m.y", Day(1976, 2, 1)},
      {"1.2.7", "d.m.y", Day(2007, 2, 1)},
      {"2026-12-31", "yyyy-mm-dd", Day(2026, 12, 31)},
      {"12/31/26", "m/d/y", Day(2026, 12, 31)},
      {" 31.12.2026 ", "dd.mm.yyyy", Day(2026, 12, 31)},
      {"2026-12-31", "d.m.y", TDateTime()},
      {"31.13.2026", "d.m.y", TDateTime()},
      {"30.2.2026", "d.m.y", TDateTime()},
      {"31.12", "d.m.y", TDateTime()},
      {"a.b.c", "d.m.y", TDateTime()},
      {"", "d.m.y", TDateTime()},
  };
  for (const TCase& c : cases) {
    // With reference year 2026, two-digit years fall within 1976–2075: 75 becomes 2075 and 76
    // becomes 1976, and the single digit 7 becomes 2007. No date is parsed for an unknown month,
    // 30 February, a missing part, letters or empty text, and surrounding blanks are ignored.
    const auto date = ParseOrderedDate(c.text, c.format, DateFormatSeparator(c.format), 2026);
    EXPECT_EQ(date.value_or(TDateTime()), c.expected) << c.text << " " << c.format;
  }
  EXPECT_EQ(DateFormatSeparator("d.m.y"), QLatin1Char('.'));
  EXPECT_EQ(DateFormatSeparator("yyyy-mm-dd"), QLatin1Char('-'));
  // A format with no separator between its letters falls back to '.'.
  EXPECT_EQ(DateFormatSeparator("dmy"), QLatin1Char('.'));
}

/// Loading keeps incoming payments with a reference: dates in the user's
/// format, amounts as text, references in their comparison form.
TEST(BankFileLoading, DefaultFormat) {
  TScriptedInteraction ui;
  // Fixes today at 2026-03-10 for the loading below.
  TClockGuard clock(Day(2026, 3, 10));
  TPaymentImport import;
  // A new import already holds four rows; loading replaces them.
  EXPECT_EQ(import.Rows().size(), 4u);
  const QStringList lines{
      "Kirjauspäivä;Arvopäivä;Määrä;Laji;Selitys;Saaja;Tili;Viite",
      "31.12.2026;31.12.2026;125,50;710;VIITESIIRTO;Matti;FI00;101 23456",
      "1.1.2027;1.1.2027;-50,00;710;TILISIIRTO;Kauppa;FI00;1012",
      "2.1.2027;2.1.2027;30,00;710;TILISIIRTO;Joku;FI00;",
      "2027-01-03;;30,00;710;TILISIIRTO;Joku;FI00;1012",
      "4.1.2027;short;line",
      "5.1.27;5.1.27; 1 250,00 ;710;VIITESIIRTO;Maija;FI00;00000000000000101239",
  };
  ASSERT_TRUE(import.LoadLines(lines, TBankFileFormat()));
  // Only two rows are kept, dropping the header, the negative amount, the empty reference, the
  // date not in d.m.y and the short line. " 1 250,00 " loses its blanks, "5.1.27" is rewritten as
  // 5.1.2027, and the references drop their blanks and leading zeros.
  EXPECT_EQ(import.Rows(), (std::vector<TPaymentRow>{{"31.12.2026", "125,50", "10123456", ""},
                                                     {"5.1.2027", "1250,00", "101239", ""}}));
  EXPECT_TRUE(ui.messages.isEmpty());
  import.AddRows();
  // AddRows appends five empty rows, giving 2 + 5 = 7.
  EXPECT_EQ(import.Rows().size(), 7u);
  // Empty rows still give a line of tab-separated empty cells, with no newline after the last one.
  EXPECT_EQ(S(import.ClipboardText({"Maksupäivä", "Maksu", "Viitenumero", "Tulos"})),
            "Maksupäivä\tMaksu\tViitenumero\tTulos\n31.12.2026\t125,50\t10123456\t\n"
            "5.1.2027\t1250,00\t101239\t\n\t\t\t\n\t\t\t\n\t\t\t\n\t\t\t\n\t\t\t");
}

/// A file that yields no rows (a header only, the wrong delimiter, quotes
/// and columns taken from the settings) gives the message and an empty grid.
TEST(BankFileLoading, NothingSuitable) {
  TScriptedInteraction ui;
  TPaymentImport import;
  const QStringList comma{"header", "31.12.2026,31.12.2026,125,50,710,x,y,1012"};
  EXPECT_FALSE(import.LoadLines({"only a header"}, TBankFileFormat()));
  // With ';' as the delimiter, a comma-separated line is a single cell, so no payment column is
  // found.
  EXPECT_FALSE(import.LoadLines(comma, TBankFileFormat()));
  TBankFileFormat broken;
  broken.dateColumn = 0;  // a column below 1 reads nothing
  EXPECT_FALSE(import.LoadLines({"h", "31.12.2026;x;1,00;a;b;c;d;1012"}, broken));
  EXPECT_TRUE(import.Rows().empty());
  // Each of the three failed loads shows the message once.
  EXPECT_EQ(ui.messages.size(), 3);
  EXPECT_EQ(S(ui.messages.value(0)),
            "Tiedostosta ei löytynyt yhtään sopivaa riviä. Tarkista asetuksista tiedoston muotoon "
            "liittyvät valinnat.");

  TBankFileFormat quoted;
  quoted.delimiter = QLatin1Char(',');
  quoted.quote = QLatin1Char('"');
  quoted.skippedRows = 0;
  quoted.paymentColumn = 2;
  quoted.referenceColumn = 3;
  // The quote keeps the comma inside "1 250,00" from splitting the cell. Columns 1, 2 and 3 give
  // the date, amount and reference, and with no skipped rows the first line is data.
  EXPECT_TRUE(import.LoadLines({"\"31.12.2026\",\"1 250,00\",\"1012\""}, quoted));
  EXPECT_EQ(import.Rows(), (std::vector<TPaymentRow>{{"31.12.2026", "1250,00", "1012", ""}}));
}

/// The settings give the file format; unknown codes fall back to ";" and
/// no quote.
TEST_F(TRecordsTest, BankFileFormatFromSettings) {
  TKuvoSettings settings(Db());
  TBankFileFormat format = TBankFileFormat::FromSettings(settings);
  EXPECT_EQ(format.delimiter, QLatin1Char(';'));
  EXPECT_TRUE(format.quote.isNull());
  // By default the amount is read from the third column.
  EXPECT_EQ(format.paymentColumn, 3);
  settings.SetInt("ImportColumnDelimiter", 2);
  settings.SetInt("ImportTextDelimiter", 2);
  settings.SetInt("ImportSkippedRows", 0);
  format = TBankFileFormat::FromSettings(settings);
  // Setting code 2 gives a tab delimiter and a double-quote quote, and the skipped row count is
  // read as stored.
  EXPECT_EQ(format.delimiter, QLatin1Char('\t'));
  EXPECT_EQ(format.quote, QLatin1Char('"'));
  EXPECT_EQ(format.skippedRows, 0);
  settings.SetInt("ImportColumnDelimiter", 7);
  settings.SetInt("ImportTextDelimiter", 7);
  format = TBankFileFormat::FromSettings(settings);
  // Code 7 is not known for either setting, so the defaults apply again.
  EXPECT_EQ(format.delimiter, QLatin1Char(';'));
  EXPECT_TRUE(format.quote.isNull());
}

class PaymentMarking : public TInvoicingTest {
protected:
  // An invoice with one visit of the fee, numbered and referenced.
  int Invoice(int fee, int status, int number, int overdueFees = 0) {
    // Each invoice gets its own client, so its reference is the only link to it.
    const int client = AddClient("Asiakas" + QString::number(number));
    // A single visit of fee cents on 2026-01-01; the amount a row must match is the fee plus the
    // overdue fees.
    auto invoice = NewInvoice(client, {AddVisit(client, TDateTime::FromDate(2026, 1, 1), fee)});
    invoice->SetInvoiceNumber(number);
    invoice->SetReferenceNumber(MakeReferenceNumber(number));
    invoice->SetStatus(status);
    invoice->SetOverdueFees(overdueFees);
    invoice->Save();
    return invoice->ID();
  }
  // Reads both status and paid date in one string for compact checks.
  QString StatusAndPaid(int id) { return InvoiceColumn(id, "Status || '|' || PaidDate"); }
};

/// Each row gets the result of its reference, state and amount; only an
/// exact match marks the invoice paid, with the row's date.
TEST_F(PaymentMarking, ResultsPerRow) {
  // The bank row pads the reference 1 01239 with leading zeros, which the comparison form strips.
  const int padded = Invoice(10000, isSent, 123);  // reference 1 01239
  const int decimal = Invoice(12550, isFirstReminder, 200);
  // 10000 + 526 = 10526, so the row amount 105,26 matches.
  const int fees = Invoice(10000, isInCollection, 201, 526);
  const int unsent = Invoice(5000, isUnsent, 202);
  const int paid = Invoice(5000, isPaid, 203);
  const int annulled = Invoice(5000, isAnnulled, 204);
  const int shared1 = Invoice(5000, isSent, 205);
  const int shared2 = Invoice(5000, isSent, 206);
  const int wrongAmount = Invoice(5000, isSent, 207);
  const int letters = Invoice(5000, isSent, 208);
  const int thousands = Invoice(125000, isSecondReminder, 209);
  const int today = Invoice(5000, isSent, 210);
  const int badDate = Invoice(5000, isSent, 211);
  const int deleted = Invoice(5000, isSent, 212);
  // A deleted invoice is no longer found by its reference.
  TInvoice::Load(Db(), deleted)->Delete();
  auto sharer = TInvoice::Load(Db(), shared2);
  // shared2 now carries invoice 205's reference, so two invoices share it and neither may be
  // marked.
  sharer->SetReferenceNumber(MakeReferenceNumber(205));
  sharer->Save();
  sharer.reset();

  TPaymentImport import;
  import.Rows() = {
      {"5.3.2026", "100,00", "00000000000000101239", ""},
      {"6.3.2026", "125,5", MakeReferenceNumber(200), ""},
      {"7.3.2026", "105,26", MakeReferenceNumber(201), ""},
      {"", "", MakeReferenceNumber(202), ""},
      {"", "", MakeReferenceNumber(203), ""},
      {"", "", MakeReferenceNumber(204), ""},
      {"", "", MakeReferenceNumber(205), ""},
      {"", "50,01", MakeReferenceNumber(207), ""},
      {"", "5O,00", MakeReferenceNumber(208), ""},
      {"8.3.2026", "1 250,00", MakeReferenceNumber(209), ""},
      {"", "", MakeReferenceNumber(210), ""},
      {"32.3.2026", "50,00", MakeReferenceNumber(211), ""},
      {"", "", MakeReferenceNumber(212), ""},
      {"1.3.2026", "50,00", "", "kept"},
  };
  // Five rows match exactly: the padded reference, 125,5 = 12550, the fees case, "1 250,00" =
  // 125000, and the row with no amount and no date. Paid and annulled invoices, like deleted ones,
  // count as having no invoice for the reference, and the row without a reference keeps its
  // existing result.
  EXPECT_EQ(import.MarkPaid(Db()), 5);
  QStringList results;
  for (const TPaymentRow& row : import.Rows()) {
    results << row.result;
  }
  EXPECT_EQ(results,
            (QStringList{"Merkitty maksetuksi", "Merkitty maksetuksi", "Merkitty maksetuksi",
                         "Lasku väärässä tilassa (Lähettämättä)", "Ei laskua viitenumerolla",
                         "Ei laskua viitenumerolla", "Useita samalla viitenumerolla!",
                         "Maksun määrä ei täsmää", "Maksun muoto tuntematon", "Merkitty maksetuksi",
                         "Merkitty maksetuksi", "Päivämäärän muoto tuntematon",
                         "Ei laskua viitenumerolla", "kept"}));
  EXPECT_EQ(StatusAndPaid(padded), "5|2026-03-05 00:00:00");
  EXPECT_EQ(StatusAndPaid(decimal), "5|2026-03-06 00:00:00");
  EXPECT_EQ(StatusAndPaid(fees), "5|2026-03-07 00:00:00");
  EXPECT_EQ(StatusAndPaid(thousands), "5|2026-03-08 00:00:00");
  // A row with no date takes the current time, which this test expects to be 2026-03-10 09:30.
  EXPECT_EQ(StatusAndPaid(today), "5|2026-03-10 09:30:00");
  for (const int untouched : {unsent, shared1, shared2, wrongAmount, letters, badDate}) {
    // Each invoice that was not marked keeps a status other than 5 and the PaidDate it was saved
    // with.
    EXPECT_EQ(InvoiceColumn(untouched, "Status != 5 and PaidDate = '1899-12-30 00:00:00'"), "1");
  }
  EXPECT_EQ(InvoiceColumn(annulled, "Status"), "6");
  EXPECT_EQ(InvoiceColumn(paid, "Status"), "5");
  // Marking also sets the invoice's visit: Paid becomes its payment of 12550 and its paid date the
  // row's date.
  EXPECT_EQ(Raw("select Paid || '|' || PaidDate from Visit where ID = (select VisitID from "
                "InvoiceItem where InvoiceID = " +
                QString::number(decimal) + ")"),
            "12550|2026-03-06 00:00:00");

  // A second run finds the paid invoices no longer open.
  import.MarkPaid(Db());
  // The first row's invoice is now paid, so it is treated as having no invoice with that
  // reference.
  EXPECT_EQ(S(import.Rows()[0].result), "Ei laskua viitenumerolla");
}

/// Each row is reported once its marking is committed. An error part-way
/// ends the run: the invoices committed before it stay marked (and can be
/// undone), the rest are left as they were, and the error is raised.
TEST_F(PaymentMarking, ErrorPartWayKeepsWhatWasDone) {
  std::vector<int> ids;
  TPaymentImport import;
  import.Rows().clear();
  for (int number = 400; number < 405; ++number) {
    ids.push_back(Invoice(5000, isSent, number));
    import.Rows().push_back({"5.3.2026", "50,00", MakeReferenceNumber(number), ""});
  }
  import.Rows().insert(import.Rows().begin() + 1, {"", "", MakeReferenceNumber(999), ""});
  // A trigger refuses the change-log insert for the fourth invoice (403), so marking it raises an
  // error part-way through.
  RawRefuseWrites(Path(), "Refuse", "before insert on InvoiceChangeLog",
                  "new.InvoiceID = " + QString::number(ids[3]));
  import.SetMarkingsPerCommit(2);
  QStringList reported;
  // The callback receives the row index as each row is reported.
  EXPECT_THROW(import.MarkPaid(Db(), [&](size_t row) { reported << import.Rows()[row].result; }),
               EKuvoError);
  // With two markings per commit, the batch closes at 401 and the three rows up to it are
  // reported. 402 is marked but sits in the open batch with 403, so it is rolled back and never
  // reported.
  EXPECT_EQ(reported, (QStringList{"Merkitty maksetuksi", "Ei laskua viitenumerolla",
                                   "Merkitty maksetuksi"}));
  QStringList statuses;
  for (const int id : ids) {
    statuses << InvoiceColumn(id, "Status");
  }
  EXPECT_EQ(statuses, (QStringList{"5", "5", "1", "1", "1"}));
  EXPECT_EQ(Raw("select count(*) from Visit where Paid = Payment"), "2");
  // The failed batch leaves no transaction open.
  EXPECT_FALSE(Db().InTransaction());
  ASSERT_TRUE(import.CanUndo());
  // Undo reverses the two committed markings, returning those invoices to status 1 and their
  // visits to unpaid.
  EXPECT_EQ(import.UndoLastMarking(Db()), 2);
  EXPECT_EQ(Raw("select count(*) from Invoice where Status = 1"), "5");
  EXPECT_EQ(Raw("select count(*) from Visit where Paid = Payment"), "0");
}

/// An amount of 125,5 is 125,50 and does not match an invoice of 12,55.
TEST_F(PaymentMarking, DecimalAmountIsNotShifted) {
  // The fee of 1255 cents is 12,55.
  const int small = Invoice(1255, isSent, 300);
  TPaymentImport import;
  import.Rows() = {{"", "125,5", MakeReferenceNumber(300), ""},
                   { "",
                     "125",
                     MakeReferenceNumber(300),
                     "" }};
  // "125,5" reads as 12550 and "125" as 12500, and neither matches 1255, so nothing is marked.
  EXPECT_EQ(import.MarkPaid(Db()), 0);
  EXPECT_EQ(S(import.Rows()[0].result), "Maksun määrä ei täsmää");
  EXPECT_EQ(S(import.Rows()[1].result), "Maksun määrä ei täsmää");
  EXPECT_EQ(InvoiceColumn(small, "Status"), "1");
}

/// A file that cannot be read raises with the file's name.
TEST(BankFileLoading, MissingFile) {
  TPaymentImport import;
  // A missing path makes LoadFile raise EKuvoError rather than return false.
  EXPECT_THROW(import.LoadFile("/nonexistent/bank.csv", TBankFileFormat()), EKuvoError);
}

}  // namespace
