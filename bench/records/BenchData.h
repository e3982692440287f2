#pragma once

// The generated practice the benchmarks run on: clients with realistic
// Finnish names, phones and addresses (some children with guardians, a few
// deleted), and visits spread over sixteen years with Finnish reasons and
// notes. The same seed always gives the same data.

#include <QString>

struct TBenchDataSize {
  int clients = 100000;
  int visits = 1000000;
};

// Writes a new database of the current schema with the generated data to
// the path (replacing it), with the program's extra indices. Returns the
// seconds it took.
double GenerateRecordsDatabase(const QString& path, const TBenchDataSize& size);

// The cached generated database of this size, generated first when it is
// missing. The cache folder is $KUVO_BENCH_CACHE, else "kuvo-bench" in the
// system's temporary folder; the file name carries the generator version
// and the size, so a changed generator makes a new file.
QString RecordsBenchDatabase(const TBenchDataSize& size = {});
