#include "invoicing/Invoices.h"
#include "tests/invoicing/InvoicingFixture.h"

namespace {

TDateTime Day(int month, int day) { return TDateTime::FromDate(2026, month, day); }

// Three clients (one a guardian with a child) and invoices in several
// states.
class InvoiceSearch : public TInvoicingTest {
protected:
  InvoiceSearch() {
    obrien = AddClient("O'Brien", "Sean");
    virtanen = AddClient("Virtanen", "Anna");
    child = AddClient("Virtanen", "Eino", virtanen);
    korhonen = AddClient("Korhonen", "Matti");
    obrienSent = SavedInvoice(obrien, {AddVisit(obrien, Day(2, 10), 5000)}, isSent, "101 23456");
    // An invoice to the guardian holding only the child's visit.
    guardianInvoice = SavedInvoice(
        virtanen, {AddVisit(child, TDateTime::FromDateTime(2026, 2, 20, 14, 0, 0), 4000, 0, 0,
                            "Hoito", "Polvikipu")},
        isFirstReminder);
    SetNow(TDateTime::FromDateTime(2026, 3, 11, 9, 0, 0));
    ownVisit = SavedInvoice(virtanen,
                            {AddVisit(virtanen, TDateTime::FromDateTime(2026, 2, 20, 14, 0, 0), 4000,
                                      0, 0, "Hoito", "Selkäkipu")},
                            isPaid);
    SetNow(TDateTime::FromDateTime(2026, 3, 12, 9, 0, 0));
    annulled = SavedInvoice(korhonen, {AddVisit(korhonen, Day(1, 5), 5000)}, isAnnulled);
    {
      auto invoice = NewInvoice(korhonen, {AddVisit(korhonen, Day(1, 6), 5000)});
      deleted = invoice->ID();
      invoice->Delete();
    }
    SetNow(TDateTime::FromDateTime(2026, 3, 13, 9, 0, 0));
  }

  std::vector<int> Found(TInvoices& invoices, TInvoiceSortType sort = istCreateDate,
                         bool ascending = true) {
    invoices.Search(sort, ascending);
    std::vector<int> ids;
    for (int row = 0; row < invoices.Count(); ++row) {
      ids.push_back(invoices.ID(row));
    }
    return ids;
  }

