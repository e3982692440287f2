#include "foundation/DecimalNumber.h"
#include "invoicing/Amounts.h"
#include "invoicing/InvoiceCreation.h"
#include "invoicing/Invoices.h"
#include "printouts/Printouts.h"
#include "records/VisitType.h"
#include "session/Session.h"
#include "tests/invoicing/InvoicingFixture.h"

#include <optional>

namespace {

// A variable's printed text, or nothing when the handler gives no value.
using TValue = std::optional<QString>;

TValue Printed(const std::function<void(const QString&, TReportValue&)>& handler,
               const QString& name) {
  TReportValue value;
  handler(name, value);
  if (value.IsNull()) {
    return std::nullopt;
  }
  return value.DisplayText();
}

std::string Show(const TValue& value) {
  return value ? value->toStdString() : "(no value)";
}

class PrintoutValues : public TInvoicingTest {
protected:
  PrintoutValues() : pages(Db()), printouts(Db(), pages), settings(Db()) {}

  TValue Client(const QString& name) {
    return Printed([this](const QString& n, TReportValue& v) { printouts.ClientValue(n, v); },
                   name);
  }
  TValue Invoice(const QString& name) {
    return Printed([this](const QString& n, TReportValue& v) { printouts.InvoiceValue(n, v); },
                   name);
  }
  TValue Monthly(const QString& name) {
    return Printed([this](const QString& n, TReportValue& v) { printouts.MonthlyValue(n, v); },
                   name);
  }

  // A client with most fields filled, shown on the client page.
  int ShowFullClient() {
    auto client = TClient::CreateNew(Db());
    client->SetLastName("Virtanen");
    client->SetFirstNames("Aino");
    client->SetAddress("Kauppakatu 1\n00100 Helsinki");
    client->SetMaritalStatus(5);
    client->SetGender(1);
    client->SetBloodType(3);
    client->SetDateOfBirth(TDateTime::FromDate(1984, 3, 14));
    client->SetAllergies("Siitepöly");
    client->Save();
    const int id = client->ID();
    client.reset();
    pages.ShowClient(id);
    return id;
  }

