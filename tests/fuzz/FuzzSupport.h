#pragma once

// The entry points every fuzz target defines. Built with -DKUVO_FUZZ=ON
// (scripts/fuzz.sh) they are driven by libFuzzer; in the normal build the
// replay main (FuzzReplay.cpp) runs them on the seed corpus and on every
// input that once made them fail, as an ordinary test.

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);

inline QByteArray FuzzBytes(const uint8_t* data, size_t size) {
  return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

inline QString FuzzText(const uint8_t* data, size_t size) {
  return QString::fromUtf8(FuzzBytes(data, size));
}
