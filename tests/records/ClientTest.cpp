#include "records/Client.h"
#include "records/Visit.h"
#include "tests/records/RecordsFixture.h"

namespace {

using ClientRecord = TRecordsTest;

int NewClientId(TKuvoDatabase& db, const QString& lastName, const QString& firstNames) {
  auto client = TClient::CreateNew(db);
  client->SetLastName(lastName);
  client->SetFirstNames(firstNames);
  client->Save();
  return client->ID();
}

/// A new client is a row at once: not deleted, both dates now, nothing to
/// save; saved with empty names it still gets empty normalised columns.
TEST_F(ClientRecord, CreateNew) {
  auto client = TClient::CreateNew(Db());
  EXPECT_GT(client->ID(), 0);
  EXPECT_FALSE(client->Modified());
  EXPECT_FALSE(client->Deleted());
  EXPECT_EQ(client->CreateDate(), TDateTime::FromDateTime(2026, 3, 10, 9, 30, 0));
  EXPECT_EQ(client->ChangeDate(), client->CreateDate());
  const QString id = QString::number(client->ID());
  EXPECT_EQ(
      Raw("select Deleted || '|' || CreateDate || '|' || ChangeDate from Client where ID=" + id),
      "0|2026-03-10 09:30:00|2026-03-10 09:30:00");
  client->Save();
  EXPECT_EQ(Raw("select NormalizedLastName || '|' || NormalizedFirstNames || '|' || "
                "NormalizedFullName from Client where ID=" +
                id),
            "||");
}

/// Every field is written and read back exactly; the normalised columns are
/// recomputed; GuardianID 0 is NULL and an empty date of birth reads back
/// empty; a setter given the current value does not mark the record.
TEST_F(ClientRecord, SaveAndLoadEveryField) {
  int id = 0;
  {
    auto client = TClient::CreateNew(Db());
    id = client->ID();
    client->SetLastName("O'Brien-Smith");
    client->SetFirstNames("Ann Marie");
    client->SetAddress("Katu 1 A\nFI-00100 Helsinki");
    client->SetPhone("+358 (40) 123-4567");
    client->SetGender(1);
    client->SetMaritalStatus(11);
    client->SetBloodType(8);
    client->SetEndochrinology("Kilpirauhanen \"vajaa\"");
    client->SetTraumas("a & b < c");
    EXPECT_TRUE(client->Modified());
    SetNow(TDateTime::FromDateTime(2026, 3, 10, 9, 45, 0));
    EXPECT_TRUE(client->Save());
    EXPECT_FALSE(client->Modified());
    client->SetLastName("O'Brien-Smith");
    EXPECT_FALSE(client->Modified());
  }
  const QString where = " from Client where ID=" + QString::number(id);
  EXPECT_EQ(Raw("select NormalizedLastName || '|' || NormalizedFirstNames || '|' || "
                "NormalizedFullName" +
                where),
            "OBRIENSMITH|ANNMARIE|OBRIENSMITHANNMARIE");
  EXPECT_EQ(
      Raw("select coalesce(cast(GuardianID as varchar), 'null') || '|' || DateOfBirth || '|' || ChangeDate" + where),
      "null|1899-12-30 00:00:00|2026-03-10 09:45:00");
  EXPECT_EQ(Raw("select CreateDate" + where), "2026-03-10 09:30:00");

  auto client = TClient::Load(Db(), id);
  EXPECT_EQ(S(client->LastName()), "O'Brien-Smith");
  EXPECT_EQ(S(client->Address()), "Katu 1 A\nFI-00100 Helsinki");
  EXPECT_EQ(S(client->Endochrinology()), "Kilpirauhanen \"vajaa\"");
  EXPECT_EQ(S(client->Traumas()), "a & b < c");
  EXPECT_EQ(client->Gender(), 1);
  EXPECT_EQ(client->MaritalStatus(), 11);
  EXPECT_EQ(client->BloodType(), 8);
  EXPECT_EQ(client->GuardianID(), 0);
  EXPECT_FALSE(IsDateSet(client->DateOfBirth()));
  EXPECT_EQ(client->ChangeDate(), TDateTime::FromDateTime(2026, 3, 10, 9, 45, 0));
  EXPECT_EQ(S(client->FullName()), "O'Brien-Smith, Ann Marie");
  EXPECT_FALSE(client->Modified());
}

/// Loading an ID that does not exist names the ID and changes nothing.
TEST_F(ClientRecord, LoadMissingId) {
  const QString before = Raw("select count(*) from Client");
  try {
    TClient::Load(Db(), 4711);
    FAIL() << "no error";
  } catch (const EKuvoError& e) {
    EXPECT_EQ(S(e.Message()), "Failed to find an existing client with ID 4711");
  }
  EXPECT_EQ(Raw("select count(*) from Client"), before);
  EXPECT_EQ(Raw("select count(*) from ClientChangeLog"), "0");
}

/// Deleting marks the row and logs only deleted 0 -> 1; an edit saved
/// afterwards makes the client an ordinary one again.
TEST_F(ClientRecord, DeleteAndEditAgain) {
  const int id = NewClientId(Db(), "Virtanen", "Aino");
  const QString where = " where ID=" + QString::number(id);
  {
    auto client = TClient::Load(Db(), id);
    SetNow(TDateTime::FromDateTime(2026, 3, 11, 8, 0, 0));
    EXPECT_TRUE(client->Delete());
    EXPECT_TRUE(client->Deleted());
    EXPECT_EQ(Raw("select Deleted || '|' || ChangeDate from Client" + where),
              "1|2026-03-11 08:00:00");
    ASSERT_EQ(client->ChangeList().size(), 2u);  // after the entry of the creation
    EXPECT_EQ(client->ChangeList()[0].Elements(),
              (std::vector<TChangeElement>{{"deleted", "0", "1"}}));
  }
  EXPECT_EQ(Raw("select count(*) from ClientChangeLog"), "2");
  {
    auto client = TClient::Load(Db(), id);
    EXPECT_TRUE(client->Deleted());
    client->SetPhone("040 1");
    client->Save();
    EXPECT_FALSE(client->Deleted());
  }
  EXPECT_EQ(Raw("select Deleted from Client" + where), "0");
}

/// Undo after two edits brings both back and writes them at once; the
/// edits are logged at the undo and their reversion when the record is
/// released.
TEST_F(ClientRecord, UndoAfterTwoEdits) {
  const int id = NewClientId(Db(), "Virtanen", "Aino");
  {
    auto client = TClient::Load(Db(), id);
    client->SetLastName("Korhonen");
    client->SetPhone("040 123");
    client->UndoChanges();
    EXPECT_EQ(S(client->LastName()), "Virtanen");
    EXPECT_EQ(S(client->Phone()), "");
    EXPECT_FALSE(client->Modified());
    EXPECT_EQ(Raw("select LastName from Client where ID=" + QString::number(id)), "Virtanen");
  }
  EXPECT_EQ(Raw("select LastName || '|' || coalesce(Phone, '') from Client where ID=" +
                QString::number(id)),
            "Virtanen|");
  auto client = TClient::Load(Db(), id);
  const auto& changes = client->ChangeList();
  ASSERT_EQ(changes.size(), 3u);  // the creation, the edits, their reversion
  EXPECT_EQ(changes[1].Elements(),
            (std::vector<TChangeElement>{{"lastname", "Virtanen", "Korhonen"},
                                         {"phone", "", "040 123"}}));
  EXPECT_EQ(changes[0].Elements(),
            (std::vector<TChangeElement>{{"lastname", "Korhonen", "Virtanen"},
                                         {"phone", "040 123", ""}}));
}

/// Undo after a delete restores the values from before the delete and
/// leaves the client not deleted.
TEST_F(ClientRecord, UndoAfterDelete) {
  const int id = NewClientId(Db(), "Virtanen", "Aino");
  auto client = TClient::Load(Db(), id);
  client->SetOccupation("opettaja");
  client->Delete();
  client->SetOccupation("rehtori");
  client->UndoChanges();
  EXPECT_FALSE(client->Deleted());
  EXPECT_EQ(S(client->Occupation()), "opettaja");
  client->Save();
  EXPECT_EQ(Raw("select Deleted || '|' || Occupation from Client where ID=" + QString::number(id)),
            "0|opettaja");
}

/// Opening and closing a client without edits writes no entry; changing a
/// last name from empty logs old "" and the new name.
TEST_F(ClientRecord, ChangeLogOnRelease) {
  int id = 0;
  { id = TClient::CreateNew(Db())->ID(); }
  { TClient::Load(Db(), id); }
  EXPECT_EQ(Raw("select count(*) from ClientChangeLog"), "0");
  {
    auto client = TClient::Load(Db(), id);
    client->SetLastName("Mäkinen");
    client->SetGuardianID(7);
    client->SetDateOfBirth(TDateTime::FromDate(1980, 5, 1));
  }
  auto client = TClient::Load(Db(), id);
  EXPECT_EQ(client->GuardianID(), 7);
  ASSERT_EQ(client->ChangeList().size(), 1u);
  EXPECT_EQ(client->ChangeList()[0].Elements(),
            (std::vector<TChangeElement>{{"dateofbirth", "-", "1980-05-01 00:00:00"},
                                         {"lastname", "", "Mäkinen"},
                                         {"guardianid", "0", "7"}}));
}

/// First and last visit dates ignore deleted visits and are empty without
/// visits.
TEST_F(ClientRecord, VisitDates) {
  const int id = NewClientId(Db(), "Virtanen", "Aino");
  EXPECT_FALSE(IsDateSet(TClient::Load(Db(), id)->FirstVisitDate()));
  const QString c = QString::number(id);
  RawExec(
      Path(),
      {"insert into Visit (Deleted, Date, ClientID) values (0, '2025-01-05 00:00:00', " + c + ")",
       "insert into Visit (Deleted, Date, ClientID) values (1, '2024-01-05 00:00:00', " + c + ")",
       "insert into Visit (Deleted, Date, ClientID) values (0, '2025-06-01 00:00:00', " + c + ")",
       "insert into Visit (Deleted, Date, ClientID) values (1, '2026-01-05 00:00:00', " + c + ")"});
  auto client = TClient::Load(Db(), id);
  EXPECT_EQ(S(DateToDb(client->FirstVisitDate())), "2025-01-05 00:00:00");
  EXPECT_EQ(S(DateToDb(client->LastVisitDate())), "2025-06-01 00:00:00");
}

/// LoadMany reads the clients in the order asked, each as Load reads it
/// (its visit dates too); an ID without a row raises as Load does.
TEST_F(ClientRecord, LoadMany) {
  const std::vector<int> ids{NewClientId(Db(), "Virtanen", "Aino"),
                             NewClientId(Db(), "Korhonen", "Matti"),
                             NewClientId(Db(), "Mäkinen", "Liisa")};
  RawExec(Path(), {"insert into Visit (Deleted, Date, ClientID) values (0, '2025-01-05 00:00:00', " +
                   QString::number(ids[1]) + ")"});
  const std::vector<int> asked{ids[2], ids[0], ids[1]};
  const auto clients = TClient::LoadMany(Db(), asked);
  ASSERT_EQ(clients.size(), asked.size());
  for (size_t i = 0; i < asked.size(); ++i) {
    const auto one = TClient::Load(Db(), asked[i]);
    EXPECT_EQ(clients[i]->ID(), asked[i]);
    EXPECT_EQ(clients[i]->CreateDate(), one->CreateDate());
    EXPECT_EQ(clients[i]->FirstVisitDate(), one->FirstVisitDate());
    EXPECT_EQ(clients[i]->LastVisitDate(), one->LastVisitDate());
    for (const auto& field : TClient::LoggedFields()) {
      EXPECT_EQ(LoggedFieldText(clients[i]->Data(), field), LoggedFieldText(one->Data(), field))
          << field.column;
    }
  }
  EXPECT_TRUE(IsDateSet(clients[2]->FirstVisitDate()));
  try {
    TClient::LoadMany(Db(), {ids[0], 4711});
    FAIL() << "no error";
  } catch (const EKuvoError& e) {
    EXPECT_EQ(S(e.Message()), "Failed to find an existing client with ID 4711");
  }
}

/// A failing save raises and keeps the record modified for the next try; a
/// failure while the record is freed is shown, never thrown or lost silently.
TEST_F(ClientRecord, FailingSaveKeepsEdits) {
  const int id = NewClientId(Db(), "Virtanen", "Aino");
  {
    auto client = TClient::Load(Db(), id);
    client->SetLastName("Korhonen");
    Db().Exec(TestsOnServer() ? "set default_transaction_read_only = on" : "pragma query_only = 1");
    EXPECT_THROW(client->Save(), EKuvoError);
    EXPECT_TRUE(client->Modified());
    EXPECT_EQ(S(client->LastName()), "Korhonen");
  }
  ASSERT_EQ(ui.errors.size(), 1);
  EXPECT_TRUE(ui.errors[0].startsWith(TestsOnServer() ? "Virhe: Database error 0 (25006"
                                                       : "Virhe: Database error 8 (SQLITE_READONLY"))
      << S(ui.errors[0]);
  Db().Exec(TestsOnServer() ? "set default_transaction_read_only = off" : "pragma query_only = 0");
  EXPECT_EQ(Raw("select LastName from Client where ID=" + QString::number(id)), "Virtanen");
}

/// Fields set by their log names, as the command-line tool does; a value
/// that is not a number changes nothing.
TEST_F(ClientRecord, SetFieldText) {
  auto client = TClient::CreateNew(Db());
  EXPECT_TRUE(client->SetFieldText("lastname", "Laine"));
  EXPECT_TRUE(client->SetFieldText("gender", "2"));
  EXPECT_TRUE(client->SetFieldText("dateofbirth", "1990-02-03"));
  EXPECT_FALSE(client->SetFieldText("deleted", "1"));
  EXPECT_FALSE(client->SetFieldText("nosuchfield", "x"));
  EXPECT_THROW(client->SetFieldText("bloodtype", "AB+"), EKuvoError);
  EXPECT_EQ(S(client->LastName()), "Laine");
  EXPECT_EQ(client->Gender(), 2);
  EXPECT_EQ(client->BloodType(), 0);
  EXPECT_EQ(client->DateOfBirth(), TDateTime::FromDate(1990, 2, 3));
}

/// The value lists keep their stored order.
TEST(ClientValueLists, Order) {
  EXPECT_EQ(GenderTexts(), (QStringList{"-", "nainen", "mies"}));
  EXPECT_EQ(MaritalStatusTexts(),
            (QStringList{"-", "sinkku", "naimaton", "rekisteröidyssä parisuhteessa", "avoliitossa",
                         "naimisissa", "asumuserossa", "eronnut", "leski", "kihloissa", "mitätöity",
                         "kuollut"}));
  EXPECT_EQ(BloodTypeTexts(), (QStringList{"-", "O+", "O-", "A+", "A-", "B+", "B-", "AB+", "AB-"}));
}

}  // namespace
