// Fuzz target: a report template's XML text, loaded and written back.

#include "tests/fuzz/FuzzSupport.h"

#include "foundation/KuvoError.h"
#include "reportengine/ReportXml.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    QStringList warnings;
    const TReportDefinition definition = ReadReportXml(FuzzText(data, size), &warnings);
    (void)ReadReportXml(WriteReportXml(definition));
  } catch (const EKuvoError&) {
    // Refused with a reason.
  }
  return 0;
}
