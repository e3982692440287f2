#include "foundation/KuvoPoTranslator.h"
#include "foundation/PoCatalogue.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

std::string S(const QString& text) { return text.toStdString(); }

std::string Found(const TKuvoPoCatalogue& catalogue, const char* identifier, const char* msgid) {
  const auto found =
      catalogue.Lookup(QString::fromUtf8(identifier), QString::fromUtf8(msgid));
  return found ? S(*found) : "<none>";
}

const QByteArray kHeader =
    "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n";

/// Entries are found by reference identifier in any case, or by msgid;
/// fuzzy and badformat entries are not usable, an empty msgstr gives the
/// msgid, obsolete entries do not exist.
TEST(Catalogue, LookupRules) {
  TTempFolder folder;
  const QString path = folder.Path(QStringLiteral("kuvo.en.po"));
  WriteFile(path, kHeader +
                      "#: mainform.rsone\nmsgid \"Yksi\"\nmsgstr \"One\"\n\n"
                      "#: mainform.rstwo\n#, fuzzy\nmsgid \"Kaksi\"\nmsgstr \"Two\"\n\n"
                      "#: mainform.rsthree\n#, badformat\nmsgid \"Kolme %s\"\nmsgstr \"Three\"\n\n"
                      "#, c-format, badformat\nmsgid \"\"\n\"Pitkä \"\n\"teksti\"\nmsgstr \"Long\"\n\n"
                      "#: mainform.rsfour\nmsgid \"Neljä\"\nmsgstr \"\"\n\n"
                      "msgid \"Viisi\\n\\\"lainaus\\\"\"\nmsgstr \"Five\\n\\\"quote\\\"\"\n\n"
                      "#~ msgid \"Kuusi\"\n#~ msgstr \"Six\"\n");
  const TKuvoPoCatalogue catalogue(path);
  EXPECT_TRUE(catalogue.Errors().isEmpty()) << S(catalogue.Errors().join(QLatin1Char('\n')));
  EXPECT_EQ(Found(catalogue, "mainform.rsone", "?"), "One");
  EXPECT_EQ(Found(catalogue, "MainForm.RSONE", "?"), "One");
  EXPECT_EQ(Found(catalogue, "mainform.rsmissing", "Yksi"), "One");
  EXPECT_EQ(Found(catalogue, "mainform.rstwo", "Kaksi"), "<none>");
  EXPECT_EQ(Found(catalogue, "mainform.rsthree", "Kolme %s"), "<none>");
  EXPECT_EQ(Found(catalogue, "", "Pitkä teksti"), "<none>");
  EXPECT_EQ(Found(catalogue, "mainform.rsfour", "Neljä"), "Neljä");
  EXPECT_EQ(Found(catalogue, "", "Viisi\n\"lainaus\""), "Five\n\"quote\"");
  EXPECT_EQ(Found(catalogue, "", "Kuusi"), "<none>");
  // The entry of the identifier decides even when it is not usable.
  EXPECT_EQ(Found(catalogue, "mainform.rstwo", "Yksi"), "<none>");
}

/// A catalogue with syntax errors still gives its sound entries and lists
/// the errors; a missing or unreadable file gives an empty catalogue.
TEST(Catalogue, DamagedFiles) {
  TTempFolder folder;
  const QString damaged = folder.Path(QStringLiteral("damaged.po"));
  WriteFile(damaged, kHeader +
                         "msgid \"Yksi\"\nmsgstr \"One\"\n\n"
                         "msgid \"Kaksi\nmsgstr \"Two\"\n\n"
                         "garbage here\n"
                         "msgid \"Kolme\"\nmsgstr \"Three\"\n\n"
                         "msgid \"Yksi\"\nmsgstr \"Again\"\n");
  const TKuvoPoCatalogue catalogue(damaged);
  EXPECT_FALSE(catalogue.Errors().isEmpty());
  EXPECT_EQ(Found(catalogue, "", "Yksi"), "One");
  EXPECT_EQ(Found(catalogue, "", "Kolme"), "Three");

  const TKuvoPoCatalogue missing(folder.Path(QStringLiteral("none.po")));
  EXPECT_TRUE(missing.IsEmpty());
  EXPECT_FALSE(missing.Errors().isEmpty());

  const QString binary = folder.Path(QStringLiteral("binary.po"));
  QByteArray noise;
  for (int i = 0; i < 4096; ++i) {
    noise.append(static_cast<char>((i * 7919) % 256));
  }
  WriteFile(binary, noise);
  const TKuvoPoCatalogue unreadable(binary);
  EXPECT_TRUE(unreadable.IsEmpty());
}

/// Form texts are looked up with the text as identifier and msgid; texts
/// without a usable entry stay as they are.
TEST(Catalogue, FormTextTranslator) {
  TTempFolder folder;
  const QString path = folder.Path(QStringLiteral("kuvo.en.po"));
  WriteFile(path, kHeader +
                      "msgid \"Tietoja\"\nmsgstr \"About\"\n\n"
                      "#, fuzzy\nmsgid \"Asetukset\"\nmsgstr \"Settings\"\n");
  const TKuvoPoTranslator translator(path);
  EXPECT_FALSE(translator.isEmpty());
  EXPECT_EQ(S(translator.translate("TFormAbout", "Tietoja")), "About");
  EXPECT_EQ(S(translator.translate("TFormAbout", "Asetukset")), "");
  EXPECT_EQ(S(translator.translate("TFormAbout", "Muu")), "");
  EXPECT_EQ(S(translator.TranslateStringProperty(QStringLiteral("Tietoja"))), "About");
}

}  // namespace