  int obrien = 0, virtanen = 0, child = 0, korhonen = 0;
  int obrienSent = 0, guardianInvoice = 0, ownVisit = 0, annulled = 0, deleted = 0;
};

/// The status choices select by the table of conditions; a new query starts
/// with "Avoimet", Clear gives "Kaikki" and hides deleted invoices.
TEST_F(InvoiceSearch, StatusChoices) {
  TInvoices invoices(Db());
  EXPECT_EQ(invoices.Status(), issOpen);
  EXPECT_EQ(Found(invoices), (std::vector<int>{obrienSent, guardianInvoice}));
  invoices.Clear();
  EXPECT_EQ(Found(invoices), (std::vector<int>{obrienSent, guardianInvoice, ownVisit, annulled}));
  const std::pair<TInvoiceSearchStatus, std::vector<int>> cases[] = {
      {issUnsent, {}},
      {issSent, {obrienSent}},
      {issReminded, {guardianInvoice}},
      {issInCollection, {}},
      {issPaid, {ownVisit}},
  };
  for (const auto& [status, expected] : cases) {
    invoices.SetStatus(status);
    EXPECT_EQ(Found(invoices), expected) << status;
  }
  invoices.SetStatus(issAll);
  invoices.SetIncludeDeleted(true);
  EXPECT_EQ(Found(invoices).size(), 5u);
  EXPECT_EQ(S(InvoiceSearchStatusText(issOnlyOverdueSent)), "Vain myöhässä olevat lähetetyt");
  EXPECT_EQ(S(InvoiceSearchStatusText(8)), "");
}

/// Only sent invoices due before today's midnight are overdue.
TEST_F(InvoiceSearch, OnlyOverdueSent) {
  for (const auto& [due, found] : std::vector<std::pair<TDateTime, bool>>{
           {Day(3, 12), true}, {Day(3, 13), false}, {Day(3, 20), false}}) {
    auto invoice = TInvoice::Load(Db(), obrienSent);
    invoice->SetDueDate(due);
    invoice->Save();
    TInvoices invoices(Db());
    invoices.SetStatus(issOnlyOverdueSent);
    EXPECT_EQ(Found(invoices).size(), found ? 1u : 0u);
  }
}

/// Name prefixes are normalised (the quote of O'Brien never reaches the
/// statement); the rows carry the addressed client's names.
TEST_F(InvoiceSearch, NameAndRows) {
  TInvoices invoices(Db());
  invoices.Clear();
  invoices.SetName("o'brien");
  EXPECT_EQ(Found(invoices), (std::vector<int>{obrienSent}));
  const TSqlStatement byName = invoices.SearchSql(istName, true, Day(3, 13));
  EXPECT_FALSE(byName.sql.contains("O'B"));
  EXPECT_NE(std::find(byName.params.begin(), byName.params.end(),
                      TSqlValue(TestsOnServer() ? "OBRIEN%" : "OBRIEN*")),
            byName.params.end());
  EXPECT_EQ(S(invoices.LastName(0)), "O'Brien");
  EXPECT_EQ(S(invoices.FirstNames(0)), "Sean");
  EXPECT_EQ(invoices.Status(0), isSent);
  EXPECT_EQ(S(invoices.StatusText(0)), "Lähetetty");
  EXPECT_EQ(S(invoices.ReferenceNumber(0)), "101 23456");
  EXPECT_EQ(invoices.CreateDate(0), TDateTime::FromDateTime(2026, 3, 10, 9, 30, 0));
  invoices.SetName("virtanen anna");
  EXPECT_EQ(Found(invoices), (std::vector<int>{guardianInvoice, ownVisit}));
  invoices.SetName("'.,");  // normalises to nothing: no condition
  EXPECT_EQ(Found(invoices).size(), 4u);
  EXPECT_THROW(invoices.ID(4), EKuvoError);
}

/// Visit terms need a visit of the invoice's own client on the invoice; the
/// to-date is a moment (midnight), as is the send-date end.
TEST_F(InvoiceSearch, VisitAndSendDateTerms) {
  TInvoices invoices(Db());
  invoices.Clear();
  invoices.SetVisitDateFrom(Day(2, 20));
  EXPECT_EQ(Found(invoices), (std::vector<int>{ownVisit}));
  invoices.SetVisitDateTo(Day(2, 20));  // 14:00 on the day is outside
  EXPECT_EQ(Found(invoices), (std::vector<int>{}));
  invoices.SetVisitDateTo(Day(2, 21));
  EXPECT_EQ(Found(invoices), (std::vector<int>{ownVisit}));
  invoices.Clear();
  invoices.SetVisitReason("polvi");
  EXPECT_EQ(Found(invoices), (std::vector<int>{}));  // the child's visit on the guardian's invoice
  invoices.SetVisitReason("selkä");
  EXPECT_EQ(Found(invoices), (std::vector<int>{ownVisit}));

  invoices.Clear();
  invoices.SetIncludeDeleted(true);
  invoices.SetVisitDateFrom(Day(1, 1));
  invoices.SetSendDateFrom(Day(3, 10));
  invoices.SetSendDateTo(Day(3, 10));
  const QString sql = invoices.SearchSql(istNone, true, Day(3, 13)).sql;
  EXPECT_EQ(sql.count(" where "), 2);  // the statement's own and the visit subquery's
  EXPECT_FALSE(sql.contains("Invoice.Deleted=0"));
  EXPECT_EQ(Found(invoices), (std::vector<int>{}));  // sent at 09:30, after the to-moment
  invoices.SetSendDateTo(Day(3, 11));
  EXPECT_EQ(Found(invoices), (std::vector<int>{obrienSent}));
}

/// The reference term is compared with the stored reference without its
/// blanks; a term typed with blanks finds nothing.
TEST_F(InvoiceSearch, ReferenceNumber) {
  TInvoices invoices(Db());
  invoices.Clear();
  invoices.SetReferenceNumber("10123456");
  EXPECT_EQ(Found(invoices), (std::vector<int>{obrienSent}));
  invoices.SetReferenceNumber("101 23456");
  EXPECT_EQ(Found(invoices), (std::vector<int>{}));
  invoices.SetReferenceNumber("1' or '1'='1");
  EXPECT_EQ(Found(invoices), (std::vector<int>{}));
}

/// Sorting: the key then the full name, both in the chosen direction; the
/// deleted mark sorts by the invoice's own column.
TEST_F(InvoiceSearch, Sorting) {
  TInvoices invoices(Db());
  invoices.Clear();
  EXPECT_EQ(Found(invoices, istStatus, false),
            (std::vector<int>{annulled, ownVisit, guardianInvoice, obrienSent}));
  EXPECT_EQ(Found(invoices, istName, true).size(), 4u);
  EXPECT_EQ(S(invoices.LastName(0)), "Korhonen");
  invoices.SetIncludeDeleted(true);
  const std::vector<int> byDeleted = Found(invoices, istDeleted, false);
  ASSERT_EQ(byDeleted.size(), 5u);
  EXPECT_EQ(byDeleted.front(), deleted);
  EXPECT_TRUE(invoices.Deleted(0));
}

}  // namespace
