#pragma once

// The generated practice of the invoicing benchmarks made ready for
// printouts: the practice's company and bank settings, a client with fifty
// visits with body-chart drawings and a full medical background, a child
// whose invoice is addressed to its guardian, a reminder with overdue fees
// and a paid invoice. Everything beyond the invoicing data is made through
// the program's own record classes. The same seed always gives the same
// data.

#include <QString>

struct TPrintoutsPractice {
  QString path;
  int clientWithPictures = 0;  // fifty visits with drawings
  int invoice = 0;             // an unsent invoice of an adult client
  int guardianInvoice = 0;     // addressed to the guardian of a child
  int reminder = 0;            // first reminder with overdue fees
  int paidInvoice = 0;         // paid, for the receipt
  int year = 0;                // a year with visits and payments
};

// The cached practice, made first when it is missing (in the records
// benchmarks' cache folder; the file name carries the generator version).
TPrintoutsPractice PrintoutsBenchPractice();

// A body-chart drawing as the visit editor stores it (Base64 PNG), varied
// by the seed.
QString BenchBodyChart(int seed, int chart);
