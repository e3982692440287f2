#pragma once

// The three logged records (client, visit, invoice) made and loaded the
// same way, for tests that walk every logged field of each; and texts in
// which storage, XML or LIKE patterns could read more than the characters.

#include "invoicing/Invoice.h"
#include "records/ChangeLog.h"
#include "records/Client.h"
#include "records/Visit.h"
#include "storage/KuvoDatabase.h"
#include "tests/support/DatabaseFixtures.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <span>
#include <type_traits>
#include <vector>

struct TClientKind {
  using Record = TClient;
  using Data = TClientData;
  static std::unique_ptr<TClient> Create(TKuvoDatabase& database) {
    return TClient::CreateNew(database);
  }
};

struct TVisitKind {
  using Record = TVisit;
  using Data = TVisitData;
  static std::unique_ptr<TVisit> Create(TKuvoDatabase& database) {
    return TVisit::CreateNew(database, TClient::CreateNew(database)->ID());
  }
};

struct TInvoiceKind {
  using Record = TInvoice;
  using Data = TInvoiceData;
  static std::unique_ptr<TInvoice> Create(TKuvoDatabase& database) {
    const std::unique_ptr<TClient> client = TClient::CreateNew(database);
    const int visitId = TVisit::CreateNew(database, client->ID())->ID();
    return TInvoice::CreateNew(database, client.get(), {visitId});
  }
};

template <typename TData>
bool IsTextField(const TLoggedField<TData>& field) {
  return std::holds_alternative<QString TData::*>(field.member);
}

// Equal texts; otherwise where they first differ (a megabyte of text is not
// printed whole).
inline ::testing::AssertionResult SameText(const QString& actual, const QString& expected) {
  if (actual == expected) {
    return ::testing::AssertionSuccess();
  }
  qsizetype at = 0;
  while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) {
    ++at;
  }
  return ::testing::AssertionFailure()
         << "lengths " << actual.size() << " and " << expected.size() << ", first difference at "
         << at << ": \"" << actual.mid(at, 40).toStdString() << "\" instead of \""
         << expected.mid(at, 40).toStdString() << '"';
}

struct THostileText {
  const char* name;
  QString text;
};

// Quotes, backslashes, LIKE and GLOB wildcards, a NUL inside a text, a
// megabyte of text, characters outside the basic plane, Finnish letters,
// line breaks, tabs and blanks at both ends.
inline const std::vector<THostileText>& HostileTexts() {
  static const std::vector<THostileText> texts = [] {
    QString megabyte;
    megabyte.reserve(1 << 20);
    while (megabyte.size() < (1 << 20)) {
      megabyte += QStringLiteral("Pitkä teksti 'x' \"y\" 100% a_b\\c\n");
    }
    megabyte.truncate(1 << 20);
    std::vector<THostileText> all{
        {"single quote", QStringLiteral("O'Brien ''")},
        {"double quote", QStringLiteral("\"Juha\" \"\"")},
        {"statement in quotes", QStringLiteral("x'); drop table Client; --")},
        {"backslashes", QStringLiteral("C:\\temp\\ \\\\ \\")},
        {"percent", QStringLiteral("100% %")},
        {"underscore", QStringLiteral("a_b __")},
        {"glob characters", QStringLiteral("*?[a-z] [")},
        {"NUL inside", QStringLiteral("ennen") + QChar(0) + QStringLiteral("jälkeen")},
        {"megabyte", megabyte},
        {"emoji", QStringLiteral("😀 👍🏽 🇫🇮")},
        {"Finnish letters", QStringLiteral("ÄÅÖ äåö Ärrä")},
        {"line breaks and tabs", QStringLiteral("yksi\nkaksi\r\nkolme\rneljä\tviisi\t")},
        {"blanks at both ends", QStringLiteral("  keskellä  ")},
    };
    // A server cannot store a NUL in a text; it refuses such a text whole
    // (storage_pg_connection_test).
    if (TestsOnServer()) {
      std::erase_if(all, [](const THostileText& text) { return text.text.contains(QChar(0)); });
    }
    return all;
  }();
  return texts;
}

