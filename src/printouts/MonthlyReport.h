#pragma once

#include "storage/SqlStatement.h"

#include <QString>
#include <QStringList>

class TKuvoDatabase;

// The visit, client and payment figures of one calendar month, for the
// monthly reports. Amounts are in cents. "Paid" means a visit's Paid amount
// dated by its PaidDate, or by its visit date when there is none; "cash"
// means the visit is not on any invoice that is not deleted.
struct TMonthlyFigures {
  int NewClients = 0;
  int TotalVisits = 0;
  int PaidVisits = 0;
  int PaidAmount = 0;
  int CashPaidVisits = 0;
  int CashPaidAmount = 0;
  int PaidVisitsZeroVAT = 0;
  int PaidAmountZeroVAT = 0;
  int CashPaidVisitsZeroVAT = 0;
  int CashPaidAmountZeroVAT = 0;
  int PaidVisitsNonZeroVAT = 0;
  int PaidAmountNonZeroVAT = 0;
  int CashPaidVisitsNonZeroVAT = 0;
  int CashPaidAmountNonZeroVAT = 0;
  int PaidVAT = 0;
  int CashPaidVAT = 0;
};

class TMonthlyReport {
public:
  explicit TMonthlyReport(TKuvoDatabase& database) : m_database(database) {}

  // Recomputes every figure for month 1..12 of the year.
  void ComputeMonth(int year, int month);

  // The statement that computes the month's figures: one row with a
  // column per figure, in the order of TMonthlyFigures.
  static TSqlStatement Statement(TEngine engine, int year, int month);

  const TMonthlyFigures& Figures() const { return m_figures; }
  int Year() const { return m_year; }
  int Month() const { return m_month; }

  // The month's name in the current language ("Tammikuu" for 1).
  static QString MonthName(int month);

private:
  TKuvoDatabase& m_database;
  TMonthlyFigures m_figures;
  int m_year = 0;
  int m_month = 0;
};
