#include "records/ChangeLog.h"
#include "records/Client.h"
#include "records/Visit.h"
#include "tests/records/RecordsFixture.h"

namespace {

using ChangeLog = TRecordsTest;

/// The entry document: declaration, root with the ID, one element per
/// changed field on its own line indented by two spaces.
TEST(ChangeDocument, Layout) {
  TChangeDocument document("client", 12);
  document.Compare("lastname", "", "Virtanen");
  document.Compare("phone", "040", "040");
  document.Compare("guardianid", "0", "3");
  EXPECT_EQ(S(document.ToXml()),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<client id=\"12\">\n"
            "  <lastname old=\"\" new=\"Virtanen\"/>\n"
            "  <guardianid old=\"0\" new=\"3\"/>\n"
            "</client>\n");
  EXPECT_TRUE(TChangeDocument("visit", 1).IsEmpty());
}

/// A text with a quote, an apostrophe, an ampersand, angle brackets, a tab
/// and line breaks is stored and shown back unchanged, in the client's and
/// the visit's change texts.
TEST_F(ChangeLog, SpecialCharactersSurvive) {
  const QString text = "Hän sanoi \"ei\" & 'ehkä' <x>\tsarake\r\ntoinen rivi\nkolmas";
  int clientId = 0;
  {
    auto client = TClient::CreateNew(Db());
    clientId = client->ID();
    client->SetAdditionalInfo(text);
  }
  auto client = TClient::Load(Db(), clientId);
  EXPECT_EQ(client->AdditionalInfo(), text);
  ASSERT_EQ(client->ChangeList().size(), 1u);
  const TClientChange& change = client->ChangeList()[0];
  EXPECT_EQ(change.Elements(), (std::vector<TChangeElement>{{"additionalinfo", "", text}}));
  EXPECT_EQ(change.ChangeText(), " additionalinfo:  --> " + text + " \r\n");
  EXPECT_TRUE(change.UserName().isEmpty());
  // The stored document keeps the line breaks as character references.
  EXPECT_TRUE(Raw("select Data from ClientChangeLog").contains("&#13;&#10;toinen rivi&#10;kolmas"));

  int visitId = 0;
  {
    auto visit = TVisit::CreateNew(Db(), clientId);
    visitId = visit->ID();
    visit->SetReason(text);
  }
  auto visit = TVisit::Load(Db(), visitId);
  ASSERT_EQ(visit->ChangeList().size(), 1u);
  EXPECT_EQ(visit->ChangeList()[0].ChangeText(),
            " date: -, --> 2026-03-10 00:00:00 \r\n reason: , --> " + text + " \r\n");
}

/// Values with characters XML cannot hold (pasted from word processors)
/// are kept exactly: saved, shown in the history and rolled back to.
TEST_F(ChangeLog, CharactersXmlCannotHoldRoundTrip) {
  const QString values[] = {
      QString("ennen\vjälkeen"),
      QString("sivu\fvaihto"),
      QString("a") + QChar(0x0001) + "b",
      QString("loppu") + QChar(0xFFFE),
      QString("tavallinen, mutta ") + QChar(0x1F600),
  };
  for (const QString& value : values) {
    int visitId = 0;
    {
      auto visit = TVisit::CreateNew(Db(), TClient::CreateNew(Db())->ID());
      visitId = visit->ID();
      visit->SetReason(value);
    }
    {
      auto visit = TVisit::Load(Db(), visitId);
      EXPECT_EQ(visit->Reason(), value);
      visit->SetReason("muuta");
    }
    auto visit = TVisit::Load(Db(), visitId);
    ASSERT_EQ(visit->ChangeList().size(), 2u);
    EXPECT_EQ(visit->ChangeList()[0].Elements()[0], (TChangeElement{"reason", value, "muuta"}));
    EXPECT_TRUE(visit->ChangeList()[1].ChangeText().contains(value));
    EXPECT_TRUE(visit->RestoreState(1));
    EXPECT_EQ(TVisit::Load(Db(), visitId)->Reason(), value) << S(value);
  }
  // An entry of the earlier form still reads.
  EXPECT_EQ(TChangeEntry(TDateTime(), "<client id=\"1\"><lastname old=\"a\" new=\"b\"/></client>")
                .Elements(),
            (std::vector<TChangeElement>{{"lastname", "a", "b"}}));
}

/// Entries come newest first, entries of one second in the reverse order
/// of writing; the date is the database's own timestamp.
TEST_F(ChangeLog, NewestFirst) {
  const int id = TClient::CreateNew(Db())->ID();
  for (const char* name : {"A", "B", "C"}) {
    auto client = TClient::Load(Db(), id);
    client->SetLastName(name);
  }
  RawExec(Path(), {"update ClientChangeLog set Date = '2000-01-01 12:00:00' where ID = 1"});
  auto client = TClient::Load(Db(), id);
  const auto& changes = client->ChangeList();
  ASSERT_EQ(changes.size(), 3u);
  EXPECT_EQ(S(changes[0].Elements()[0].newValue), "C");
  EXPECT_EQ(S(changes[1].Elements()[0].newValue), "B");
  EXPECT_EQ(S(changes[2].Elements()[0].newValue), "A");
  EXPECT_EQ(S(DateToDb(changes[2].Date())), "2000-01-01 12:00:00");
}

/// The list read earlier is read again once the record writes an entry.
TEST_F(ChangeLog, ListFollowsOwnEntries) {
  auto client = TClient::CreateNew(Db());
  EXPECT_TRUE(client->ChangeList().empty());
  client->SetLastName("Laine");
  client->Delete();
  EXPECT_EQ(client->ChangeList().size(), 1u);
}

/// An entry that is not XML raises the parser's error when its elements are
/// read; its change text says it cannot be read.
TEST_F(ChangeLog, BrokenEntry) {
  const int id = TClient::CreateNew(Db())->ID();
  RawExec(Path(), {"insert into ClientChangeLog (ClientID, Data) values (" + QString::number(id) +
                   ", 'this is <not xml')"});
  auto client = TClient::Load(Db(), id);
  ASSERT_EQ(client->ChangeList().size(), 1u);
  EXPECT_THROW(client->ChangeList()[0].Elements(), EKuvoError);
  EXPECT_TRUE(client->ChangeList()[0].ChangeText().contains("muutosmerkintää ei voi lukea"));
}

/// The three change texts differ only in their separator.
TEST(ChangeEntry, Separators) {
  TChangeDocument document("invoice", 5);
  document.Compare("status", "0", "1");
  const TChangeEntry entry(TDateTime(), document.ToXml());
  EXPECT_EQ(S(TClientChange(entry).ChangeText()), " status: 0 --> 1 \r\n");
  EXPECT_EQ(S(TInvoiceChange(entry).ChangeText()), " status: 0 --> 1 \r\n");
  EXPECT_EQ(S(TVisitChange(entry).ChangeText()), " status: 0, --> 1 \r\n");
}

/// Text forms of values, and reading an integer back.
TEST(ChangeEntry, ValueTexts) {
  EXPECT_EQ(S(LogText(true)), "1");
  EXPECT_EQ(S(LogText(-250)), "-250");
  EXPECT_EQ(S(LogText(TDateTime())), "-");
  EXPECT_EQ(S(LogText(TDateTime::FromDateTime(2026, 1, 2, 3, 4, 5))), "2026-01-02 03:04:05");
  EXPECT_EQ(LogTextToInteger(" 42"), 42);
  try {
    LogTextToInteger("4,5");
    FAIL();
  } catch (const EKuvoError& e) {
    EXPECT_EQ(S(e.Message()), "'4,5' is not a valid integer value");
  }
}

}  // namespace
