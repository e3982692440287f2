#include "records/Client.h"
#include "records/Clients.h"
#include "records/Visit.h"
#include "tests/records/RecordsFixture.h"

namespace {

class ClientSearch : public TRecordsTest {
protected:
  int Add(const QString& lastName, const QString& firstNames, const QString& phone = QString(),
          int guardian = 0, bool deleted = false) {
    auto client = TClient::CreateNew(Db());
    client->SetLastName(lastName);
    client->SetFirstNames(firstNames);
    client->SetPhone(phone);
    client->SetGuardianID(guardian);
    client->Save();
    if (deleted) {
      client->Delete();
    }
    return client->ID();
  }

  // The last names the search finds, in result order.
  QStringList Found(TClientSortType sort = cstName, bool ascending = true) {
    TClients clients(Db());
    Configure(clients);
    clients.Search(sort, ascending);
    QStringList names;
    for (int row = 0; row < clients.Count(); ++row) {
      names << clients.LastName(row);
    }
    return names;
  }

  std::function<void(TClients&)> Configure = [](TClients&) {};
};

/// No terms find every client that is not deleted; ShowDeleted adds the
/// deleted ones.
TEST_F(ClientSearch, NoTerms) {
  Add("Aalto", "Aino");
  Add("Bäck", "Berit", QString(), 0, true);
  Add("Carlsson", "Cecilia");
  EXPECT_EQ(Found(), (QStringList{"Aalto", "Carlsson"}));
  Configure = [](TClients& c) { c.SetShowDeleted(true); };
  EXPECT_EQ(Found(), (QStringList{"Aalto", "Bäck", "Carlsson"}));
}

/// The name term is normalised: last name and first names with or without
/// the comma, first names alone, any case and punctuation; the end of a
/// name finds nobody, and a term of punctuation only adds no condition.
TEST_F(ClientSearch, NormalisedName) {
  Add("Virtanen", "Matti Juhani");
  Add("Virta", "Liisa");
  Add("O'Brien", "Äijä");
  struct Case {
    const char* term;
    QStringList expected;
  } cases[] = {
      {"Virtanen Matti", {"Virtanen"}},
      {"virtanen, matti j", {"Virtanen"}},
      {"Matti", {"Virtanen"}},
      {"VIRTA", {"Virta", "Virtanen"}},
      {"tanen", {}},
      {"obrien", {"O'Brien"}},
      {"äijä", {"O'Brien"}},
      {" , - ", {"O'Brien", "Virta", "Virtanen"}},
      {"Virta%", {"Virta", "Virtanen"}},  // "%" is punctuation, removed
  };
  for (const Case& c : cases) {
    Configure = [&c](TClients& clients) { clients.SetName(c.term); };
    EXPECT_EQ(Found(), c.expected) << c.term;
  }
}

/// Phone terms and stored phones are compared without "-", "+", blanks and
/// brackets; a client without a phone is never found by a phone term, not
/// even by one made of separators only.
TEST_F(ClientSearch, PhoneSeparators) {
  Add("Aalto", "", "040-123 4567");
  Add("Berg", "", "+358 (40) 1234567");
  Add("Carlsson", "", "0401234567");
  Add("Dahl", "");
  struct Case {
    const char* term;
    QStringList expected;
  } cases[] = {
      {"(040) 123-45", {"Aalto", "Carlsson"}},
      {"040123", {"Aalto", "Carlsson"}},
      {"+358 40", {"Berg"}},
      {"4567", {}},
      {"-", {"Aalto", "Berg", "Carlsson"}},
      {"+ ( )", {"Aalto", "Berg", "Carlsson"}},
  };
  for (const Case& c : cases) {
    Configure = [&c](TClients& clients) { clients.SetPhone(c.term); };
    EXPECT_EQ(Found(), c.expected) << c.term;
  }
}

/// A guardian's dependents: a deleted dependent is left out; a dependent
/// whose guardian is deleted is still listed under that guardian.
TEST_F(ClientSearch, DependentsWithDeletedClients) {
  const int guardian = Add("Huoltaja", "Hanna", QString(), 0, true);
  Add("Lapsi", "Leo", QString(), guardian);
  Add("Poistettu", "Pia", QString(), guardian, true);
  Add("Muu", "Mikko");
  Configure = [guardian](TClients& c) { c.SetGuardianID(guardian); };
  EXPECT_EQ(Found(), QStringList{"Lapsi"});
}

/// Visit dates: both set to the same day find a visit stored at midnight of
/// that day (deleted visits count); one side alone bounds one side.
TEST_F(ClientSearch, VisitDates) {
  const int a = Add("Aalto", "");
  const int b = Add("Berg", "");
  AddVisit(a, "2026-02-01 00:00:00");
  const int old = AddVisit(b, "2025-12-31 00:00:00");
  TVisit::Load(Db(), old)->Delete();
  const TDateTime day = TDateTime::FromDate(2026, 2, 1);
  Configure = [day](TClients& c) {
    c.SetVisitBegin(day);
    c.SetVisitEnd(day);
  };
  EXPECT_EQ(Found(), QStringList{"Aalto"});
  Configure = [](TClients& c) { c.SetVisitEnd(TDateTime::FromDate(2026, 1, 1)); };
  EXPECT_EQ(Found(), QStringList{"Berg"});
  Configure = [](TClients& c) { c.SetVisitBegin(TDateTime::FromDate(2025, 1, 1)); };
  EXPECT_EQ(Found(), (QStringList{"Aalto", "Berg"}));
}

/// Visit reason (contained, normalised, any visit) and uninvoiced visits
/// (not deleted, with a fee, not paid in full, on no counting invoice).
TEST_F(ClientSearch, ReasonAndUninvoiced) {
  const int a = Add("Aalto", "");
  const int b = Add("Berg", "");
  const int c = Add("Carlsson", "");
  AddVisit(a, "2026-01-01 00:00:00", 5000, 5000, "Niska-hartiasärky");
  AddVisit(b, "2026-01-02 00:00:00", 5000, 0, "Selkä");
  AddVisit(c, "2026-01-03 00:00:00", 0, 0, "Hartia");
  Configure = [](TClients& clients) { clients.SetVisitReason("hartia"); };
  EXPECT_EQ(Found(), (QStringList{"Aalto", "Carlsson"}));
  Configure = [](TClients& clients) { clients.SetUninvoicedOnly(true); };
  EXPECT_EQ(Found(), QStringList{"Berg"});
}

/// The prefix terms on the plain columns; a quote in a term is data.
TEST_F(ClientSearch, OtherPrefixTerms) {
  auto client = TClient::CreateNew(Db());
  client->SetLastName("Aalto");
  client->SetEmail("aino@example.fi");
  client->SetAddress("O'Higgins Street 1");
  client->SetIdentityNumber("010190-123A");
  client->SetOccupation("Hieroja");
  client->Save();
  Add("Berg", "");
  using Setter = void (TClients::*)(const QString&);
  const std::pair<Setter, const char*> terms[] = {{&TClients::SetEmail, "aino@"},
                                                  {&TClients::SetAddress, "O'Higgins"},
                                                  {&TClients::SetIdentityNumber, "010190"},
                                                  {&TClients::SetOccupation, "hier"}};
  for (const auto& [setter, term] : terms) {
    Configure = [setter, term](TClients& c) { (c.*setter)(term); };
    EXPECT_EQ(Found(), QStringList{"Aalto"}) << term;
  }
}

/// Sort keys: the second key is the name, and " desc" applies to both.
TEST_F(ClientSearch, SortKeys) {
  const int a = Add("Aalto", "");
  const int b = Add("Berg", "");
  const int c = Add("Carlsson", "");
  AddVisit(a, "2026-01-05 00:00:00");
  AddVisit(b, "2026-01-05 00:00:00");
  AddVisit(c, "2026-01-01 00:00:00");
  EXPECT_EQ(Found(cstFirstVisit, true), (QStringList{"Carlsson", "Aalto", "Berg"}));
  EXPECT_EQ(Found(cstFirstVisit, false), (QStringList{"Berg", "Aalto", "Carlsson"}));
  EXPECT_EQ(Found(cstName, false), (QStringList{"Carlsson", "Berg", "Aalto"}));
  TClients clients(Db());
  EXPECT_TRUE(clients.SearchSql(cstDateOfBirth, false)
                  .sql.endsWith(TestsOnServer()
                                    ? " order by DateOfBirth desc nulls last, NormalizedFullName desc"
                                    : " order by DateOfBirth desc, +NormalizedFullName desc"));
  EXPECT_FALSE(clients.SearchSql(cstNone, true).sql.contains("order by"));
}

/// The first rows of the name order are the head of the whole result in
/// both directions, deleted clients left out as there; other orders read
/// nothing and say so.
TEST_F(ClientSearch, FirstRowsAreTheHeadOfTheResult) {
  for (const char* name : {"Virta", "Aalto", "Korhonen", "Bäck", "Laine"}) {
    Add(name, "");
  }
  Add("Ahonen", "", QString(), 0, true);
  for (const bool ascending : {true, false}) {
    TClients clients(Db());
    ASSERT_TRUE(clients.SearchFirstRows(cstName, ascending, 3));
    QStringList head;
    for (int row = 0; row < clients.Count(); ++row) {
      head << clients.LastName(row);
    }
    EXPECT_EQ(head, Found(cstName, ascending).mid(0, 3)) << ascending;
  }
  TClients clients(Db());
  EXPECT_FALSE(clients.SearchFirstRows(cstLastVisit, true, 3));
  EXPECT_EQ(clients.Count(), 0);
}

/// The result rows stay readable after other statements; rows outside the
/// result raise; a row's client can be loaded.
TEST_F(ClientSearch, RowAccess) {
  const int a = Add("Aalto", "Aino");
  AddVisit(a, "2026-01-05 10:00:00");
  AddVisit(a, "2025-01-05 00:00:00");
  TClients clients(Db());
  ASSERT_TRUE(clients.Search(cstName, true));
  TClient::CreateNew(Db());  // another statement on the same connection
  EXPECT_EQ(clients.Count(), 1);
  EXPECT_EQ(clients.IDs(), QStringList{QString::number(a)});
  EXPECT_EQ(clients.ID(0), a);
  EXPECT_EQ(S(clients.FirstNames(0)), "Aino");
  EXPECT_EQ(S(DateToDb(clients.FirstVisitDate(0))), "2025-01-05 00:00:00");
  EXPECT_EQ(S(DateToDb(clients.LastVisitDate(0))), "2026-01-05 10:00:00");
  EXPECT_FALSE(clients.Deleted(0));
  EXPECT_FALSE(IsDateSet(clients.DateOfBirth(0)));
  EXPECT_EQ(clients.ClientAtRow(0)->ID(), a);
  EXPECT_THROW(clients.ID(-1), EKuvoError);
  EXPECT_THROW(clients.ID(1), EKuvoError);

  clients.SetName("Nobody");
  EXPECT_FALSE(clients.Search(cstName, true));
  EXPECT_EQ(clients.Count(), 0);
  clients.Reset();
  EXPECT_TRUE(clients.Search(cstName, true));
}

/// The name search and the first/last visit dates are served by indices,
/// not by reading the tables; the indices exist in upgraded files too.
TEST_F(ClientSearch, QueryPlanUsesIndices) {
  if (TestsOnServer()) {
    GTEST_SKIP() << "the embedded engine's plan";
  }
  TClients clients(Db());
  clients.SetName("Korhonen M");
  const TSqlStatement search = clients.SearchSql(cstName, true);
  Db().Query("explain query plan " + search.sql, search.params);
  QStringList plan;
  do {
    plan << Db().Fields(3).AsString();
  } while (Db().Next());
  const QString text = plan.join('\n');
  EXPECT_TRUE(text.contains("SEARCH Client USING INDEX ClientNormalizedLastName")) << S(text);
  EXPECT_TRUE(text.contains("SEARCH Client USING INDEX ClientNormalizedFullName")) << S(text);
  EXPECT_TRUE(text.contains("USING COVERING INDEX VisitClientIDDeletedDate")) << S(text);
  EXPECT_FALSE(text.contains("SCAN Client")) << S(text);

  // Without terms the first rows are read along the name index, in its
  // order, without sorting the whole table first.
  clients.Reset();
  const TSqlStatement firstRowsSearch = clients.SearchSql(cstName, true, 200);
  Db().Query("explain query plan " + firstRowsSearch.sql, firstRowsSearch.params);
  plan.clear();
  do {
    plan << Db().Fields(3).AsString();
  } while (Db().Next());
  const QString firstRows = plan.join('\n');
  EXPECT_TRUE(firstRows.contains("SCAN Client USING INDEX ClientNormalizedFullName"))
      << S(firstRows);
  EXPECT_FALSE(firstRows.contains("TEMP B-TREE FOR ORDER BY")) << S(firstRows);

  const QString old = m_folder.Path("old.db");
  CreateVersion3Database(old);
  ASSERT_TRUE(OpenAtStart(old).canContinue);
  const QStringList indices = IndicesOf(old);
  for (const char* name : {"VisitClientIDDeletedDate", "ClientGuardianID", "InvoiceItemVisitID"}) {
    EXPECT_TRUE(indices.contains(name)) << name;
  }
}

}  // namespace
