#pragma once

#include "foundation/DateTime.h"

#include <functional>

// The one source of "now" and "today" for the whole program. Due dates,
// reminders, vacuum days and backup colours all read it, so tests can set
// the date with SetSource (and put the system clock back with Reset).
class KuvoClock {
public:
  using Source = std::function<TDateTime()>;

  // The current local date and time.
  static TDateTime Now();
  // Today's date at 00:00.
  static TDateTime Today();

  static void SetSource(Source source);
  // Fixes the clock at the given moment.
  static void SetFixed(TDateTime moment);
  static void Reset();
};
