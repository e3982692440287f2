#include "invoicing/Invoices.h"
#include "tests/invoicing/InvoicingFixture.h"
#include "tests/records/RecordKinds.h"

#include <map>
#include <span>

namespace {

class InvoiceHostileValues : public TInvoicingTest {
protected:
  // An invoice whose client's names, visit reason and reference number all
  // hold the text.
  int AddSearchedInvoice(const QString& text) {
    const int clientId = AddClient(text, text);
    const int visitId = AddVisit(clientId, TDateTime::FromDateTime(2026, 3, 2, 0, 0, 0), 5000, 0, 0,
                                 QStringLiteral("Hoito"), text);
    return SavedInvoice(clientId, {visitId}, isSent, text);
  }

  QList<int> Found(void (TInvoices::*set)(const QString&), const QString& term) {
    TInvoices invoices(Db());
    invoices.Clear();
    (invoices.*set)(term);
    invoices.Search(istName, true);
    QList<int> ids;
    for (int row = 0; row < invoices.Count(); ++row) {
      ids << invoices.ID(row);
    }
    return ids;
  }
};

struct TInvoiceTerm {
  const char* name;
  void (TInvoices::*set)(const QString&);
};
const TInvoiceTerm kInvoiceTerms[] = {
    {"name", &TInvoices::SetName},
    {"visit reason", &TInvoices::SetVisitReason},
    {"reference", &TInvoices::SetReferenceNumber},
};

// The reference term is compared with the stored reference without its
// blanks.
QString TermFor(const TInvoiceTerm& term, const QString& text) {
  return term.set == &TInvoices::SetReferenceNumber ? QString(text).remove(QLatin1Char(' ')) : text;
}

/// Every text field of an invoice keeps each hostile text exactly through
/// save and load, and its change log gives it back as the new value of one
/// entry and the old value of the next.
TEST_F(InvoiceHostileValues, TextFields) {
  for (const THostileText& hostile : HostileTexts()) {
    SCOPED_TRACE(hostile.name);
    CheckTextFieldsRoundTrip<TInvoiceKind>(Db(), hostile.text);
  }
}

/// Each hostile text, as the name, visit reason or reference term, finds
/// the invoice that holds it and raises nothing.
TEST_F(InvoiceHostileValues, SearchTermsFindTheirInvoice) {
  std::vector<int> ids;
  for (const THostileText& hostile : HostileTexts()) {
    ids.push_back(AddSearchedInvoice(hostile.text));
  }
  for (size_t i = 0; i < HostileTexts().size(); ++i) {
    SCOPED_TRACE(HostileTexts()[i].name);
    for (const TInvoiceTerm& term : kInvoiceTerms) {
      SCOPED_TRACE(term.name);
      QList<int> found;
      EXPECT_NO_THROW(found = Found(term.set, TermFor(term, HostileTexts()[i].text)));
      EXPECT_TRUE(found.contains(ids[i]));
    }
  }
  EXPECT_EQ(Raw("select count(*) from Invoice"), QString::number(ids.size()));
}

// The reference is compared whole: "%" and "_" are characters like any
// other.
const TWildcardCase kReferenceCases[] = {
    {"50%alennus", {"50% alennus"}},
    {"a_b", {"a_b"}},
    {"%100", {"%100"}},
    {"%", {}},
    {"_x", {"_x"}},
};

/// A term with "%" or "_" finds only the invoices that hold those
/// characters; in names and reasons they are dropped with the rest of the
/// punctuation.
TEST_F(InvoiceHostileValues, WildcardsInTermsMatchLiterally) {
  std::map<int, QString> stored;
  for (const char* row : kWildcardRows) {
    stored[AddSearchedInvoice(QString::fromUtf8(row))] = QString::fromUtf8(row);
  }
  for (const TInvoiceTerm& term : kInvoiceTerms) {
    const QLatin1String name(term.name);
    std::span<const TWildcardCase> cases = kReferenceCases;
    if (name == QLatin1String("name")) {
      cases = kNormalisedNameCases;
    } else if (name == QLatin1String("visit reason")) {
      cases = kNormalisedReasonCases;
    }
    for (const TWildcardCase& wildcardCase : cases) {
      SCOPED_TRACE(std::string(term.name) + " " + wildcardCase.term);
      QStringList found;
      for (const int id : Found(term.set, QString::fromUtf8(wildcardCase.term))) {
        found << stored[id];
      }
      EXPECT_EQ(InWildcardRowOrder(found), wildcardCase.found);
      EXPECT_EQ(found.size(), wildcardCase.found.size());
    }
  }
}

}  // namespace
