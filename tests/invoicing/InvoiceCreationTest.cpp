#include "invoicing/InvoiceCreation.h"
#include "invoicing/ReferenceNumber.h"
#include "tests/invoicing/InvoicingFixture.h"

namespace {

class InvoiceCreation : public TInvoicingTest {};

TDateTime Day(int month, int day) {
  return TDateTime::FromDate(2026, month, day);
}

/// "Tee lasku" on a child: one invoice to the guardian with the uninvoiced
/// visits of the guardian and all dependents, oldest first, due in 14 days
/// and with the reference of its number; a second try finds nothing.
TEST_F(InvoiceCreation, ChildInvoicesTheGuardianFamily) {
  const int guardian = AddClient("Virtanen", "Anna");
  const int child = AddClient("Virtanen", "Eino", guardian);
  const int sibling1 = AddClient("Virtanen", "Aino", guardian);
  const int sibling2 = AddClient("Virtanen", "Onni", guardian);
  const int stranger = AddClient("Korhonen", "Matti");
  const int v1 = AddVisit(sibling2, Day(2, 3), 4000);
  const int v2 = AddVisit(guardian, Day(1, 20), 5000);
  const int v3 = AddVisit(child, Day(2, 1), 4000, 1000);
  const int v4 = AddVisit(sibling1, Day(2, 2), 4000);
  AddVisit(stranger, Day(1, 1), 5000);
  AddVisit(child, Day(1, 5), 4000, 4000);  // paid at the visit
  AddVisit(child, Day(1, 6), 0);           // free
  ui.messages.clear();

  auto invoice = CreateInvoiceForClient(Db(), child);
  ASSERT_TRUE(invoice);
  EXPECT_EQ(invoice->ClientID(), guardian);
  EXPECT_EQ(S(invoice->Name()), "Virtanen, Anna");
  EXPECT_EQ(invoice->VisitIDs(), (std::vector<int>{v2, v3, v4, v1}));
  EXPECT_EQ(invoice->DueDate(), Day(3, 24));
  EXPECT_EQ(invoice->ReferenceNumber(), MakeReferenceNumber(invoice->InvoiceNumber()));
  EXPECT_EQ(invoice->OpenTotal(pttTotalWithVAT), 16000);
  // Saved at once: a number, a reference and a name in the row.
  EXPECT_FALSE(invoice->Modified());
  EXPECT_EQ(InvoiceColumn(invoice->ID(), "InvoiceNumber || '|' || ReferenceNumber || '|' || Name"),
            QString::number(invoice->InvoiceNumber()) + "|" + invoice->ReferenceNumber() +
                "|Virtanen, Anna");
  invoice.reset();

  EXPECT_FALSE(CreateInvoiceForClient(Db(), guardian));
  EXPECT_EQ(ui.messages, QStringList{"Ei laskutettavia käyntejä"});
  EXPECT_EQ(Raw("select count(*) from Invoice"), "1");
}

/// Creating an invoice is one piece of work: when its first save fails, no
/// invoice and no links are left, the visits stay uninvoiced and the
/// failure is raised.
TEST_F(InvoiceCreation, FailureLeavesNothing) {
  const int client = AddClient("Virtanen");
  AddVisit(client, Day(1, 20), 5000);
  RawRefuseWrites(Path(), "Refuse", "before update on Invoice");
  EXPECT_THROW(CreateInvoiceForClient(Db(), client), EKuvoError);
  EXPECT_FALSE(Db().InTransaction());
  EXPECT_EQ(Raw("select count(*) from Invoice") + Raw("select count(*) from InvoiceItem"), "00");
  EXPECT_EQ(Raw("select count(*) from InvoiceChangeLog"), "0");
  RawDropTrigger(Path(), "Refuse", "Invoice");
  auto invoice = CreateInvoiceForClient(Db(), client);
  ASSERT_TRUE(invoice);
  EXPECT_EQ(invoice->VisitCount(), 1);
}

/// Visits on an annulled or a deleted invoice are invoiced again; those on
/// an invoice in any other status are not.
TEST_F(InvoiceCreation, AnnulledAndDeletedInvoicesReleaseTheirVisits) {
  const int client = AddClient("Virtanen");
  const int annulled = AddVisit(client, Day(1, 1), 5000);
  const int deleted = AddVisit(client, Day(1, 2), 5000);
  const int sent = AddVisit(client, Day(1, 3), 5000);
  SavedInvoice(client, {annulled}, isAnnulled);
  NewInvoice(client, {deleted})->Delete();
  SavedInvoice(client, {sent}, isSent);
  auto invoice = CreateInvoiceForClient(Db(), client);
  ASSERT_TRUE(invoice);
  EXPECT_EQ(invoice->VisitIDs(), (std::vector<int>{annulled, deleted}));
}

/// The due date is today plus PaymentDays (14 when missing), across month
/// ends.
TEST_F(InvoiceCreation, DueDate) {
  TKuvoSettings settings(Db());
  EXPECT_EQ(DueDateForNewInvoice(settings, TDateTime::FromDateTime(2026, 3, 10, 15, 0, 0)),
            Day(3, 24));
  settings.SetInt("PaymentDays", 14);
  EXPECT_EQ(DueDateForNewInvoice(settings, TDateTime::FromDate(2027, 2, 28)),
            TDateTime::FromDate(2027, 3, 14));
  settings.SetInt("PaymentDays", 0);
  EXPECT_EQ(DueDateForNewInvoice(settings, Day(3, 10)), Day(3, 10));
}

/// "Vaihda": invalid numbers show the message and change nothing; a valid
/// one sets the number and its reference, even when another invoice has it.
TEST_F(InvoiceCreation, ChangeInvoiceNumber) {
  const int client = AddClient("Virtanen");
  auto first = NewInvoice(client, {AddVisit(client, Day(1, 1), 5000)});
  auto invoice = NewInvoice(client, {AddVisit(client, Day(1, 2), 5000)});
  invoice->SetReferenceNumber(MakeReferenceNumber(invoice->InvoiceNumber()));
  invoice->Save();
  const QString reference = invoice->ReferenceNumber();
  ui.messages.clear();
  for (const char* text : {"0", "-5", "abc", "1.5", "99999999999"}) {
    EXPECT_FALSE(ChangeInvoiceNumber(*invoice, text)) << text;
  }
  EXPECT_EQ(ui.messages.size(), 5);
  EXPECT_EQ(S(ui.messages.value(0)), "Virheellinen laskun numero.");
  EXPECT_FALSE(ChangeInvoiceNumber(*invoice, ""));
  EXPECT_EQ(ui.messages.size(), 5);
  EXPECT_EQ(invoice->ReferenceNumber(), reference);
  EXPECT_FALSE(invoice->Modified());

  EXPECT_TRUE(ChangeInvoiceNumber(*invoice, QString::number(first->InvoiceNumber())));
  EXPECT_TRUE(ChangeInvoiceNumber(*invoice, "12345"));
  EXPECT_EQ(invoice->InvoiceNumber(), 12345);
  EXPECT_EQ(S(invoice->ReferenceNumber()), "101 23456");
  EXPECT_TRUE(invoice->Modified());
}

/// The setting "Viitenumeron muoto" gives new invoices the RF form; the
/// default keeps the national one. A changed number keeps the form the
/// invoice carries.
TEST_F(InvoiceCreation, ReferenceForm) {
  const int client = AddClient("Virtanen");
  AddVisit(client, Day(1, 1), 5000);
  auto national = CreateInvoiceForClient(Db(), client);
  ASSERT_TRUE(national);
  EXPECT_EQ(national->ReferenceNumber(), MakeReferenceNumber(national->InvoiceNumber()));
  national->Release();

  TKuvoSettings(Db()).SetInt(SettingKey::ReferenceNumberForm, rfCreditor);
  AddVisit(client, Day(1, 2), 5000);
  auto creditor = CreateInvoiceForClient(Db(), client);
  ASSERT_TRUE(creditor);
  EXPECT_EQ(creditor->ReferenceNumber(),
            MakeCreditorReference(MakeReferenceNumber(creditor->InvoiceNumber())));
  EXPECT_TRUE(ChangeInvoiceNumber(*creditor, "1054"));
  EXPECT_EQ(S(creditor->ReferenceNumber()), "RF20 1010 549");
  EXPECT_TRUE(ChangeInvoiceNumber(*national, "12345"));
  EXPECT_EQ(S(national->ReferenceNumber()), "101 23456");
}

/// "Laske": interest for the overdue days on a 360-day year plus the
/// notification fee once overdue; nothing before or on the due date, and
/// nothing without a due date.
TEST_F(InvoiceCreation, OverdueFees) {
  const int client = AddClient("Virtanen");
  auto invoice = NewInvoice(client, {AddVisit(client, Day(1, 1), 10000)});
  TKuvoSettings settings(Db());
  const TDateTime today = TDateTime::FromDateTime(2026, 3, 10, 16, 45, 0);
  invoice->SetDueDate(Day(3, 1));
  EXPECT_EQ(S(CalculateOverdueFeesText(*invoice, settings, today)), "0,00");  // no rate, no fee
  settings.SetInt("InterestOnArrears", 950);
  settings.SetInt("NotificationFee", 500);
  struct TCase {
    TDateTime due;
    const char* text;
  } cases[] = {
      {Day(2, 28), "5,26"},                         // 10 days: 0,2638... + 5,00
      {Day(3, 10), "0,00"},                         // due today
      {Day(4, 10), "0,00"},                         // due in the future
      {TDateTime(), "0,00"},                        // no due date: nothing is overdue
      {TDateTime::FromDate(2025, 3, 10), "14,63"},  // 365 days: 9,6319... + 5,00
  };
  for (const TCase& c : cases) {
    invoice->SetDueDate(c.due);
    EXPECT_EQ(S(CalculateOverdueFeesText(*invoice, settings, today)), c.text);
  }
  invoice->SetDueDate(Day(2, 28));
  EXPECT_EQ(CalculateOverdueFees(*invoice, settings, today), 526);
}

/// The overdue-fee field's text in cents; what is not a number is 0.
TEST(OverdueFeesField, Conversion) {
  const std::pair<const char*, int> cases[] = {
      {"0,53", 53}, {"5,26", 526}, {"12", 1200}, {"1 250,5", 125050}, {"0,005", 0},
      {"0,015", 2}, {"abc", 0},    {"", 0},      {"1,2,3", 0},        {"-1,00", -100},
  };
  for (const auto& [text, cents] : cases) {
    EXPECT_EQ(OverdueFeesFromText(text), cents) << text;
  }
  EXPECT_EQ(S(OverdueFeesText(526)), "5,26");
  EXPECT_EQ(S(OverdueFeesText(5)), "0,05");
}

}  // namespace
