/*
 * Tests the general helpers: normalizing and joining names, the data folder under HOME, round
 * trips of files and pictures through base64, scaling from a view to a picture, and the private
 * temporary folder with its file-name checks. A missing file, a missing folder or data that is no
 * picture is expected to throw EKuvoError.
 */
#include "foundation/KuvoError.h"
#include "foundation/PrivateFolder.h"
#include "foundation/Utils.h"
#include "tests/support/TestSupport.h"

#include <QBuffer>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// Converts to std::string so that gtest prints readable values when a comparison fails.
std::string S(const QString& text) { return text.toStdString(); }

TEST(Utils, NormalizeName) {
  // Apostrophes, hyphens, commas and spaces go, and letters are upper-cased. Ä, digits and the
  // colon stay, and ß becomes SS.
  EXPECT_EQ(S(NormalizeName(QStringLiteral("O'Brien-Smith, Ann"))), "OBRIENSMITHANN");
  EXPECT_EQ(S(NormalizeName(QStringLiteral("Äimä 2:a"))), "ÄIMÄ2:A");
  EXPECT_EQ(S(NormalizeName(QStringLiteral("Straße"))), "STRASSE");
  // Tab, the control character and the ASCII punctuation from ; to ~ are all dropped, leaving only
  // the two letters.
  EXPECT_EQ(S(NormalizeName(QStringLiteral("a\tb\x01{|}~[\\]^_`@;<=>?"))), "AB");
  EXPECT_EQ(S(NormalizeName(QString())), "");
}

TEST(Utils, JoinNonEmpty) {
  // The ", " separator appears only when both parts are non-empty.
  EXPECT_EQ(S(JoinNonEmpty(QString(), QStringLiteral("Ann"))), "Ann");
  EXPECT_EQ(S(JoinNonEmpty(QStringLiteral("Virtanen"), QString())), "Virtanen");
  EXPECT_EQ(S(JoinNonEmpty(QStringLiteral("Virtanen"), QStringLiteral("Ann"))), "Virtanen, Ann");
}

/// DataFolder is Library/Kuvo/ under HOME, with or without a trailing slash.
TEST(Utils, DataFolder) {
  // EXPECT failures do not return early, so the saved HOME is always put back at the end.
  const QByteArray saved = qgetenv("HOME");
  qputenv("HOME", "/home/terapeutti");
  EXPECT_EQ(S(DataFolder()), "/home/terapeutti/Library/Kuvo/");
  qputenv("HOME", "/home/terapeutti/");
  EXPECT_EQ(S(DataFolder()), "/home/terapeutti/Library/Kuvo/");
  qputenv("HOME", saved);
}

TEST(Utils, FilesThroughBase64) {
  TTempFolder folder;
  QByteArray bytes;
  // Cycles through all 256 byte values, NUL and high bytes included, so each value goes through
  // the encoding.
  for (int i = 0; i < 1000; ++i) {
    bytes.append(static_cast<char>(i % 256));
  }
  WriteFile(folder.Path(QStringLiteral("in.bin")), bytes);
  const QString data = FileToBase64(folder.Path(QStringLiteral("in.bin")));
  EXPECT_EQ(data.toLatin1(), bytes.toBase64());
  Base64ToFile(data, folder.Path(QStringLiteral("out.bin")));
  EXPECT_EQ(ReadFile(folder.Path(QStringLiteral("out.bin"))), bytes);

  // Reading a missing file and writing into a missing folder both throw.
  EXPECT_THROW(FileToBase64(folder.Path(QStringLiteral("missing.bin"))), EKuvoError);
  EXPECT_THROW(Base64ToFile(data, folder.Path(QStringLiteral("no/such/dir/x"))), EKuvoError);
}

/// Pictures are written as PNG; BMP data of older records still loads.
TEST(Utils, PicturesThroughBase64) {
  // A single red pixel on white shows that its position survives the round trip.
  QImage image(20, 10, QImage::Format_RGB32);
  image.fill(Qt::white);
  image.setPixel(3, 4, qRgb(255, 0, 0));
  const QString png = PictureToBase64(image);
  // PNG data always starts with the byte 0x89 followed by "PNG".
  EXPECT_TRUE(QByteArray::fromBase64(png.toLatin1()).startsWith("\x89PNG"));

  QImage loaded;
  PictureFromBase64(png, QStringLiteral("png"), loaded);
  EXPECT_EQ(loaded.size(), QSize(20, 10));
  EXPECT_EQ(loaded.pixel(3, 4), qRgb(255, 0, 0));

  QByteArray bmp;
  QBuffer buffer(&bmp);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "BMP");
  QImage fromBmp;
  // An empty format name still loads BMP data.
  PictureFromBase64(QString::fromLatin1(bmp.toBase64()), QString(), fromBmp);
  EXPECT_EQ(fromBmp.pixel(3, 4), qRgb(255, 0, 0));

  QImage unchanged = image;
  // Empty data leaves the image unchanged rather than clearing it.
  PictureFromBase64(QString(), QStringLiteral("png"), unchanged);
  EXPECT_EQ(unchanged, image);
  // Valid base64 text that does not load as a picture throws.
  EXPECT_THROW(PictureFromBase64(QStringLiteral("bm90IGEgcGljdHVyZQ=="), QStringLiteral("png"),
                                 unchanged),
               EKuvoError);
}

TEST(Utils, ScaleToPicture) {
  const QImage picture(800, 600, QImage::Format_RGB32);
  // With a 400×300 view of an 800×600 picture the factor is 2, so 199 maps to 398 and 1 maps to 2.
  // A 3×3 view of a 10×10 picture gives 3.33, which comes out as 3.
  EXPECT_EQ(ScaleToPictureX(QSize(400, 300), picture, 199), 398);
  EXPECT_EQ(ScaleToPictureY(QSize(400, 300), picture, 1), 2);
  EXPECT_EQ(ScaleToPictureX(QSize(3, 3), QImage(10, 10, QImage::Format_RGB32), 1), 3);
}

}  // namespace

namespace {

/// The private folder is the user's alone; names keep only their last part.
TEST(PrivateFolder, IsPrivateAndNamesAreSafe) {
  // The folder is expected to end with a slash, to give no read or write right to group or others,
  // and to be the same path on a second call.
  const QString folder = PrivateTempFolder();
  EXPECT_TRUE(folder.endsWith(QLatin1Char('/')));
  EXPECT_EQ(QFileInfo(folder).permissions() & (QFile::ReadOther | QFile::WriteOther |
                                               QFile::ReadGroup | QFile::WriteGroup),
            QFile::Permissions());
  EXPECT_EQ(PrivateTempFolder(), folder);

  // Only the last part of the path is kept, whether it is separated by / or \. A name that leaves
  // nothing usable (empty, ".", "..", or ending in a separator) throws.
  EXPECT_EQ(SafeFileName(QStringLiteral("../../etc/passwd")).toStdString(), "passwd");
  EXPECT_EQ(SafeFileName(QStringLiteral("C:\\Users\\x\\lasku.pdf")).toStdString(), "lasku.pdf");
  EXPECT_EQ(SafeFileName(QStringLiteral("kuva.png")).toStdString(), "kuva.png");
  for (const char* bad : {"", ".", "..", "a/..", "dir/"}) {
    EXPECT_THROW(SafeFileName(QString::fromLatin1(bad)), EKuvoError) << bad;
  }
}

}  // namespace
