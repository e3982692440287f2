#include "tests/fuzz/FuzzSupport.h"

#include "foundation/Clock.h"

#include <QLocale>

// The program's own setting: Finnish formats and a fixed "today", so that
// a failing input fails the same way every time.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  QLocale::setDefault(QLocale(QLocale::Finnish, QLocale::Finland));
  KuvoClock::SetFixed(TDateTime::FromDateTime(2026, 3, 10, 9, 30, 0));
  return 0;
}
