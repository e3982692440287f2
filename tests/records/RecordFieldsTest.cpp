#include "tests/records/RecordKinds.h"
#include "tests/records/RecordsFixture.h"

#include <QSet>

namespace {

// A value of the field's type that no new record holds, different for
// every field, so that a column read into or written from the wrong field
// shows too.
template <typename TData>
QString NonDefaultText(const TLoggedField<TData>& field, int index) {
  return std::visit(
      [&field, index](auto member) -> QString {
        using TValue = std::remove_cvref_t<decltype(std::declval<TData>().*member)>;
        if constexpr (std::is_same_v<TValue, bool>) {
          return QStringLiteral("1");
        } else if constexpr (std::is_same_v<TValue, int>) {
          return QString::number(1000 + index);
        } else if constexpr (std::is_same_v<TValue, TDateTime>) {
          return DateToDb(
              TDateTime::FromDateTime(2021, 1 + index % 12, 1 + index % 28, 8, index % 60, 30));
        } else {
          return QString::fromLatin1(field.logName) + QStringLiteral(" value");
        }
      },
      field.member);
}

template <typename TKind>
class RecordFields : public TRecordsTest {};

using TRecordKinds = ::testing::Types<TClientKind, TVisitKind, TInvoiceKind>;
TYPED_TEST_SUITE(RecordFields, TRecordKinds);

/// Every logged field (but the deleted mark) set to a value of its type
/// that differs from the default is saved, read back by a new record
/// exactly, and named in the change-log entry the edit writes.
TYPED_TEST(RecordFields, EveryFieldSavedLoadedAndLogged) {
  using TData = typename TypeParam::Data;
  const auto fields = TypeParam::Record::LoggedFields();
  auto record = TypeParam::Create(this->Db());
  QSet<QString> changed;
  int index = 0;
  for (const TLoggedField<TData>& field : fields) {
    const QString name = QString::fromLatin1(field.logName);
    if (name == QLatin1String("deleted")) {
      EXPECT_FALSE(record->SetFieldText(name, QStringLiteral("1")));
      continue;
    }
    const QString text = NonDefaultText(field, index++);
    ASSERT_NE(text, LoggedFieldText(TData(), field)) << field.logName;
    ASSERT_TRUE(record->SetFieldText(name, text)) << field.logName;
    ASSERT_EQ(S(LoggedFieldText(record->Data(), field)), S(text)) << field.logName;
    changed.insert(name);
  }
  record->Save();
  record->Release();
  const TData written = record->Data();
  const int id = record->ID();
  record.reset();

  auto loaded = TypeParam::Record::Load(this->Db(), id);
  EXPECT_FALSE(loaded->Deleted());
  for (const TLoggedField<TData>& field : fields) {
    EXPECT_EQ(S(LoggedFieldText(loaded->Data(), field)), S(LoggedFieldText(written, field)))
        << field.logName;
  }
  const auto& entries = loaded->ChangeList();
  ASSERT_FALSE(entries.empty());
  QSet<QString> logged;
  for (const TChangeElement& element : entries.front().Elements()) {
    logged.insert(element.name);
    if (const TLoggedField<TData>* field = FindLoggedField<TData>(fields, element.name)) {
      EXPECT_EQ(S(element.newValue), S(LoggedFieldText(written, *field))) << S(element.name);
    }
  }
  EXPECT_EQ(logged, changed);
}

}  // namespace
