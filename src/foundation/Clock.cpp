/*
 * Keeps a replaceable time source in a function-local static. Now uses that source when one is set
 * and the system's local clock otherwise, and Today trims Now to its date.
 */
#include "foundation/Clock.h"

#include <QDateTime>

namespace {
KuvoClock::Source& CurrentSource() {
  static KuvoClock::Source source;
  return source;
}
}  // namespace

TDateTime KuvoClock::Now() {
  if (const auto& source = CurrentSource()) {
    return source();
  }
  return TDateTime::FromQDateTime(QDateTime::currentDateTime());
}

TDateTime KuvoClock::Today() { return Now().DateOnly(); }

void KuvoClock::SetSource(Source source) { CurrentSource() = std::move(source); }

void KuvoClock::SetFixed(TDateTime moment) {
  SetSource([moment] { return moment; });
}

// An empty source makes Now fall back to the system clock.
void KuvoClock::Reset() { CurrentSource() = nullptr; }
