// Every built-in laid out with the values real practices have: nothing
// prints over anything else, on the invoice's bank transfer form neither.
// Each built-in is laid out twice, with a practice of ordinary values and
// with one of long values (60-character names, 6-line addresses, long bank
// names and a foreign IBAN, 120-character visit reasons, 50 visits, amounts
// up to 999 999,99 €), and the laid-out pages are checked: no two text
// objects' drawn extents overlap, no text crosses a rule or a barcode, and
// every text stays on the paper.
//
// With KUVO_LAYOUT_PDF_DIR set, the printouts are also written there as
// PDF files to be looked at.

#include "invoicing/Invoices.h"
#include "invoicing/ReferenceNumber.h"
#include "printouts/Printouts.h"
#include "records/VisitType.h"
#include "session/Session.h"
#include "tests/invoicing/InvoicingFixture.h"

#include <QDir>
#include <QRect>

namespace {

// The values a practice is made of.
struct TPracticeValues {
  // Becomes the test's parameter name and the prefix of the exported PDF files, so it must stay
  // letters, digits or underscores as GoogleTest test names require.
  const char* name;
  QString companyName;
  QString companyAddress;
  // Bank names, IBANs and BICs each hold one value per line; TransferFormShowsItsValues splits all
  // three on newlines and expects every line on the last page.
  QString bankNames;
  QString ibans;
  QString bics;
  QString termsOfPayment;
  QString periodForComplaints;
  QString lastName;
  QString firstNames;
  QString address;
  QString email;
  QString phone;
  QString longText;  // the client's background fields and the visits' notes
  QString reason;    // a visit's reason, numbered per visit
  int visits = 0;
  int fee = 0;     // per visit, cents
  // The total the reminder and the receipt come to: MakePractice gives their first visit bigFee
  // minus overdueFees and sets overdueFees on the invoice, e.g. 8000 + 500 = 8500 cents for the
  // ordinary practice.
  int bigFee = 0;  // the reminder's and the receipt's one visit
  int overdueFees = 0;
};

// Multi-line settings and addresses are stored with plain newline separators, so every multi-line
// value here goes through this join.
QString Lines(const QStringList& lines) {
  return lines.join(QLatin1Char('\n'));
}

// Three visits at 65,00 €, and a reminder and receipt of 85,00 € of which 5,00 € is overdue fees.
TPracticeValues OrdinaryValues() {
  TPracticeValues v;
  v.name = "ordinary";
  v.companyName = "Hyvä Olo Hieronta";
  v.companyAddress = Lines({"Kauppakatu 12", "40100 Jyväskylä"});
  v.bankNames = "Osuuspankki";
  v.ibans = "FI79 4405 2020 0360 82";
  v.bics = "OKOYFIHH";
  v.termsOfPayment = "14 päivää netto";
  v.periodForComplaints = "7 päivää";
  v.lastName = "Virtanen";
  v.firstNames = "Aino";
  v.address = Lines({"Rantatie 5 A 3", "40520 Jyväskylä"});
  v.email = "aino.virtanen@example.com";
  v.phone = "040 123 4567";
  v.longText = "Ei erityistä.";
  v.reason = "Niskakipu";
  v.visits = 3;
  v.fee = 6500;
  v.bigFee = 8500;
  v.overdueFees = 500;
  return v;
}

// Each value is at the longest a practice could plausibly enter, so that wrapping, cutting and
// page breaks all get exercised.
TPracticeValues LongValues() {
  TPracticeValues v;
  v.name = "long";
  // 60 characters.
  v.companyName = "Fysioterapia ja Osteopatia Äijälä-Lindqvist Oy, Tampere, Åsö";
  v.companyAddress = Lines({"Hämeenkatu 123 B 45, 3. kerros (sisäpiha)", "PL 1234", "33100 Tampere",
                            "Puh. 03 1234 5678, 040 987 6543", "fysio@aijala-lindqvist.example.fi",
                            "www.aijala-lindqvist.example.fi"});
  v.bankNames = Lines({"OP Osuuspankki", "Handelsbanken", "Ålandsbanken", "Säästöpankki"});
  v.ibans = Lines({"FI21 1234 5600 0007 85", "DE89 3704 0044 0532 0130 00",
                   "FI79 4405 2020 0360 82", "FI42 4108 0012 3456 78"});
  v.bics = Lines({"OKOYFIHH", "HANDFIHH", "AABAFI22", "ITELFIHH"});
  v.termsOfPayment = "14 päivää netto, viivästyskorko korkolain mukaan";
  v.periodForComplaints = "7 päivää laskun päiväyksestä";
  // "Last, First" is 60 characters.
  v.lastName = "Äijälä-Lindqvist-Korhonen";
  v.firstNames = "Anna-Maria Åsa Sofia Emilia Öhman";
  v.address = Lines({"Pohjoisesplanadi 123 A 45 (c/o Lindqvist)", "Kauppahuone, 2. porras",
                     "PL 9876", "00100 Helsinki", "Suomi – Finland", "Henkilökohtainen"});
  v.email = "anna-maria.aijala-lindqvist-korhonen@example-practice.fi";
  v.phone = "+358 40 123 4567, työ +358 9 8765 4321";
  v.longText = QString(
                   "Pitkäaikainen selkäkipu, joka pahenee istuessa ja helpottaa liikkeessä; "
                   "aiemmin fysioterapiaa ja hierontaa. Ei lääkitystä, ei allergioita. ")
                   .repeated(3);
  // 120 characters with the visit's number.
  v.reason =
      "Alaselän ja niskan kipu, säteily oikeaan käteen ja jalkaan, "
      "huimausta ja päänsärkyä aamuisin; käynti numero %1, ÅÄÖ åäö";
  v.visits = 50;
  // 1999999 cents is 19 999,99 € a visit; the 50 visits of the one invoice then total 99999950
  // cents, 999 999,50 €, the largest amount the printouts have to fit.
  v.fee = 1999999;
  v.bigFee = 98765432;
  v.overdueFees = 1234567;
  return v;
}

// The pages' texts, rules and barcodes, each with the object instance it
// belongs to.
struct TDrawn {
  // In the prepared report's page units; row and object together identify which instance of a band
  // object drew the item.
  QRect box;
  std::uint32_t row = 0;
  std::uint16_t object = 0;
  QString text;
};

// Pieces of one object instance, such as the lines of one wrapped text, may touch or overlap each
// other without being a fault.
bool SameObject(const TDrawn& a, const TDrawn& b) {
  return a.row == b.row && a.object == b.object;
}

// Open boxes: ones that only touch do not overlap.
bool Overlap(const QRect& a, const QRect& b) {
  // Strict comparisons: a box at x 0 with width 10 and one at x 10 give 10 < 10, false, so boxes
  // that share only an edge pass.
  return a.x() < b.x() + b.width() && b.x() < a.x() + a.width() && a.y() < b.y() + b.height() &&
         b.y() < a.y() + a.height();
}

// A rule crosses a text when it runs through the inside of the text's box.
bool Crosses(const TPreparedItem& rule, const QRect& text) {
  // A rule's width or height may be negative, so its ends are ordered before comparing.
  const int x1 = std::min(rule.x, rule.x + rule.w);
  const int x2 = std::max(rule.x, rule.x + rule.w);
  const int y1 = std::min(rule.y, rule.y + rule.h);
  const int y2 = std::max(rule.y, rule.y + rule.h);
  // A horizontal rule counts only when its y lies strictly inside the text box; a rule along the
  // box's top or bottom edge is allowed, as underlines and frames need.
  if (rule.h == 0) {
    return y1 > text.y() && y1 < text.y() + text.height() && x1 < text.x() + text.width() &&
           x2 > text.x();
  }
  if (rule.w == 0) {
    return x1 > text.x() && x1 < text.x() + text.width() && y1 < text.y() + text.height() &&
           y2 > text.y();
  }
  // A rule with both width and height is tested as the rectangle it spans.
  return Overlap(QRect(x1, y1, x2 - x1, y2 - y1), text);
}

// What overprints on the laid-out pages, one line per fault.
QStringList Overprints(const TPreparedReport& prepared) {
  // Only text, barcode and line items are collected; pictures and any other kinds are ignored, and
  // each page is checked on its own.
  QStringList faults;
  const QRect paper(0, 0, prepared.pageWidth, prepared.pageHeight);
  for (int pageIndex = 0; pageIndex < prepared.PageCount(); ++pageIndex) {
    const TPreparedPage& page = prepared.pages[static_cast<size_t>(pageIndex)];
    std::vector<TDrawn> texts;
    std::vector<TDrawn> barcodes;
    std::vector<const TPreparedItem*> rules;
    for (const TPreparedItem& item : page.items) {
      // item.ref indexes page.texts only for text items, so it is read only then; other kinds
      // carry an empty string.
      const TDrawn drawn{
          QRect(item.x, item.y, item.w, item.h), item.row, item.object,
          item.kind == pkText ? page.texts[static_cast<size_t>(item.ref)] : QString()};
      if (item.kind == pkText) {
        texts.push_back(drawn);
      } else if (item.kind == pkBarcode) {
        barcodes.push_back(drawn);
      } else if (item.kind == pkLine) {
        rules.push_back(&item);
      }
    }
    // Pages are numbered from 1 in the messages.
    const QString where = QStringLiteral("page %1: ").arg(pageIndex + 1);
    for (size_t i = 0; i < texts.size(); ++i) {
      const TDrawn& text = texts[i];
      // QRect::contains needs the whole box inside the paper, so a text that merely pokes over an
      // edge is reported.
      if (!paper.contains(text.box)) {
        faults << where + QStringLiteral("\"%1\" leaves the paper").arg(text.text);
      }
      // Starting at i + 1 compares each pair of texts once, so each overlap is reported a single
      // time.
      for (size_t j = i + 1; j < texts.size(); ++j) {
        if (!SameObject(text, texts[j]) && Overlap(text.box, texts[j].box)) {
          faults << where + QStringLiteral("\"%1\" over \"%2\"").arg(text.text, texts[j].text);
        }
      }
      for (const TDrawn& barcode : barcodes) {
        if (!SameObject(text, barcode) && Overlap(text.box, barcode.box)) {
          faults << where + QStringLiteral("\"%1\" over the barcode").arg(text.text);
        }
      }
      for (const TPreparedItem* rule : rules) {
        if (Crosses(*rule, text.box)) {
          faults << where + QStringLiteral("a rule crosses \"%1\"").arg(text.text);
        }
      }
    }
  }
  return faults;
}

// Parameterised by a function that builds the values, not the values themselves; each test calls
// it afresh in the constructor.
class PrintoutLayout : public TInvoicingTest,
                       public testing::WithParamInterface<TPracticeValues (*)()> {
protected:
  // Members are initialised in declaration order: values first, then pages before printouts, which
  // is given pages; MakePractice runs only after all of them exist.
  PrintoutLayout() : values(GetParam()()), pages(Db()), printouts(Db(), pages), settings(Db()) {
    MakePractice();
  }

  void MakePractice() {
    SetNow(TDateTime::FromDateTime(2026, 2, 16, 10, 0, 0));
    settings.SetString(SettingKey::CompanyName, values.companyName);
    settings.SetString(SettingKey::CompanyAddress, values.companyAddress);
    settings.SetString(SettingKey::CompanyId, "1234567-8");
    settings.SetString(SettingKey::BankNames, values.bankNames);
    settings.SetString(SettingKey::IBANs, values.ibans);
    settings.SetString(SettingKey::BICs, values.bics);
    settings.SetString(SettingKey::TermsOfPayment, values.termsOfPayment);
    settings.SetString(SettingKey::PeriodForComplaints, values.periodForComplaints);
    settings.SetInt(SettingKey::InterestOnArrears, 1150);
    settings.SetInt(SettingKey::VATPercent, 2550);

    // The guardian is saved first because the client refers to its ID; the third person's last
    // name begins with the client's.
    guardian = AddPerson(values.lastName, values.firstNames + " (huoltaja)", 0);
    client = AddPerson(values.lastName, values.firstNames, guardian);
    AddPerson(values.lastName + "-Berg", values.firstNames, 0);

    std::vector<int> visits;
    for (int i = 0; i < values.visits; ++i) {
      // Every other visit in the afternoon, so that its date shows a time.
      const TDateTime day = TDateTime::FromDate(2025, 1 + i % 12, 1 + i / 2);
      // Odd visits get 16/24 of a day added, e.g. i = 1 is 1 February at 16:00; every third visit
      // starting with the first has no VAT, the rest 2400.
      visits.push_back(AddLongVisit(client, i % 2 == 0 ? day : TDateTime(day.Value() + 16.0 / 24.0),
                                    i + 1, values.fee, 0, i % 3 == 0 ? 0 : 2400));
    }
    // The invoice holds all the visits, unsent and without overdue fees.
    invoice = MakeInvoice(visits, isUnsent, 0);
    // The reminder's visit is unpaid, numbered 1001 so its reason and description differ from the
    // invoice's visits.
    reminder = MakeInvoice({AddLongVisit(client, TDateTime::FromDate(2025, 11, 3), 1001,
                                         values.bigFee - values.overdueFees, 0, 0)},
                           isFirstReminder, values.overdueFees);
    // Both receipt visits are fully paid, payment equal to paid, and the first carries VAT.
    receipt = MakeInvoice(
        {AddLongVisit(client, TDateTime::FromDate(2025, 6, 9), 1002,
                      values.bigFee - values.overdueFees, values.bigFee - values.overdueFees, 2400),
         AddLongVisit(client, TDateTime::FromDate(2025, 6, 10), 1003, values.fee, values.fee, 0)},
        isPaid, values.overdueFees);
    // Paid at the desk, on no invoice.
    for (int i = 0; i < 6; ++i) {
      // Six visits of the guardian, on the 20th of January, March and so on to November, numbered
      // 2000 to 2005, paid in full and linked to no invoice.
      AddLongVisit(guardian, TDateTime::FromDate(2025, 2 * i + 1, 20), 2000 + i, values.fee,
                   values.fee, i % 2 == 0 ? 2400 : 0);
    }
  }

  // Every stored field gets the practice's values so each client text on the printouts appears at
  // its full length.
  int AddPerson(const QString& lastName, const QString& firstNames, int guardianId) {
    auto person = TClient::CreateNew(Db());
    person->SetLastName(lastName);
    person->SetFirstNames(firstNames);
    person->SetGuardianID(guardianId);
    person->SetAddress(values.address);
    person->SetEmail(values.email);
    person->SetPhone(values.phone);
    person->SetDateOfBirth(TDateTime::FromDate(1984, 3, 14));
    person->SetIdentityNumber("140384-123A");
    // Only the address's first line serves as the place of birth.
    person->SetPlaceOfBirth(values.address.section('\n', 0, 0));
    person->SetOccupation(values.longText.left(60));
    person->SetChildren(values.longText.left(90));
    person->SetInitialVisitReason(values.longText);
    person->SetAdditionalInfo(values.longText);
    person->SetHeight("172");
    person->SetWeight("68");
    // Each medical background setter is called through a member-function pointer with the same
    // long text.
    for (const auto setter :
         {&TClient::SetActivities, &TClient::SetHealthState, &TClient::SetStressState,
          &TClient::SetSmokingAndIntoxicants, &TClient::SetAllergies, &TClient::SetFamilyDiseases,
          &TClient::SetTraumas, &TClient::SetMedication, &TClient::SetEyesAndEars,
          &TClient::SetHeartAndCirculatory, &TClient::SetRespiratoryAndSkin,
          &TClient::SetDigestiveSystem, &TClient::SetUrinarySystem, &TClient::SetGynecologyUrology,
          &TClient::SetNeurology, &TClient::SetEndochrinology,
          &TClient::SetAdditionalMedicalInfo}) {
      ((*person).*setter)(values.longText);
    }
    person->Save();
    return person->ID();
  }

  // Creates and saves a visit with the type a new visit gets, long notes and the given payment,
  // paid and VAT amounts, and returns its ID.
  int AddLongVisit(int clientId, TDateTime date, int number, int payment, int paid, int vat) {
    auto visit = TVisit::CreateNew(Db(), clientId);
    ChooseVisitTypeForNewVisit(Db(), *visit);
    visit->SetDate(date);
    const QString reason =
        values.reason.contains("%1") ? values.reason.arg(number, 3, 10, QChar('0')) : values.reason;
    visit->SetReason(reason);
    // Visits of an invoice print as lines of their own.
    visit->SetDescription(reason.left(90) + QStringLiteral(" #%1").arg(number));
    visit->SetExamination(values.longText);
    visit->SetTreatment(values.longText);
    visit->SetSummary(values.longText.left(120));
    visit->SetPayment(payment);
    visit->SetPaid(paid);
    visit->SetPaymentVAT(vat);
    visit->Save();
    return visit->ID();
  }

  // The invoice belongs to the client but is addressed to the guardian's name; its reference
  // number is derived from the invoice number.
  int MakeInvoice(const std::vector<int>& visits, int status, int overdueFees) {
    auto made = NewInvoice(client, visits);
    made->SetName(Name(values.lastName, values.firstNames + " (huoltaja)"));
    made->SetAddress(values.address);
    made->SetReferenceNumber(MakeReferenceNumber(made->InvoiceNumber()));
    // TransferFormShowsItsValues looks for this date, 2.3.2026, on the invoice's form.
    made->SetDueDate(TDateTime::FromDate(2026, 3, 2));
    made->SetStatus(status);
    made->SetOverdueFees(overdueFees);
    made->Save();
    return made->ID();
  }

  // E.g. "Virtanen, Aino".
  static QString Name(const QString& last, const QString& first) { return last + ", " + first; }

  // Lays the built-in out as the program prints it.
  TReport& Print(TBuiltInReport report) {
    // Sets up the session state each kind reads, shown client, client search, shown invoice or
    // invoice search, before starting the printout.
    const QString text = printouts.BuiltInText(report);
    switch (report) {
      case brClient:
        pages.ShowClient(client);
        return printouts.StartClientPrintout(text);
      case brClientList: {
        TClientSearchTerms terms;
        terms.name = values.lastName;
        // The first 20 characters end before the long reason's number placeholder, so they match
        // every visit's reason; the ordinary reason is shorter and used whole.
        terms.visitReason = values.reason.left(20);
        pages.SearchClients(terms);
        return printouts.StartClientListPrintout(text);
      }
      case brInvoice:
      case brReminder:
      case brReceipt:
        pages.ShowInvoice(report == brInvoice    ? invoice
                          : report == brReminder ? reminder
                                                 : receipt);
        return printouts.StartInvoicePrintout(text);
      case brInvoiceList:
        // The same session serves every built-in in turn, so the filters are cleared before being
        // set.
        pages.Invoices().Clear();
        pages.Invoices().SetStatus(issAll);
        pages.Invoices().SetName(values.lastName);
        pages.SearchInvoices();
        return printouts.StartInvoiceListPrintout(text, InvoiceListSearchTerms(pages.Invoices()));
      case brMonthly:
      case brMonthlyAccounting:
        break;
    }
    // Monthly kinds leave the switch and print for 2025, the year all the visits fall in.
    TReport& monthly = printouts.StartMonthlyPrintout(text, 2025);
    return monthly;
  }

  TPracticeValues values;
  TSession pages;
  TPrintouts printouts;
  TKuvoSettings settings;
  int guardian = 0;
  int client = 0;
  int invoice = 0;
  int reminder = 0;
  int receipt = 0;
};

/// Nothing prints over anything else on any page of any built-in.
TEST_P(PrintoutLayout, NothingPrintsOverAnythingElse) {
  // When set, each laid-out printout is also exported for viewing; otherwise nothing is written.
  const QString pdfFolder = qEnvironmentVariable("KUVO_LAYOUT_PDF_DIR");
  for (const TBuiltInReportInfo& info : BuiltInReports()) {
    SCOPED_TRACE(info.resource);
    TReport& report = Print(info.report);
    ASSERT_TRUE(report.Prepare()) << S(report.PrepareError());
    EXPECT_TRUE(report.PrepareProblems().isEmpty()) << S(report.PrepareProblems().join("; "));
    const QStringList faults = Overprints(report.Prepared());
    // At most 20 faults are shown so that the failure message stays readable.
    EXPECT_TRUE(faults.isEmpty()) << S(faults.mid(0, 20).join('\n'));
    if (!pdfFolder.isEmpty()) {
      QDir().mkpath(pdfFolder);
      // E.g. "ordinary-2.pdf", from the practice's name and the built-in's enum value.
      report.Export("PDF", QDir(pdfFolder).filePath(QStringLiteral("%1-%2.pdf")
                                                        .arg(QLatin1String(values.name))
                                                        .arg(static_cast<int>(info.report))));
    }
    // Called after every built-in, not only the invoice kinds, before the next one is started.
    printouts.EndInvoicePrintout();
  }
}

/// The transfer form shows each of its values whole: bank names, IBANs and
/// BICs line by line, the payer's name, the reference, the due date and the
/// amount; the payee's address may be cut only after the payee's name.
TEST_P(PrintoutLayout, TransferFormShowsItsValues) {
  for (const TBuiltInReport form : {brInvoice, brReminder}) {
    SCOPED_TRACE(form);
    TReport& report = Print(form);
    ASSERT_TRUE(report.Prepare());
    const TPreparedReport& prepared = report.Prepared();
    // The transfer form is checked on the last page only.
    const QString lastPage = prepared.PageText(prepared.PageCount() - 1);
    const TInvoice& shown = *pages.ShownInvoice();
    QStringList expected =
        values.bankNames.split('\n') + values.ibans.split('\n') + values.bics.split('\n');
    // The amount is taken from the invoice variable lookup, so it is checked in the same form the
    // report prints it.
    expected << values.companyName << shown.ReferenceNumber()
             << *printouts.InvoiceVariableLookup()("InvoiceTotalPayment");
    // The payer's name may wrap, but at its blanks only.
    expected += shown.Name().split(' ');
    for (const QString& value : expected) {
      EXPECT_TRUE(lastPage.contains(value)) << S(value) << "\n" << S(lastPage);
    }
    // The reminder shows "HETI" where the invoice shows its due date.
    EXPECT_TRUE(lastPage.contains(form == brReminder ? QStringLiteral("HETI")
                                                     : QStringLiteral("2.3.2026")));
    printouts.EndInvoicePrintout();
  }
}

// The two instances are named "ordinary" and "long" after each factory's values.name.
INSTANTIATE_TEST_SUITE_P(Practices, PrintoutLayout, testing::Values(&OrdinaryValues, &LongValues),
                         [](const testing::TestParamInfo<TPracticeValues (*)()>& practice) {
                           return std::string(practice.param().name);
                         });

}  // namespace
