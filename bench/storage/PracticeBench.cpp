// Opening, backing up and restoring the large generated practice (about
// 900 MB: 100,000 clients, 1,000,000 visits), each measured side by side
// with what it is compared to, in one run:
//
//   start    TPractice opened and the main window built up to its front
//            page (the vacuum not due), against the target of 1 s;
//   backup   the verified archive of the practice, against "zip -6" of the
//            same two files (target: at least 0.9 times zip's speed);
//   restore  the archive checked, unpacked and put in place, against
//            "unzip" of the same archive (target: at most twice its time).
//
//   build/bin/practice_bench [rounds]   (default 3; medians are printed)
//
// The database comes from the records benchmark's cache (RecordsBench's
// README); the first run generates it.

#include "bench/records/BenchData.h"
#include "bench/support/BenchPractice.h"

#include "foundation/UserInteraction.h"
#include "storage/Practice.h"
#include "storage/Restore.h"
#include "ui/MainForm.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

double Seconds(const std::function<void()>& work) {
  QElapsedTimer timer;
  timer.start();
  work();
  return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

void RunTool(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  if (!process.waitForFinished(-1) || process.exitCode() != 0) {
    std::fprintf(stderr, "%s failed: %s\n", qPrintable(program),
                 process.readAllStandardError().constData());
    std::exit(1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  PrepareWindowBench();
  QApplication app(argc, argv);
  TQuietInteraction quiet;
  SetUserInteraction(&quiet);
  const int rounds = BenchRounds(argc, argv, 3);

  QTemporaryDir folder;
  const QString data = CopyBenchPractice(RecordsBenchDatabase(), folder.path());
  const QString database = data + QStringLiteral("/kuvo.db");
  const double megabytes = static_cast<double>(QFileInfo(database).size()) / 1e6;
  std::printf("practice: %.0f MB, %d rounds\n", megabytes, rounds);

  std::vector<double> starts, backups, zips, restores, unzips;
  const QString archive = folder.filePath(QStringLiteral("kopio.zip"));
  const QString zipArchive = folder.filePath(QStringLiteral("zip.zip"));
  for (int round = 0; round < rounds; ++round) {
    starts.push_back(Seconds([&] {
      TPractice practice(BenchPracticeOptions(data));
      practice.Open();
      TFormMain form(practice);
      if (form.Terminating()) {
        std::exit(1);
      }
    }));

    TPractice practice(BenchPracticeOptions(data));
    practice.Open();
    QFile::remove(archive);
    backups.push_back(Seconds([&] { practice.CreateBackup(archive); }));
    QFile::remove(zipArchive);
    zips.push_back(Seconds([&] {
      RunTool(QStringLiteral("zip"), {QStringLiteral("-6"), QStringLiteral("-q"), zipArchive,
                                      database, practice.SettingsFile()});
    }));

    const QString unpacked = folder.filePath(QStringLiteral("unzip"));
    QDir(unpacked).removeRecursively();
    unzips.push_back(Seconds([&] {
      RunTool(QStringLiteral("unzip"),
              {QStringLiteral("-q"), archive, QStringLiteral("-d"), unpacked});
    }));
    QDir(unpacked).removeRecursively();
    restores.push_back(Seconds([&] {
      auto restore = practice.PrepareRestore(archive);
      practice.Restore(*restore);
    }));
    for (const QString& kept : QDir(data).entryList({QStringLiteral("*.ennen-palautusta-*")})) {
      QFile::remove(data + QLatin1Char('/') + kept);
    }
  }
  const double start = Median(starts), backup = Median(backups), zip = Median(zips),
               restore = Median(restores), unzip = Median(unzips);
  std::printf("start to front page  %6.2f s   (target <= 1.00 s)\n", start);
  std::printf("backup               %6.2f s   %6.1f MB/s\n", backup, megabytes / backup);
  std::printf(
      "zip -6               %6.2f s   %6.1f MB/s   backup speed / zip speed %.2f "
      "(target >= 0.90)\n",
      zip, megabytes / zip, zip / backup);
  std::printf("restore              %6.2f s\n", restore);
  std::printf("unzip                %6.2f s   restore time / unzip time %.2f (target <= 2.00)\n",
              unzip, restore / unzip);
  SetUserInteraction(nullptr);
  return 0;
}
