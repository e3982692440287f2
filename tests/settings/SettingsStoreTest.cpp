#include "foundation/KuvoError.h"
#include "storage/KuvoDatabase.h"
#include "storage/Settings.h"
#include "storage/Transaction.h"
#include "tests/support/DatabaseFixtures.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

std::string S(const QString& text) { return text.toStdString(); }

class SettingsStore : public testing::Test {
protected:
  void SetUp() override {
    path = folder.Path(QStringLiteral("kuvo.db"));
    database = std::make_unique<TKuvoDatabase>(path);
    database->CreateSchema();
    settings = std::make_unique<TKuvoSettings>(*database);
  }

  TTempFolder folder;
  QString path;
  std::unique_ptr<TKuvoDatabase> database;
  std::unique_ptr<TKuvoSettings> settings;
};

/// Each type is stored in its text form and read back; texts keep quotes
/// and line breaks.
TEST_F(SettingsStore, TypedRoundTrips) {
  const QString address = QStringLiteral("O'Brienin klinikka\nKatu 1 'B'\n00100 Helsinki");
  settings->SetString(SettingKey::CompanyAddress, address);
  settings->SetInt(SettingKey::InterestOnArrears, 1150);
  settings->SetInt(SettingKey::NotificationFee, -500);
  settings->SetBool(SettingKey::VisitTypeFeesMigrated, true);
  settings->SetDate(QStringLiteral("Some'Date"), TDateTime::FromDateTime(2024, 2, 29, 13, 5, 9));

  EXPECT_EQ(settings->GetString(SettingKey::CompanyAddress, QString()), address);
  EXPECT_EQ(settings->GetInt(SettingKey::InterestOnArrears, 0), 1150);
  EXPECT_EQ(settings->GetInt(SettingKey::NotificationFee, 0), -500);
  EXPECT_TRUE(settings->GetBool(SettingKey::VisitTypeFeesMigrated, false));
  EXPECT_EQ(settings->GetDate(QStringLiteral("Some'Date"), kNoDate),
            TDateTime::FromDateTime(2024, 2, 29, 13, 5, 9));

  const auto raw = [&](const char* name) {
    return S(RawValue(path, QStringLiteral("select Data from Settings where Name = '%1'")
                                .arg(QString::fromLatin1(name))));
  };
  EXPECT_EQ(raw("InterestOnArrears"), "1150");
  EXPECT_EQ(raw("NotificationFee"), "-500");
  EXPECT_EQ(raw("VisitTypeFeesMigrated"), "1");
  EXPECT_EQ(raw("Some''Date"), "2024-02-29 13:05:09");
}

/// Missing keys give the caller's default, so the two readers of
/// PaymentDays and InterestOnArrears see different values on a new
/// database; a stored empty text is not missing.
TEST_F(SettingsStore, DefaultsOfMissingKeys) {
  EXPECT_EQ(settings->GetInt(SettingKey::InterestOnArrears, SettingDefault::InterestOnArrearsOnScreen),
            950);
  EXPECT_EQ(settings->GetInt(SettingKey::InterestOnArrears,
                             SettingDefault::InterestOnArrearsInCalculation),
            0);
  EXPECT_EQ(settings->GetInt(SettingKey::PaymentDays, SettingDefault::PaymentDaysOnScreen), 0);
  EXPECT_EQ(settings->GetInt(SettingKey::PaymentDays, SettingDefault::PaymentDaysForNewInvoice), 14);
  EXPECT_EQ(S(settings->GetString(SettingKey::ImportDateFormat, SettingDefault::ImportDateFormat)),
            "d.m.y");
  EXPECT_TRUE(settings->GetBool(SettingKey::VisitTypeFeesMigrated, true));
  EXPECT_EQ(settings->GetDate(QStringLiteral("NoSuchDate"), kNoDate), kNoDate);

  settings->SetString(SettingKey::CompanyName, QString());
  EXPECT_EQ(S(settings->GetString(SettingKey::CompanyName, QStringLiteral("default"))), "");
  settings->SetRecheckInterval(0);  // the row comes from another connection
  RawExec(path, {QStringLiteral("insert into Settings (Name, Data) values ('NullData', NULL)")});
  EXPECT_EQ(S(settings->GetString(QStringLiteral("NullData"), QStringLiteral("default"))), "");
}

