#include "invoicing/Invoice.h"
#include "records/Visit.h"
#include "tests/invoicing/InvoicingFixture.h"

namespace {

class InvoiceRecord : public TInvoicingTest {};

const TDateTime kDay = TDateTime::FromDate(2026, 3, 1);

/// Without a client or visits nothing is created.
TEST_F(InvoiceRecord, CreateGuards) {
  const int client = AddClient("Virtanen");
  auto record = TClient::Load(Db(), client);
  const std::pair<const TClient*, std::vector<int>> cases[] = {
      {nullptr, {1}},
      {record.get(), {}},
  };
  const char* messages[] = {"Cannot create a new invoice for unspecified client",
                            "Cannot create a new invoice for unspecified visits"};
  for (size_t i = 0; i < 2; ++i) {
    try {
      TInvoice::CreateNew(Db(), cases[i].first, cases[i].second);
      FAIL();
    } catch (const EKuvoError& e) {
      EXPECT_EQ(S(e.Message()), messages[i]);
    }
  }
  EXPECT_EQ(Raw("select count(*) from Invoice"), "0");
}

/// A new invoice takes the row ID as its number and the client's name
/// (last name alone without a comma) and contact data; its links keep the
/// visit order, and its first change-log entry holds the whole content.
TEST_F(InvoiceRecord, CreateNewCopiesClientAndLinksVisits) {
  const int client = AddClient("Virtanen");
  const int v1 = AddVisit(client, kDay, 5000);
  const int v2 = AddVisit(client, kDay.AddDays(-3), 4000);
  int id = 0;
  {
    auto record = TClient::Load(Db(), client);
    auto invoice = TInvoice::CreateNew(Db(), record.get(), {v1, v2});
    id = invoice->ID();
    EXPECT_EQ(invoice->InvoiceNumber(), id);
    EXPECT_EQ(S(invoice->Name()), "Virtanen");
    EXPECT_EQ(S(invoice->Address()), "Kauppakatu 1\n00100 Helsinki");
    EXPECT_EQ(S(invoice->Email()), "virtanen@example.com");
    EXPECT_EQ(invoice->Status(), isUnsent);
    EXPECT_TRUE(invoice->Modified());
    EXPECT_EQ(invoice->CreateDate(), TDateTime::FromDateTime(2026, 3, 10, 9, 30, 0));
  }
  EXPECT_EQ(RawList("select VisitID from InvoiceItem where InvoiceID=" + QString::number(id) +
                    " order by ID"),
            (QStringList{QString::number(v1), QString::number(v2)}));
  EXPECT_EQ(
      InvoiceColumn(id, "CreateDate || '|' || Name || '|' || InvoiceNumber || '|' || DueDate"),
      "2026-03-10 09:30:00|Virtanen|" + QString::number(id) + "|1899-12-30 00:00:00");
  auto loaded = TInvoice::Load(Db(), id);
  EXPECT_EQ(loaded->VisitIDs(), (std::vector<int>{v1, v2}));
  ASSERT_EQ(loaded->ChangeList().size(), 1u);
  const auto elements = loaded->ChangeList()[0].Elements();
  ASSERT_EQ(elements.size(), 4u);
  EXPECT_EQ(elements[0], (TChangeElement{"name", "", "Virtanen"}));
  EXPECT_EQ(elements[3], (TChangeElement{"invoicenumber", "0", QString::number(id)}));

  auto client2 = TClient::Load(Db(), AddClient("Korhonen", "Aino Maria"));
  EXPECT_EQ(S(TInvoice::CreateNew(Db(), client2.get(), {v1})->Name()), "Korhonen, Aino Maria");
}

/// Loading a missing row names the ID.
TEST_F(InvoiceRecord, LoadMissing) {
  try {
    TInvoice::Load(Db(), 12);
    FAIL();
  } catch (const EKuvoError& e) {
    EXPECT_EQ(S(e.Message()), "Failed to find an existing invoice with ID 12");
  }
}

/// Loading several names a missing ID among them, and an ID listed twice
/// (which would give two records of one row); marking paid then changes
/// nothing.
TEST_F(InvoiceRecord, LoadManyRefusesMissingAndRepeatedIds) {
  const int client = AddClient("Virtanen", "Ville");
  const int id = SavedInvoice(client, {AddVisit(client, kDay, 4000)});
  const QString repeated = "Invoice ID " + QString::number(id) + " is listed twice";
  const struct {
    std::vector<int> ids;
    QString message;
  } cases[] = {
      {{id, 12}, "Failed to find an existing invoice with ID 12"},
      {{id, id}, repeated},
  };
  for (const auto& c : cases) {
    try {
      TInvoice::LoadMany(Db(), c.ids);
      ADD_FAILURE() << S(c.message);
    } catch (const EKuvoError& e) {
      EXPECT_EQ(S(e.Message()), S(c.message));
    }
  }
  try {
    TInvoice::MarkPaid(Db(), {{id, TDateTime()}, {id, TDateTime()}});
    ADD_FAILURE();
  } catch (const EKuvoError& e) {
    EXPECT_EQ(S(e.Message()), S(repeated));
  }
  EXPECT_EQ(InvoiceColumn(id, "Status"), QString::number(isUnsent));
}

/// A status date is filled by the first save in that status and kept by
/// later saves and status changes.
TEST_F(InvoiceRecord, StatusDatesAreFilledOnce) {
  const int client = AddClient("Virtanen");
  auto invoice = NewInvoice(client, {AddVisit(client, kDay, 5000)});
  invoice->SetStatus(isFirstReminder);
  invoice->Save();
  EXPECT_EQ(invoice->FirstReminderDate(), TDateTime::FromDateTime(2026, 3, 10, 9, 30, 0));
  SetNow(TDateTime::FromDateTime(2026, 3, 11, 8, 0, 0));
  invoice->SetStatus(isSent);
  invoice->Save();
  invoice->SetStatus(isFirstReminder);
  invoice->Save();
  EXPECT_EQ(InvoiceColumn(invoice->ID(), "FirstReminderDate || '|' || SendDate || '|' || Status"),
            "2026-03-10 09:30:00|2026-03-11 08:00:00|2");
  invoice->SetStatus(isAnnulled);
  invoice->Save();
  EXPECT_EQ(InvoiceColumn(invoice->ID(), "FirstReminderDate || '|' || SendDate || '|' || Status"),
            "2026-03-10 09:30:00|2026-03-11 08:00:00|6");
}

/// Paid with a given paid date keeps it and gives it to the visits with
/// Paid = Payment, each marking in the visit's history; going back to Sent
/// keeps the invoice's date and gives the visits back what they had paid
/// before, logged too. Annulling a paid invoice leaves its visits paid.
TEST_F(InvoiceRecord, PaidMarksVisits) {
  const int client = AddClient("Virtanen");
  const int v1 = AddVisit(client, kDay, 5000, 1000);
  const int v2 = AddVisit(client, kDay, 3000);
  const int other = AddVisit(client, kDay, 2000);
  auto invoice = NewInvoice(client, {v1, v2});
  invoice->SetStatus(isPaid);
  invoice->SetPaidDate(TDateTime::FromDate(2026, 3, 5));
  invoice->Save();
  const auto paid = [this] {
    return RawJoined(Path(), "select Paid || '/' || coalesce(PaidDate, '-') from Visit order by ID",
                     " ");
  };
  EXPECT_EQ(paid(), "5000/2026-03-05 00:00:00 3000/2026-03-05 00:00:00 0/1899-12-30 00:00:00");
  (void)other;
  const auto history = [this](int visit) {
    std::vector<std::vector<TChangeElement>> entries;
    const auto record = TVisit::Load(Db(), visit);
    for (const TVisitChange& entry : record->ChangeList()) {
      entries.push_back(entry.Elements());
    }
    return entries;
  };
  EXPECT_EQ(history(v1).front(),
            (std::vector<TChangeElement>{{"paid", "1000", "5000"},
                                         {"paiddate", "-", "2026-03-05 00:00:00"}}));
  invoice->SetStatus(isSent);
  invoice->Save();
  EXPECT_EQ(InvoiceColumn(invoice->ID(), "PaidDate || '|' || Status"), "2026-03-05 00:00:00|1");
  EXPECT_EQ(paid(), "1000/1899-12-30 00:00:00 0/1899-12-30 00:00:00 0/1899-12-30 00:00:00");
  EXPECT_EQ(history(v2).front(),
            (std::vector<TChangeElement>{{"paid", "3000", "0"},
                                         {"paiddate", "2026-03-05 00:00:00", "-"}}));

  invoice->SetStatus(isPaid);
  invoice->Save();
  invoice->SetStatus(isAnnulled);
  invoice->Save();
  EXPECT_EQ(paid(), "5000/2026-03-05 00:00:00 3000/2026-03-05 00:00:00 0/1899-12-30 00:00:00");
}

/// Lines merge visits with equal description, price, paid amount and VAT
/// in invoice order; totals follow the line arithmetic.
TEST_F(InvoiceRecord, ItemsAndTotals) {
  const int client = AddClient("Virtanen");
  const std::vector<int> visits{
      AddVisit(client, kDay, 5000, 0, 2400, "Hieronta"),
      AddVisit(client, kDay, 5000, 0, 1000, "Hieronta"),
      AddVisit(client, kDay, 5000, 0, 2400, "Hieronta"),
      AddVisit(client, kDay, 5000, 2000, 2400, "Hieronta"),
      AddVisit(client, kDay, 4000, 0, 0, "Kontrolli"),
  };
  auto invoice = NewInvoice(client, visits);
  const TInvoiceItems expected{{"Hieronta", 2, 5000, 5000, 0, 2400},
                               {"Hieronta", 1, 5000, 5000, 0, 1000},
                               {"Hieronta", 1, 5000, 3000, 2000, 2400},
                               {"Kontrolli", 1, 4000, 4000, 0, 0}};
  EXPECT_EQ(invoice->Items(), expected);
  EXPECT_EQ(invoice->OriginalTotal(pttTotalWithVAT), 24000);
  EXPECT_EQ(invoice->OpenTotal(pttTotalWithVAT), 22000);
  EXPECT_EQ(invoice->PaidTotal(pttTotalWithVAT), 2000);
  // 10000/1.24 + 5000/1.1 + 5000/1.24 + 4000 = 8064.52 + 4545.45 + 4032.26 + 4000
  EXPECT_EQ(invoice->OriginalTotal(pttTotalWithoutVAT), 20642);
  EXPECT_EQ(invoice->OriginalTotal(pttOnlyVATAmount), 3358);

  TInvoiceItems withFees = WithOverdueFeeLine(expected, 526);
  EXPECT_EQ(withFees.front(), (TInvoiceItem{"Viivästysmaksut", 1, 526, 526, 0, 0}));
  EXPECT_EQ(WithOverdueFeeLine(expected, 0), expected);
}

/// The worked totals: rounding of the net amount and of the sum.
TEST(InvoiceTotals, WorkedExamples) {
  struct TCase {
    TInvoiceItem item;
    qint64 withVat, withoutVat, vat;
  } cases[] = {
      {{"a", 1, 1000, 1000, 0, 2400}, 1000, 806, 194},
      {{"a", 3, 3333, 3333, 0, 1000}, 9999, 9090, 909},
      {{"a", 1, 0, 0, 0, 2400}, 0, 0, 0},
      {{"a", 2, -500, -500, 0, 0}, -1000, -1000, 0},
  };
  for (const TCase& c : cases) {
    const TInvoiceItems items{c.item};
    EXPECT_EQ(InvoiceLinesTotal(items, ilaPrice, pttTotalWithVAT), c.withVat);
    EXPECT_EQ(InvoiceLinesTotal(items, ilaPrice, pttTotalWithoutVAT), c.withoutVat);
    EXPECT_EQ(InvoiceLinesTotal(items, ilaPrice, pttOnlyVATAmount), c.vat);
  }
  EXPECT_EQ(DivideRoundHalfEven(5, 10), 0);
  EXPECT_EQ(DivideRoundHalfEven(15, 10), 2);
  EXPECT_EQ(DivideRoundHalfEven(-15, 10), -2);
  EXPECT_EQ(DivideRoundHalfEven(-16, 10), -2);
  EXPECT_EQ(DivideRoundHalfEven(25, 10), 2);
}

/// Delete then revert: the invoice is back, with two change-log entries;
/// saving a deleted invoice also restores it.
TEST_F(InvoiceRecord, DeleteRevertAndRestoreBySave) {
  const int client = AddClient("Virtanen");
  const int visit = AddVisit(client, kDay, 5000);
  int id = 0;
  {
    auto invoice = NewInvoice(client, {visit});
    id = invoice->ID();
  }
  {
    auto invoice = TInvoice::Load(Db(), id);
    invoice->Delete();
    EXPECT_EQ(InvoiceColumn(id, "Deleted"), "1");
    invoice->Revert();
    EXPECT_FALSE(invoice->Deleted());
    EXPECT_EQ(InvoiceColumn(id, "Deleted"), "0");
  }
  auto invoice = TInvoice::Load(Db(), id);
  ASSERT_EQ(invoice->ChangeList().size(), 3u);  // creation, delete, revert
  EXPECT_EQ(invoice->ChangeList()[0].Elements(),
            (std::vector<TChangeElement>{{"deleted", "1", "0"}}));
  EXPECT_EQ(invoice->ChangeList()[1].Elements(),
            (std::vector<TChangeElement>{{"deleted", "0", "1"}}));

  invoice->Delete();
  auto again = TInvoice::Load(Db(), id);
  EXPECT_TRUE(again->Deleted());
  again->SetStatus(isSent);
  again->Save();
  EXPECT_EQ(InvoiceColumn(id, "Deleted || '' || Status"), "01");
}

/// "Peru muutokset" puts back the name and due date it had when loaded.
TEST_F(InvoiceRecord, RevertRestoresLoadedValues) {
  const int client = AddClient("Virtanen");
  const int id = SavedInvoice(client, {AddVisit(client, kDay, 5000)});
  auto invoice = TInvoice::Load(Db(), id);
  invoice->SetName("Joku muu");
  invoice->SetDueDate(TDateTime::FromDate(2026, 4, 1));
  invoice->Revert();
  EXPECT_EQ(S(invoice->Name()), "Virtanen");
  EXPECT_FALSE(IsDateSet(invoice->DueDate()));
  invoice->Save();
  EXPECT_EQ(InvoiceColumn(id, "Name || '|' || DueDate"), "Virtanen|1899-12-30 00:00:00");
}

/// Marking many invoices paid at once leaves the rows, the paid visits and
/// the change-log entries exactly as setting each one's status and paid
/// date, saving and releasing it does: a given paid date, none (now), an
/// invoice paid once and reopened, a deleted one.
TEST_F(InvoiceRecord, MarkPaidAtOnceEqualsEachRecord) {
  struct TCase {
    int status;
    TDateTime earlierPaidDate;
    bool deleted;
    TDateTime paidDate;
  };
  const TCase cases[] = {
      {isSent, TDateTime(), false, TDateTime::FromDate(2026, 3, 5)},
      {isFirstReminder, TDateTime(), false, TDateTime()},
      {isSent, TDateTime::FromDate(2026, 1, 2), false, TDateTime()},
      {isInCollection, TDateTime(), true, TDateTime::FromDate(2026, 3, 6)},
  };
  std::vector<int> each;
  std::vector<TInvoice::TPaidMarking> atOnce;
  for (const TCase& c : cases) {
    for (const bool batch : {false, true}) {
      const int client = AddClient("Virtanen");
      auto invoice =
          NewInvoice(client, {AddVisit(client, kDay, 5000, 1000), AddVisit(client, kDay, 3000)});
      invoice->SetStatus(c.status);
      invoice->SetPaidDate(c.earlierPaidDate);
      invoice->Save();
      if (c.deleted) {
        invoice->Delete();
      }
      invoice->Release();
      if (batch) {
        atOnce.push_back({invoice->ID(), c.paidDate});
      } else {
        each.push_back(invoice->ID());
      }
    }
  }
  SetNow(TDateTime::FromDateTime(2026, 3, 11, 14, 0, 0));
  for (size_t i = 0; i < each.size(); ++i) {
    auto invoice = TInvoice::Load(Db(), each[i]);
    invoice->SetStatus(isPaid);
    invoice->SetPaidDate(cases[i].paidDate);
    invoice->Save();
  }
  const std::vector<TInvoiceData> before = TInvoice::MarkPaid(Db(), atOnce);
  ASSERT_EQ(before.size(), atOnce.size());
  for (size_t i = 0; i < each.size(); ++i) {
    EXPECT_EQ(before[i].Status, cases[i].status);
    EXPECT_EQ(before[i].Deleted, cases[i].deleted);
    const auto state = [this](int id) {
      const QString key = QString::number(id);
      return Raw("select Deleted || '|' || Status || '|' || SendDate || '|' || PaidDate || '|' "
                 "|| ChangeDate from Invoice where ID = " +
                 key) +
             " " +
             RawJoined(Path(),
                       "select Paid || '/' || PaidDate from Visit where ID in (select VisitID "
                       "from InvoiceItem where InvoiceID = " +
                           key + ") order by ID",
                       " ") +
             " " + Raw("select count(*) from InvoiceChangeLog where InvoiceID = " + key) + " " +
             Raw("select replace(Data, 'id=\"' || " + key +
                 ", 'id=\"') from InvoiceChangeLog where InvoiceID = " + key +
                 " order by ID desc limit 1");
    };
    EXPECT_EQ(S(state(atOnce[i].invoiceId)), S(state(each[i]))) << i;
  }
  EXPECT_EQ(InvoiceColumn(atOnce[1].invoiceId, "PaidDate"), "2026-03-11 14:00:00");
}

/// A paid invoice and its paid visits are saved together: when the visits
/// cannot be written, the invoice is not paid either.
TEST_F(InvoiceRecord, PaidInvoiceAndVisitsTogether) {
  const int client = AddClient("Virtanen");
  const int id = SavedInvoice(client, {AddVisit(client, kDay, 5000)}, isSent);
  RawRefuseWrites(Path(), "Refuse", "before update of Paid on Visit");
  auto invoice = TInvoice::Load(Db(), id);
  invoice->SetStatus(isPaid);
  EXPECT_THROW(invoice->Save(), EKuvoError);
  EXPECT_TRUE(invoice->Modified());
  EXPECT_EQ(InvoiceColumn(id, "Status"), "1");
  invoice->Forget();
}

/// The status texts, "" outside the range.
TEST(InvoiceStatus, Texts) {
  const char* texts[] = {"Lähettämättä", "Lähetetty", "1. huomautus", "2. huomautus",
                         "Perinnässä",   "Maksettu",  "Mitätöity"};
  for (int status = 0; status < kInvoiceStatusCount; ++status) {
    EXPECT_EQ(S(InvoiceStatusText(status)), texts[status]);
  }
  EXPECT_EQ(InvoiceStatusText(7), "");
  EXPECT_EQ(InvoiceStatusText(-1), "");
}

}  // namespace