// The text fields of the record kind that CheckTextFieldsRoundTrip fills
// with the text: all of them, but for a long text only the first and the
// last (every text field is read and written by the same code; a megabyte
// in each of thirty fields would only add time).
template <typename TData>
std::vector<const TLoggedField<TData>*> FilledTextFields(
    std::span<const TLoggedField<TData>> fields, const QString& text) {
  std::vector<const TLoggedField<TData>*> filled;
  for (const TLoggedField<TData>& field : fields) {
    if (IsTextField(field)) {
      filled.push_back(&field);
    }
  }
  if (text.size() > 65536 && filled.size() > 2) {
    filled = {filled.front(), filled.back()};
  }
  return filled;
}

// Sets the text fields of a new record of the kind to the text, saves and
// releases it, reads it back in a new record and compares them; then
// empties them and checks the change log: the newest entry has the text as
// each field's old value, the one before as its new value.
template <typename TKind>
void CheckTextFieldsRoundTrip(TKuvoDatabase& database, const QString& text) {
  using TData = typename TKind::Data;
  using TRecord = typename TKind::Record;
  const auto fields = FilledTextFields<TData>(TRecord::LoggedFields(), text);
  int id = 0;
  {
    auto record = TKind::Create(database);
    for (const TLoggedField<TData>* field : fields) {
      ASSERT_TRUE(record->SetFieldText(QLatin1String(field->logName), text));
    }
    record->Save();
    record->Release();
    id = record->ID();
  }
  {
    auto loaded = TRecord::Load(database, id);
    for (const TLoggedField<TData>* field : fields) {
      EXPECT_TRUE(SameText(LoggedFieldText(loaded->Data(), *field), text)) << field->logName;
      loaded->SetFieldText(QLatin1String(field->logName), QString());
    }
    loaded->Save();
    loaded->Release();
  }
  auto again = TRecord::Load(database, id);
  const auto& entries = again->ChangeList();
  ASSERT_GE(entries.size(), 2u);
  const std::vector<TChangeElement> emptied = entries[0].Elements();
  const std::vector<TChangeElement> filled = entries[1].Elements();
  for (const TLoggedField<TData>* field : fields) {
    const auto named = [field](const TChangeElement& element) {
      return element.name == QLatin1String(field->logName);
    };
    const auto oldValue = std::find_if(emptied.begin(), emptied.end(), named);
    const auto newValue = std::find_if(filled.begin(), filled.end(), named);
    ASSERT_NE(oldValue, emptied.end()) << field->logName;
    ASSERT_NE(newValue, filled.end()) << field->logName;
    EXPECT_TRUE(SameText(oldValue->oldValue, text)) << field->logName;
    EXPECT_TRUE(SameText(oldValue->newValue, QString())) << field->logName;
    EXPECT_TRUE(SameText(newValue->newValue, text)) << field->logName;
  }
}

// Stored texts for the wildcard cases: a term matches these by their own
// characters only.
inline const char* const kWildcardRows[] = {
    "50% alennus", "50 alennus", "50x alennus", "a_b", "axb", "a\\b", "ab", "%100", "_x"};

struct TWildcardCase {
  const char* term;
  QStringList found;  // in kWildcardRows order
};

// Names and reasons are normalised first, which drops the punctuation: "a_b"
// looks for "AB".
inline const TWildcardCase kNormalisedNameCases[] = {
    {"a_b", {"a_b", "a\\b", "ab"}},
    {"50%", {"50% alennus", "50 alennus", "50x alennus"}},
    {"%10", {"%100"}},
};
inline const TWildcardCase kNormalisedReasonCases[] = {
    {"_b", {"a_b", "axb", "a\\b", "ab"}},
    {"0%a", {"50% alennus", "50 alennus"}},
    {"%10", {"%100"}},
};

// The found texts in kWildcardRows order.
inline QStringList InWildcardRowOrder(const QStringList& found) {
  QStringList ordered;
  for (const char* row : kWildcardRows) {
    if (found.contains(QString::fromUtf8(row))) {
      ordered << QString::fromUtf8(row);
    }
  }
  return ordered;
}
