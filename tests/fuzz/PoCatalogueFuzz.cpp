// Fuzz target: a translation catalogue (a PO file), read and looked up.

#include "tests/fuzz/FuzzSupport.h"

#include "foundation/PoCatalogue.h"

#include <QDir>
#include <QFile>

#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The reader takes a file: one per process, rewritten for each input.
  static const QString path = QDir::tempPath() + QStringLiteral("/kuvo-fuzz-%1.po").arg(::getpid());
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
      file.write(FuzzBytes(data, size)) != static_cast<qint64>(size)) {
    return 0;
  }
  file.close();
  const TKuvoPoCatalogue catalogue(path);
  for (const auto& entry : catalogue.Entries()) {
    (void)catalogue.Lookup(entry.references.value(0), entry.msgid);
    (void)entry.Translation();
  }
  (void)catalogue.Lookup(QStringLiteral("mainform.rsbackupdone"), QStringLiteral("Valmis"));
  QFile::remove(path);
  return 0;
}