/// The rows are read once and kept: reads then cost no statement; every
/// settings object on the connection sees a write at once, another
/// program's write is seen at the next look at the file, and a write whose
/// transaction is rolled back is forgotten.
TEST_F(SettingsStore, KeptUntilChanged) {
  settings->SetString(SettingKey::CompanyName, QStringLiteral("Äijälän hoitola"));
  const qint64 before = database->StatementCount();
  for (int i = 0; i < 100; ++i) {
    EXPECT_EQ(S(settings->GetString(SettingKey::CompanyName, QString())), "Äijälän hoitola");
    settings->GetInt(SettingKey::PaymentDays, 14);
  }
  EXPECT_EQ(database->StatementCount(), before);

  TKuvoSettings other(*database);
  other.SetString(SettingKey::CompanyName, QStringLiteral("Toinen"));
  EXPECT_EQ(S(settings->GetString(SettingKey::CompanyName, QString())), "Toinen");

  settings->SetRecheckInterval(0);
  RawExec(path, {QStringLiteral("update Settings set Data = 'Kolmas' where Name = 'CompanyName'")});
  EXPECT_EQ(S(settings->GetString(SettingKey::CompanyName, QString())), "Kolmas");

  {
    TTransaction transaction(*database);
    settings->SetString(SettingKey::CompanyName, QStringLiteral("Perutaan"));
    EXPECT_EQ(S(other.GetString(SettingKey::CompanyName, QString())), "Perutaan");
  }
  EXPECT_EQ(S(settings->GetString(SettingKey::CompanyName, QString())), "Kolmas");
}

/// Names are exact: another case is another key.
TEST_F(SettingsStore, NamesAreCaseSensitive) {
  settings->SetInt(SettingKey::PaymentDays, 21);
  EXPECT_EQ(settings->GetInt(QStringLiteral("paymentdays"), 7), 7);
}

/// Integers and booleans that are not integers raise a conversion error;
/// a boolean is true only for 1.
TEST_F(SettingsStore, ConversionErrors) {
  const struct {
    const char* stored;
    bool throws;
    bool asBool;
  } cases[] = {{"1", false, true}, {"0", false, false}, {"2", false, false},
               {"-1", false, false}, {"yes", true, false}, {"", true, false},
               {"1.5", true, false}};
  for (const auto& c : cases) {
    settings->SetString(SettingKey::ImportSkippedRows, QString::fromLatin1(c.stored));
    if (c.throws) {
      try {
        settings->GetInt(SettingKey::ImportSkippedRows, 1);
        ADD_FAILURE() << c.stored;
      } catch (const EKuvoError& e) {
        EXPECT_EQ(S(e.Message()), "'" + std::string(c.stored) + "' is not a valid integer value");
      }
      EXPECT_THROW(settings->GetBool(SettingKey::ImportSkippedRows, true), EKuvoError);
    } else {
      EXPECT_EQ(settings->GetBool(SettingKey::ImportSkippedRows, true), c.asBool) << c.stored;
    }
  }
}

/// Writing a key again leaves one row with the last value; a write that
/// the database refuses leaves the previous value in place.
TEST_F(SettingsStore, RewritesAndFailedWrites) {
  settings->SetString(SettingKey::CompanyName, QStringLiteral("Ensimmäinen"));
  settings->SetString(SettingKey::CompanyName, QStringLiteral("Toinen"));
  EXPECT_EQ(S(RawValue(path, QStringLiteral("select count(*) from Settings where Name = "
                                            "'CompanyName'"))),
            "1");
  EXPECT_EQ(S(settings->GetString(SettingKey::CompanyName, QString())), "Toinen");

  RawExec(path, {QStringLiteral("create trigger RefuseInsert before insert on Settings when "
                                "new.Data = 'refused' begin select raise(abort, 'no'); end")});
  EXPECT_THROW(settings->SetString(SettingKey::CompanyName, QStringLiteral("refused")), EKuvoError);
  EXPECT_EQ(S(settings->GetString(SettingKey::CompanyName, QString())), "Toinen");
}

}  // namespace