  TSession pages;
  TPrintouts printouts;
  TKuvoSettings settings;
};

// The client printouts' values: settings, the client's fields with its coded
// fields as their list texts, dates in the short format, percentages without
// needless decimals; names no handler knows get no value.
TEST_F(PrintoutValues, ClientValues) {
  const int id = ShowFullClient();
  settings.SetString(SettingKey::CompanyName, "Osteopatia Aalto");
  settings.SetInt(SettingKey::InterestOnArrears, 1150);
  settings.SetInt(SettingKey::VATPercent, 2400);
  struct {
    const char* name;
    TValue value;
  } cases[] = {
      {"CompanyName", "Osteopatia Aalto"},
      {"CompanyIdPrefix", ""},
      {"InterestOnArrears", "11,5"},
      {"VATPercent", "24"},
      {"ID", QString::number(id)},
      {"Name", "Virtanen, Aino"},
      {"NameAndAddress", "Virtanen, Aino\r\nKauppakatu 1\n00100 Helsinki"},
      {"MaritalStatus", "naimisissa"},
      {"Gender", "nainen"},
      {"BloodType", "A+"},
      {"DateOfBirth", "14.3.1984"},
      {"CreateDate", "10.3.2026 9.30.00"},
      {"FirstVisitDate", ""},
      {"Guardian", ""},
      {"Deleted", "Ei"},
      {"Allergies", "Siitepöly"},
      {"Endochrinology", ""},
      {"SearchName", ""},
      {"SearchDeleted", "Ei"},
      {"Unknown", std::nullopt},
      {"name", std::nullopt},
      // Visit names without a current visit, and those no handler supplies.
      {"VisitReason", std::nullopt},
      {"VisitDiagnosis", std::nullopt},
      {"TotalVisits", std::nullopt},
      {"BankAccounts", std::nullopt},
      {"ReportUserName", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Show(Client(c.name)), Show(c.value)) << c.name;
  }
  settings.SetString(SettingKey::CompanyId, "2345678-9");
  EXPECT_EQ(Show(Client("CompanyIdPrefix")), "Y-tunnus: ");
}

// A guardian's name comes from the database; the client search terms of the
// client list print as the list was searched.
TEST_F(PrintoutValues, GuardianAndSearchTerms) {
  const int guardian = AddClient("Nieminen", "Sanna");
  const int child = AddClient("Nieminen", "Onni", guardian);
  TClientSearchTerms terms;
  terms.name = "Niem";
  terms.visitReason = "selkä";
  terms.visitBegin = TDateTime::FromDate(2026, 1, 1);
  terms.showDeleted = true;
  pages.SearchClients(terms);
  pages.ShowClient(child);
  EXPECT_EQ(Show(Client("Guardian")), "Nieminen, Sanna");
  EXPECT_EQ(Show(Client("SearchName")), "Niem");
  EXPECT_EQ(Show(Client("SearchVisitReason")), "selkä");
  EXPECT_EQ(Show(Client("SearchVisitRangeBegin")), "1.1.2026");
  EXPECT_EQ(Show(Client("SearchVisitRangeEnd")), "");
  EXPECT_EQ(Show(Client("SearchDeleted")), "Kyllä");
}

// Visit values: texts as stored, money and VAT parts with two decimals in
// the locale's format; the work hypothesis is the visit's diagnosis field.
TEST_F(PrintoutValues, VisitValues) {
  const int client = AddClient("Virtanen", "Aino");
  auto visit = TVisit::CreateNew(Db(), client);
  visit->SetDate(TDateTime::FromDate(2026, 3, 2));
  visit->SetPayment(10000);
  visit->SetPaymentVAT(2400);
  visit->SetPaid(2500);
  visit->SetDiagnosis("Jännitysniska");
  visit->Save();
  visit.reset();
  pages.ShowClient(client);
  struct {
    const char* name;
    TValue value;
  } cases[] = {
      {"VisitDate", "2.3.2026"},
      {"VisitPayment", "100,00"},
      {"VisitPaymentVATPercent", "24"},
      {"VisitVATlessPayment", "80,65"},
      {"VisitPaymentVAT", "19,35"},
      {"VisitPaid", "2500"},
      {"VisitWorkHypothesis", "Jännitysniska"},
      {"VisitDiagnosis", std::nullopt},
      {"VisitFormType", std::nullopt},
      {"VisitReason", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Show(Client(c.name)), Show(c.value)) << c.name;
  }
}

// An invoice addressed to a guardian: [InvoiceName] is the name stored on
// the invoice, [Name] the name of the client the invoice names; the coded
// fields print their codes in invoice printouts.
TEST_F(PrintoutValues, InvoiceClientValues) {
  const int guardian = AddClient("Nieminen", "Sanna");
  const int child = AddClient("Nieminen", "Onni", guardian);
  {
    auto record = TClient::Load(Db(), guardian);
    record->SetMaritalStatus(5);
    record->SetGender(1);
    record->Save();
  }
  AddVisit(child, TDateTime::FromDate(2026, 3, 2), 5500);
  auto invoice = CreateInvoiceForClient(Db(), child);
  ASSERT_TRUE(invoice);
  invoice->SetName("Nieminen, Sanna (Onnin huoltaja)");
  invoice->Save();
  const int id = invoice->ID();
  invoice.reset();
  pages.ShowInvoice(id);
  printouts.StartInvoicePrintout(printouts.BuiltInText(brInvoice));
  EXPECT_EQ(Show(Invoice("InvoiceName")), "Nieminen, Sanna (Onnin huoltaja)");
  EXPECT_EQ(Show(Invoice("Name")), "Nieminen, Sanna");
  EXPECT_EQ(Show(Invoice("ID")), QString::number(guardian).toStdString());
  EXPECT_EQ(Show(Invoice("MaritalStatus")), "5");
  EXPECT_EQ(Show(Invoice("Gender")), "1");
  EXPECT_EQ(Show(Invoice("BloodType")), "0");
  EXPECT_EQ(Show(Invoice("Guardian")), "(no value)");

  // The same names in a client printout of the guardian print texts.
  pages.ShowClient(guardian);
  EXPECT_EQ(Show(Client("MaritalStatus")), "naimisissa");
  EXPECT_EQ(Show(Client("Gender")), "nainen");
  EXPECT_EQ(Show(Client("BloodType")), "-");
}

// The invoice values: totals of the open, original and paid amounts with and
// without VAT, the overdue fees added to the three totals with VAT, the
// item lines of the set-up with the fee line first, today as the invoice
// date, and the bank barcode of the first account.
TEST_F(PrintoutValues, InvoiceValues) {
  const int client = AddClient("Virtanen", "Aino");
  const int first = AddVisit(client, TDateTime::FromDate(2026, 3, 2), 10000, 0, 2400);
  const int second = AddVisit(client, TDateTime::FromDate(2026, 3, 4), 6500, 2000);
  auto invoice = NewInvoice(client, {first, second});
  invoice->SetOverdueFees(712);
  invoice->SetReferenceNumber("1234 56780");
  invoice->SetDueDate(TDateTime::FromDate(2026, 3, 24));
  invoice->Save();
  const int number = invoice->InvoiceNumber();
  const int id = invoice->ID();
  invoice.reset();
  settings.SetString(SettingKey::IBANs, "\nFI79 4405 2020 0360 82\nFI21 1234 5600 0007 85");
  pages.ShowInvoice(id);
  printouts.StartInvoicePrintout(printouts.BuiltInText(brInvoice));
  SetNow(TDateTime::FromDateTime(2026, 4, 1, 15, 0, 0));
  struct {
    const char* name;
    TValue value;
  } cases[] = {
      {"InvoiceNumber", QString::number(number)},
      {"InvoiceDate", "1.4.2026"},
      {"InvoiceDueDate", "24.3.2026"},
      {"InvoiceReferenceNumber", "1234 56780"},
      {"InvoiceOverdueFees", "7,12"},
      // Open: 100,00 (24 %) + 45,00 unpaid, plus the fees.
      {"InvoiceTotalPayment", "152,12"},
      {"InvoiceVATlessTotalPayment", "125,65"},
      {"InvoiceTotalVAT", "19,35"},
      {"InvoiceOriginalTotalPayment", "172,12"},
      {"InvoiceOriginalVATlessTotalPayment", "145,65"},
      {"InvoiceTotalPaid", "27,12"},
      {"InvoiceVATlessTotalPaid", "20,00"},
      {"InvoiceTotalVATPaid", "0,00"},
      {"InvoiceVATPercent", std::nullopt},
      {"InvoiceVirtualBarcode", "479440520200360820001521200000000000000123456780260324"},
      {"InvoiceVirtualBarcodeNoDueDate", "479440520200360820001521200000000000000123456780000000"},
      // The fee line comes first.
      {"ItemDescription", "Viivästysmaksut"},
      {"ItemCount", "1"},
      {"ItemPaymentPerItem", "7,12"},
      {"ItemVATPercent", "0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Show(Invoice(c.name)), Show(c.value)) << c.name;
  }
  printouts.State().itemCursor = 2;
  struct {
    const char* name;
    TValue value;
  } second_line[] = {
      {"ItemDescription", "Hoito"},
      {"ItemPaymentPerItem", "45,00"},
      {"ItemOriginalPaymentPerItem", "65,00"},
      {"ItemPaidPerItem", "20,00"},
      {"ItemTotalPayment", "45,00"},
      {"ItemTotalPaid", "20,00"},
  };
  for (const auto& c : second_line) {
    EXPECT_EQ(Show(Invoice(c.name)), Show(c.value)) << c.name;
  }
  printouts.EndInvoicePrintout();
  EXPECT_TRUE(printouts.State().items.empty());
  EXPECT_EQ(Show(Invoice("ItemDescription")), "(no value)");
}

// The receipt of a paid invoice with overdue fees: the fee line shows the
// fees paid, so that the paid lines add up to "Maksettu yhteensä".
TEST_F(PrintoutValues, ReceiptLinesAddUpWithFees) {
  const int client = AddClient("Virtanen", "Aino");
  const int id = SavedInvoice(client,
                              {AddVisit(client, TDateTime::FromDate(2026, 3, 2), 6000, 6000),
                               AddVisit(client, TDateTime::FromDate(2026, 3, 9), 5000, 5000)},
                              isPaid);
  {
    auto invoice = TInvoice::Load(Db(), id);
    invoice->SetOverdueFees(500);
    invoice->Save();
  }
  pages.ShowInvoice(id);
  printouts.StartInvoicePrintout(printouts.BuiltInText(brReceipt));
  EXPECT_EQ(Show(Invoice("ItemDescription")), "Viivästysmaksut");
  EXPECT_EQ(Show(Invoice("ItemPaidPerItem")), "5,00");
  qint64 lines = 0;
  for (int& cursor = printouts.State().itemCursor;
       cursor < static_cast<int>(printouts.State().items.size()); ++cursor) {
    lines += ParseHundredths(*Invoice("ItemTotalPaid"), drExact).value_or(-1);
  }
  EXPECT_EQ(lines, 11500);
  EXPECT_EQ(Show(Invoice("InvoiceTotalPaid")), "115,00");
  printouts.EndInvoicePrintout();
}

// The e-mail placeholders read the open invoice's variables as printed
// texts; unknown names give nothing so the placeholder stays.
TEST_F(PrintoutValues, EmailLookup) {
  const int client = AddClient("Virtanen", "Aino");
  auto invoice = NewInvoice(client, {AddVisit(client, TDateTime::FromDate(2026, 3, 2), 4500)});
  const int id = invoice->ID();
  invoice.reset();
  const TPrintVariableLookup lookup = printouts.InvoiceVariableLookup();
  EXPECT_EQ(Show(lookup("InvoiceNumber")), "(no value)");
  pages.ShowInvoice(id);
  EXPECT_EQ(Show(lookup("InvoiceNumber")), QString::number(id).toStdString());
  EXPECT_EQ(Show(lookup("InvoiceTotalPayment")), "45,00");
  EXPECT_EQ(Show(lookup("Name")), "Virtanen, Aino");
  EXPECT_EQ(Show(lookup("Deleted")), "Ei");
  EXPECT_EQ(Show(lookup("NoSuchName")), "(no value)");
}

// The search-term pairs of the invoice list: only the status when no other
// term is given; the joined text is empty for no pairs, and two pairs are
// separated by one line feed.
TEST_F(PrintoutValues, SearchTerms) {
  TInvoices& search = pages.Invoices();
  EXPECT_EQ(InvoiceListSearchTerms(search), (std::vector<TSearchTermPair>{{"Tila", "Avoimet"}}));
  search.SetStatus(issAll);
  search.SetName("Virtanen");
  search.SetSendDateTo(TDateTime::FromDate(2026, 2, 28));
  EXPECT_EQ(InvoiceListSearchTerms(search),
            (std::vector<TSearchTermPair>{
                {"Tila", "Kaikki"}, {"Nimi", "Virtanen"}, {"Lasku lähetetty", " - 28.2.2026"}}));

  printouts.StartInvoiceListPrintout(printouts.BuiltInText(brInvoiceList), {});
  EXPECT_EQ(Show(Invoice("SearchTerms")), "");
  EXPECT_EQ(Show(Invoice("SearchField")), "(no value)");
  printouts.StartInvoiceListPrintout(printouts.BuiltInText(brInvoiceList),
                                     {{"Tila", "Kaikki"}, {"Nimi", "Virtanen"}});
  EXPECT_EQ(Show(Invoice("SearchTerms")), "Tila: Kaikki\nNimi: Virtanen");
  printouts.State().searchTermCursor = 1;
  EXPECT_EQ(Show(Invoice("SearchField")), "Nimi");
  EXPECT_EQ(Show(Invoice("SearchValue")), "Virtanen");
  EXPECT_EQ(Show(Invoice("SearchClientName")), "Virtanen");
  EXPECT_EQ(Show(Invoice("SearchInvoiceSendDateRange")), " - 28.2.2026");
  EXPECT_EQ(Show(Invoice("SearchUserName")), "");
}

// Monthly values: the settings without the company ID, the year as an
// integer, and per month its name and figures; money prints divided by 100.
TEST_F(PrintoutValues, MonthlyValues) {
  const int client = AddClient("Virtanen", "Aino");
  {
    auto visit = TVisit::CreateNew(Db(), client);
    visit->SetDate(TDateTime::FromDate(2025, 2, 10));
    visit->SetPayment(10000);
    visit->SetPaid(10000);
    visit->SetPaidDate(TDateTime::FromDate(2025, 2, 10));
    visit->SetPaymentVAT(2400);
    visit->Save();
  }
  settings.SetString(SettingKey::CompanyId, "2345678-9");
  TReport& report = printouts.StartMonthlyPrintout(printouts.BuiltInText(brMonthly), 2025);
  EXPECT_EQ(Show(Monthly("ReportYear")), "2025");
  EXPECT_EQ(Show(Monthly("CompanyId")), "(no value)");
  EXPECT_EQ(Show(Monthly("CompanyIdPrefix")), "(no value)");
  EXPECT_EQ(Show(Monthly("ReportUserName")), "(no value)");
  EXPECT_EQ(Show(Monthly("VisitDate")), "(no value)");
  ASSERT_TRUE(report.Prepare());
  EXPECT_TRUE(report.PrepareProblems().isEmpty()) << S(report.PrepareProblems().join("; "));
  QString text;
  for (int page = 0; page < report.Prepared().PageCount(); ++page) {
    text += report.Prepared().PageText(page);
  }
  const QString february =
      text.mid(text.indexOf("Helmikuu"), text.indexOf("Maaliskuu") - text.indexOf("Helmikuu"));
  EXPECT_TRUE(february.contains("Käyntejä 1")) << S(february);
  EXPECT_TRUE(february.contains("100,00 euroa")) << S(february);
  EXPECT_TRUE(february.contains("19,35 euroa")) << S(february);
  EXPECT_TRUE(text.contains("Joulukuu"));
  EXPECT_EQ(printouts.State().monthCursor, 12);
}

}  // namespace
