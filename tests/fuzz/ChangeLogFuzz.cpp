// Fuzz target: a change-log entry as stored in the database, read for the
// history windows.

#include "tests/fuzz/FuzzSupport.h"

#include "foundation/KuvoError.h"
#include "records/ChangeLog.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const TClientChange entry(TChangeEntry(TDateTime(), FuzzText(data, size)));
  try {
    for (const TChangeElement& element : entry.Elements()) {
      (void)LogText(DbToDate(element.newValue));
    }
    (void)entry.ChangeText();
  } catch (const EKuvoError&) {
    // Refused with a reason.
  }
  return 0;
}
