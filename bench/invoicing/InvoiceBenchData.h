#pragma once

// The generated practice of the records benchmarks with 200,000 invoices
// added: each holds one or two of a payer's visits (the guardian pays for
// the clients in its care); older invoices are mostly paid (their visits
// marked paid), a few annulled, deleted or in collection, the recent ones
// unsent, sent or reminded. The visits of the last weeks stay uninvoiced.
// The same seed always gives the same data.

#include "bench/records/BenchData.h"

#include <QString>

// The cached database (made from the cached records database when
// missing), in the records benchmarks' cache folder.
QString InvoiceBenchDatabase(int invoices = 200000);
