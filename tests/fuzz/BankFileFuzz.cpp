// Fuzz target: a bank payment file of any kind (delimited, camt.054, the
// fixed-width reference payment file), read with a layout its first byte
// picks.

#include "tests/fuzz/FuzzSupport.h"

#include "foundation/KuvoError.h"
#include "invoicing/BankFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) {
    return 0;
  }
  // The first byte picks the layout (0: the default one), the rest is the
  // file.
  const uint8_t choice = data[0];
  TBankFileFormat format;
  format.delimiter = QLatin1Char(";,\t|"[choice & 3]);
  format.quote = (choice & 4) != 0 ? QLatin1Char('"') : QChar();
  const char* dateFormats[] = {"d.m.y", "yyyy-mm-dd", "m/d/y", "dmy"};
  format.dateFormat = QLatin1String(dateFormats[(choice >> 3) & 3]);
  format.skippedRows = ((choice >> 5) & 3) ^ 1;
  format.referenceColumn = (choice & 0x80) != 0 ? 3 : 8;
  try {
    const TBankFileContent content = ReadBankFile(FuzzBytes(data + 1, size - 1), format, 2026);
    for (const TBankPayment& payment : content.payments) {
      (void)BankFileAmount(payment.reference);
    }
  } catch (const EKuvoError&) {
    // A file the program refuses with a reason is a good outcome.
  }
  return 0;
}
