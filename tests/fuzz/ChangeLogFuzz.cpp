// Fuzz target: a change-log entry as stored in the database, read for the
// history windows.

#include "tests/fuzz/FuzzSupport.h"

#include "foundation/KuvoError.h"
#include "records/ChangeLines.h"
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
  // The readable lines never raise: a broken entry is a line saying so,
  // values of the wrong kind show as stored.
  (void)ReadableChangeLines(entry, TChangeCaptions::ClientFields());
  (void)ReadableChangeLines(entry, TChangeCaptions::VisitFields());
  return 0;
}
