// The archive writer against the readers practitioners and their helpers
// use: libzip (the program's own restore), Info-ZIP's unzip and 7-Zip.

#include "foundation/KuvoError.h"
#include "storage/ZipSupport.h"
#include "storage/ZipWriter.h"
#include "tests/support/CliRunner.h"
#include "tests/support/TestSupport.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

struct TWriterCase {
  const char* name;
  const char* password;  // "" for none
  bool zip64;
};

class ZipWriterTable : public testing::TestWithParam<TWriterCase> {};

/// An empty file, one shorter than the AES checksum limit and one of
/// several compression blocks (text and noise) come back byte for byte
/// through every reader, plain or encrypted, with or without the ZIP64
/// records; the writer's own read-back passes.
TEST_P(ZipWriterTable, EveryReaderGetsTheFilesBack) {
  const TWriterCase& c = GetParam();
  TTempFolder folder;
  QByteArray large;
  QRandomGenerator random(20261214);
  while (large.size() < 3 * 1024 * 1024 + 12345) {
    large += QByteArray("Käynti ") + QByteArray::number(random.bounded(100000)) + ";";
    if (random.bounded(10) == 0) {
      for (int i = 0; i < 200; ++i) {
        large += static_cast<char>(random.bounded(256));
      }
    }
  }
  const QList<QPair<QString, QByteArray>> files{
      {"tyhjä.txt", QByteArray()}, {"lyhyt.txt", "Äijälä"}, {"kuvo.db", large}};
  const QString archive = folder.Path("kopio.zip");
  {
    TZipWriter writer(archive, QString::fromUtf8(c.password));
    writer.SetAlwaysZip64(c.zip64);
    for (const auto& [name, bytes] : files) {
      WriteFile(folder.Path(name), bytes);
      const TZipWriter::TWritten written =
          writer.AddFile(folder.Path(name), "kansio/" + name, 1765700000);
      EXPECT_EQ(written.size, bytes.size());
    }
    writer.Close();
    writer.VerifyWritten();
  }

  TZipReader reader = OpenZipForReading(archive, QString::fromUtf8(c.password), "rsrestorefailed");
  ASSERT_EQ(zip_get_num_entries(reader.get(), 0), files.size());
  for (int i = 0; i < files.size(); ++i) {
    QByteArray read;
    QString detail;
    EXPECT_EQ(ReadZipEntry(
                  reader.get(), static_cast<zip_uint64_t>(i),
                  [&read](const char* data, qint64 size) {
                    read.append(data, size);
                    return true;
                  },
                  detail),
              erOk)
        << c.name << " " << detail.toStdString();
    EXPECT_EQ(read, files[i].second) << c.name << " " << files[i].first.toStdString();
    EXPECT_STREQ(zip_get_name(reader.get(), static_cast<zip_uint64_t>(i), 0),
                 ("kansio/" + files[i].first).toUtf8().constData());
  }
  if (*c.password) {
    EXPECT_EQ(
        RunProgram("7z", {"t", QStringLiteral("-p") + QString::fromUtf8(c.password), archive}).code,
        0);
  } else {
    EXPECT_EQ(RunProgram("unzip", {"-tq", archive}).code, 0);
    EXPECT_EQ(RunProgram("7z", {"t", archive}).code, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ZipWriterTable,
                         testing::Values(TWriterCase{"plain", "", false},
                                         TWriterCase{"plain ZIP64", "", true},
                                         TWriterCase{"AES", "Ruusu 7 ja Lilja", false},
                                         TWriterCase{"AES ZIP64", "Ruusu 7 ja Lilja", true}),
                         [](const testing::TestParamInfo<TWriterCase>& param) {
                           return std::string(param.param.zip64 ? "Zip64" : "Plain") +
                                  (*param.param.password ? "Aes" : "");
                         });

/// A byte changed on the disk after writing is caught by the read-back,
/// in the compressed data or (when encrypted) by the authentication code.
TEST(ZipWriter, ReadBackCatchesDamage) {
  TTempFolder folder;
  QByteArray data;
  for (qint64 i = 0; i < 400000; ++i) {
    data += QByteArray::number(i * 7919 % 100003) + ' ';
  }
  WriteFile(folder.Path("kuvo.db"), data);
  for (const QString& password : {QString(), QString("salasana")}) {
    const QString archive = folder.Path("kopio.zip");
    TZipWriter writer(archive, password);
    writer.AddFile(folder.Path("kuvo.db"), "kuvo.db", 1765700000);
    writer.Close();
    QFile file(archive);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    file.seek(file.size() / 2);
    char byte = 0;
    file.getChar(&byte);
    file.seek(file.size() / 2);
    file.putChar(static_cast<char>(byte ^ 0x10));
    file.close();
    EXPECT_THROW(writer.VerifyWritten(), EKuvoError) << password.toStdString();
  }
}

}  // namespace
