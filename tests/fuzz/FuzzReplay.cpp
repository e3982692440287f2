// Runs a fuzz target's entry point on every file of the folders (or files)
// given: the seed corpus and the inputs that once made it fail. A crash or
// a sanitizer report fails the test; otherwise it prints the count.

#include "tests/fuzz/FuzzSupport.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

int main(int argc, char** argv) {
  LLVMFuzzerInitialize(&argc, &argv);
  int inputs = 0;
  for (int i = 1; i < argc; ++i) {
    const QString path = QString::fromLocal8Bit(argv[i]);
    QStringList files;
    if (QFileInfo(path).isDir()) {
      QDirIterator it(path, QDir::Files, QDirIterator::Subdirectories);
      while (it.hasNext()) {
        files << it.next();
      }
      files.sort();
    } else if (QFileInfo::exists(path)) {
      files << path;
    }
    for (const QString& file : files) {
      QFile input(file);
      if (!input.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "Cannot read %s\n", qPrintable(file));
        return 1;
      }
      const QByteArray bytes = input.readAll();
      LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.constData()),
                             static_cast<size_t>(bytes.size()));
      ++inputs;
    }
  }
  std::printf("%d inputs replayed\n", inputs);
  return inputs > 0 ? 0 : 1;
}
