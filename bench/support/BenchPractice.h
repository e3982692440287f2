#pragma once

// What the benchmarks that open the generated practice as the program does
// share: a user interaction that answers nothing, a private working copy of
// the practice whose vacuum is not due, and the median of the rounds.

#include "foundation/UserInteraction.h"
#include "storage/Practice.h"

#include <QString>

#include <vector>

// Answers every message silently: the benchmark measures, nobody reads.
// Errors still go to stderr.
class TQuietInteraction final : public TUserInteraction {
public:
  void ShowMessage(const QString&) override {}
  void ShowErrorBox(const QString& title, const QString& text) override;
  bool AskYesNo(const QString&, const QString&) override { return false; }
};

// Copies the database to "<folder>/Kuvo/kuvo.db" (owner-only, as the program
// keeps it) and records today's vacuum, so that opening it is a start as on
// most days. Returns the data folder; a failed copy ends the run.
QString CopyBenchPractice(const QString& database, const QString& folder);

// The practice options of a data folder; the benchmarks run untranslated.
TPracticeOptions BenchPracticeOptions(const QString& dataFolder);

// Before the QApplication is made: the offscreen platform unless one is
// chosen, and the Finnish locale the program's users have.
void PrepareWindowBench();

// The number of rounds asked on the command line (the first argument),
// else the fallback.
int BenchRounds(int argc, char** argv, int fallback);

double Median(std::vector<double> values);
