#include "printouts/Reports.h"
#include "records/Attachments.h"
#include "records/Clients.h"
#include "records/VisitType.h"
#include "storage/Settings.h"
#include "tests/records/RecordKinds.h"
#include "tests/records/RecordsFixture.h"

#include <algorithm>
#include <map>
#include <span>

namespace {

class HostileValues : public TRecordsTest {
protected:
  // A second connection, with settings rows of its own, for reading back
  // what is stored rather than what this connection remembers.
  std::unique_ptr<TKuvoDatabase> Reader() { return Db().Clone(); }
};

/// Every text field of a client and of a visit keeps each hostile text
/// exactly through save and load, and the change log gives it back as the
/// new value of one entry and the old value of the next.
TEST_F(HostileValues, ClientAndVisitTextFields) {
  for (const THostileText& hostile : HostileTexts()) {
    SCOPED_TRACE(hostile.name);
    CheckTextFieldsRoundTrip<TClientKind>(Db(), hostile.text);
    CheckTextFieldsRoundTrip<TVisitKind>(Db(), hostile.text);
  }
}

/// An attachment's description, a visit type's name and description, a
/// setting's name and value and a report template's name and text are
/// stored exactly as given.
TEST_F(HostileValues, AttachmentVisitTypeSettingAndTemplate) {
  const int clientId = TClient::CreateNew(Db())->ID();
  const QString file = m_folder.Path(QStringLiteral("liite.txt"));
  WriteFile(file, "sisältö");
  TAttachments attachments(Db());
  TReports reports(Db());
  for (const THostileText& hostile : HostileTexts()) {
    SCOPED_TRACE(hostile.name);
    const QString& text = hostile.text;
    const std::unique_ptr<TKuvoDatabase> reader = Reader();

    const int added = attachments.AddToClient(clientId, text, file);
    const int changed = attachments.AddToClient(clientId, QStringLiteral("vanha"), file);
    attachments.SetDescription(changed, text);
    TAttachments stored(*reader);
    ASSERT_TRUE(stored.List(clientId, 0));
    std::map<int, QString> descriptions;
    for (int row = 0; row < stored.Count(); ++row) {
      descriptions[stored.ID(row)] = stored.Description(row);
    }
    EXPECT_TRUE(SameText(descriptions[added], text));
    EXPECT_TRUE(SameText(descriptions[changed], text));

    TVisitType type(Db());
    type.SetName(text);
    type.SetDescription(text);
    type.Save();
    const TVisitType loadedType(*reader, type.ID());
    EXPECT_TRUE(SameText(loadedType.Name(), text));
    EXPECT_TRUE(SameText(loadedType.Description(), text));
    TVisitTypes types(*reader);
    types.Query(false);
    const int row = types.RowOfID(type.ID());
    ASSERT_GE(row, 0);
    EXPECT_TRUE(SameText(types.Name(row), text));
    EXPECT_TRUE(SameText(types.Description(row), text));

    TKuvoSettings(Db()).SetString(text, text);
    EXPECT_TRUE(SameText(TKuvoSettings(*reader).GetString(text, QStringLiteral("ei")), text));

    reports.AddReport(ReportKind::Client, text);
    const int index = reports.ReportCount(ReportKind::Client) - 1;
    reports.SetReportData(ReportKind::Client, index, text);
    const TReports storedReports(*reader);
    EXPECT_TRUE(SameText(storedReports.ReportName(ReportKind::Client, index), text));
    EXPECT_TRUE(SameText(storedReports.ReportData(ReportKind::Client, index), text));
    EXPECT_TRUE(SameText(storedReports.ListNames(ReportKind::Client).constLast(), text));
  }
}

// The client search terms, each with the client fields it is asked of.
struct TClientTerm {
  const char* name;
  void (TClients::*set)(const QString&);
};
const TClientTerm kClientTerms[] = {
    {"name", &TClients::SetName},
    {"phone", &TClients::SetPhone},
    {"email", &TClients::SetEmail},
    {"address", &TClients::SetAddress},
    {"identity number", &TClients::SetIdentityNumber},
    {"occupation", &TClients::SetOccupation},
    {"visit reason", &TClients::SetVisitReason},
};

// A client whose searched fields (and the reason of its one visit) all hold
// the text.
int AddSearchedClient(TKuvoDatabase& database, const QString& text) {
  auto client = TClient::CreateNew(database);
  for (const char* field :
       {"lastname", "firstnames", "phone", "email", "address", "identitynumber", "occupation"}) {
    client->SetFieldText(QLatin1String(field), text);
  }
  client->Save();
  auto visit = TVisit::CreateNew(database, client->ID());
  visit->SetReason(text);
  visit->Save();
  return client->ID();
}

QList<int> FoundClients(TKuvoDatabase& database, const TClientTerm& term, const QString& text) {
  TClients clients(database);
  (clients.*term.set)(text);
  clients.Search(cstName, true);
  QList<int> ids;
  for (int row = 0; row < clients.Count(); ++row) {
    ids << clients.ID(row);
  }
  return ids;
}

/// Each hostile text, as any client search term, finds the client that
/// holds it and raises nothing: values reach the engine as data, and a
/// term too long for a LIKE pattern is still compared, to its last
/// character.
TEST_F(HostileValues, ClientSearchTermsFindTheirClient) {
  std::vector<int> ids;
  for (const THostileText& hostile : HostileTexts()) {
    ids.push_back(AddSearchedClient(Db(), hostile.text));
  }
  // The megabyte with its last letter changed.
  QString nearly = std::max_element(HostileTexts().begin(), HostileTexts().end(),
                                    [](const THostileText& a, const THostileText& b) {
                                      return a.text.size() < b.text.size();
                                    })
                       ->text;
  qsizetype last = nearly.size() - 1;
  while (!nearly.at(last).isLetter()) {
    --last;
  }
  nearly[last] = QLatin1Char('7');
  const int nearlyId = AddSearchedClient(Db(), nearly);
  for (size_t i = 0; i < HostileTexts().size(); ++i) {
    SCOPED_TRACE(HostileTexts()[i].name);
    const QString& text = HostileTexts()[i].text;
    for (const TClientTerm& term : kClientTerms) {
      SCOPED_TRACE(term.name);
      QList<int> found;
      EXPECT_NO_THROW(found = FoundClients(Db(), term, text));
      EXPECT_TRUE(found.contains(ids[i]));
      if (text.size() == nearly.size()) {
        EXPECT_FALSE(found.contains(nearlyId));
      }
    }
  }
  EXPECT_EQ(Raw("select count(*) from Client"), QString::number(ids.size() + 1));
}

// The prefix terms compare "%", "_" and "\" as themselves.
const TWildcardCase kPrefixCases[] = {
    {"50%", {"50% alennus"}}, {"a_", {"a_b"}}, {"a\\", {"a\\b"}},
    {"%", {"%100"}},          {"_", {"_x"}},   {"a", {"a_b", "axb", "a\\b", "ab"}},
};
/// A term with "%", "_" or "\" finds only the clients whose field holds
/// those characters in that place; in names and reasons they are dropped
/// with the rest of the punctuation.
TEST_F(HostileValues, WildcardsInClientTermsMatchLiterally) {
  std::map<int, QString> stored;
  for (const char* row : kWildcardRows) {
    stored[AddSearchedClient(Db(), QString::fromUtf8(row))] = QString::fromUtf8(row);
  }
  const auto check = [&](const TClientTerm& term, const TWildcardCase& wildcardCase) {
    SCOPED_TRACE(std::string(term.name) + " " + wildcardCase.term);
    QStringList found;
    for (const int id : FoundClients(Db(), term, QString::fromUtf8(wildcardCase.term))) {
      found << stored[id];
    }
    EXPECT_EQ(InWildcardRowOrder(found), wildcardCase.found);
    EXPECT_EQ(found.size(), wildcardCase.found.size());
  };
  for (const TClientTerm& term : kClientTerms) {
    const QLatin1String name(term.name);
    std::span<const TWildcardCase> cases = kPrefixCases;
    if (name == QLatin1String("name")) {
      cases = kNormalisedNameCases;
    } else if (name == QLatin1String("visit reason")) {
      cases = kNormalisedReasonCases;
    }
    for (const TWildcardCase& wildcardCase : cases) {
      check(term, wildcardCase);
    }
  }
}

}  // namespace
