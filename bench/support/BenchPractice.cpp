/*
 * Helpers for the benchmarks that open the generated practice as the program does: a user
 * interaction that stays silent but prints errors, a private copy of the database with today's
 * vacuum recorded, untranslated practice options, the offscreen Finnish setup that has to run
 * before the QApplication is made, the round count and the median.
 */
#include "bench/support/BenchPractice.h"

#include "foundation/Clock.h"
#include "foundation/DateTime.h"
#include "storage/KuvoDatabase.h"

#include <QDir>
#include <QFile>
#include <QLocale>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

void TQuietInteraction::ShowErrorBox(const QString& title, const QString& text) {
  std::fprintf(stderr, "%s: %s\n", qPrintable(title), qPrintable(text));
}

QString CopyBenchPractice(const QString& database, const QString& folder) {
  const QString data = folder + QStringLiteral("/Kuvo");
  QDir().mkpath(data);
  const QString copy = data + QStringLiteral("/kuvo.db");
  // QFile::copy does not overwrite an existing file, so the folder has to be fresh for each run,
  // as a new temporary folder is.
  if (!QFile::copy(database, copy)) {
    std::fprintf(stderr, "Cannot copy the generated practice %s\n", qPrintable(database));
    std::exit(1);
  }
  QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
  TKuvoDatabase status(copy);
  status.Exec(QStringLiteral("delete from Status where Name='last vacuum'"));
  status.Exec(QStringLiteral("insert into Status ('Name', 'Value') values ('last vacuum', '") +
              DateToDb(KuvoClock::Today()) + QStringLiteral("')"));
  return data;
}

TPracticeOptions BenchPracticeOptions(const QString& dataFolder) {
  TPracticeOptions options;
  options.dataFolder = dataFolder;
  options.setUpTranslation = false;
  return options;
}

void PrepareWindowBench() {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  QLocale::setDefault(QLocale(QLocale::Finnish, QLocale::Finland));
}

int BenchRounds(int argc, char** argv, int fallback) {
  return argc > 1 ? std::max(1, std::atoi(argv[1])) : fallback;
}

// For an even count this takes the upper of the two middle values: {1, 2, 3, 4} gives 3. An empty
// list gives 0.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}
