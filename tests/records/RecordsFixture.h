#pragma once

#include "records/Visit.h"
#include "storage/DatabaseStartup.h"
#include "storage/KuvoDatabase.h"
#include "tests/support/DatabaseFixtures.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

inline std::string S(const QString& text) {
  return text.toStdString();
}

// A new database made by the start-up sequence in a temporary folder, with
// the clock fixed and every message recorded.
class TRecordsTest : public ::testing::Test {
protected:
  TRecordsTest() : m_clock(TDateTime::FromDateTime(2026, 3, 10, 9, 30, 0)) {
    m_path = TestDatabase(m_folder.Path(QStringLiteral("kuvo.db")));
    TOpenAtStartResult start = OpenAtStart(m_path, [](TKuvoDatabase& db) {
      TKuvoDatabase::TRetryPolicy policy;
      policy.sleeper = [](std::chrono::milliseconds) {};
      db.SetRetryPolicy(policy);
    });
    EXPECT_TRUE(start.canContinue);
    m_database = std::move(start.database);
    ui.messages.clear();
  }

  TKuvoDatabase& Db() { return *m_database; }
  const QString& Path() const { return m_path; }
  QString Raw(const QString& sql) const { return RawValue(m_path, sql); }
  QStringList RawList(const QString& sql) const { return RawColumn(m_path, sql); }
  void SetNow(TDateTime moment) { m_clock.Set(moment); }

  // A saved visit of the client with the date (stored form), amounts and
  // reason.
  int AddVisit(int clientId, const QString& date, int payment = 0, int paid = 0,
               const QString& reason = QString()) {
    auto visit = TVisit::CreateNew(Db(), clientId);
    visit->SetDate(DbToDate(date));
    visit->SetPayment(payment);
    visit->SetPaid(paid);
    visit->SetReason(reason);
    visit->Save();
    return visit->ID();
  }

  TTempFolder m_folder;
  TClockGuard m_clock;
  TScriptedInteraction ui;
  QString m_path;
  std::unique_ptr<TKuvoDatabase> m_database;
};
