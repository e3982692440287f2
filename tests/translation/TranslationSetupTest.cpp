#include "foundation/KuvoPoTranslator.h"
#include "foundation/Messages.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>

#include <gtest/gtest.h>

namespace {

std::string S(const QString& text) { return text.toStdString(); }

const QByteArray kHeader =
    "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n";

// An English catalogue with two messages and one form text, and a Swedish
// one with one message (the other fuzzy) and its own form text.
const QByteArray kEnglish = kHeader +
                            "#: mainform.rsfrontpage\nmsgid \"Etusivu\"\nmsgstr \"Front page\"\n\n"
                            "#: mainform.rsdatabaseupgraded\nmsgid \"Tietokanta on päivitetty.\"\n"
                            "msgstr \"The database has been upgraded.\"\n\n"
                            "msgid \"Tietoja\"\nmsgstr \"About\"\n";
const QByteArray kSwedish = kHeader +
                            "#: mainform.rsfrontpage\nmsgid \"Etusivu\"\nmsgstr \"Framsida\"\n\n"
                            "#: mainform.rsdatabaseupgraded\n#, fuzzy\n"
                            "msgid \"Tietokanta on päivitetty.\"\nmsgstr \"Databasen uppdaterad.\"\n\n"
                            "msgid \"Tietoja\"\nmsgstr \"Om\"\n";

class TranslationSetup : public testing::Test {
protected:
  void TearDown() override { ResetTranslation(); }

  void Catalogue(const char* language, const QByteArray& content) {
    WriteFile(CatalogueFileName(folder.Path(), QString::fromLatin1(language)), content);
  }
  QString Setup(const char* language) {
    return SetupTranslation(QString::fromLatin1(language), folder.Path());
  }
  static std::string FormText(const char* text) {
    return S(QCoreApplication::translate("TFormAbout", text));
  }

  TTempFolder folder;
};

/// Finnish, its regional form and the empty language read no catalogue,
/// even when one exists for them.
TEST_F(TranslationSetup, FinnishReadsNothing) {
  Catalogue("en", kEnglish);
  Catalogue("fi", kSwedish);
  Catalogue("fi_FI", kSwedish);
  for (const char* language : {"fi", "fi_FI", ""}) {
    EXPECT_EQ(S(Setup(language)), "") << language;
    EXPECT_EQ(InstalledTranslator(), nullptr) << language;
    EXPECT_EQ(S(Msg("rsfrontpage")), "Etusivu") << language;
    EXPECT_EQ(FormText("Tietoja"), "Tietoja") << language;
  }
}

/// English translates messages and form texts; texts without an entry stay
/// Finnish.
TEST_F(TranslationSetup, English) {
  Catalogue("en", kEnglish);
  EXPECT_EQ(S(Setup("en")), "");
  ASSERT_NE(InstalledTranslator(), nullptr);
  EXPECT_EQ(S(Msg("rsfrontpage")), "Front page");
  EXPECT_EQ(S(Msg("rsdatabaseupgraded")), "The database has been upgraded.");
  EXPECT_EQ(S(Msg("rsnopreviousdatabase")),
            "Aikaisempaa tietokantaa ei löytynyt. Uusi tietokanta on luotu.");
  EXPECT_EQ(FormText("Tietoja"), "About");
  EXPECT_EQ(FormText("Asetukset"), "Asetukset");
}

/// A language without its catalogue falls back to English silently; an
/// upper-case "FI" is such a language.
TEST_F(TranslationSetup, MissingLanguageFallsBackToEnglish) {
  Catalogue("en", kEnglish);
  Catalogue("fi", kSwedish);
  for (const char* language : {"sv", "FI"}) {
    EXPECT_EQ(S(Setup(language)), "") << language;
    EXPECT_EQ(S(Msg("rsfrontpage")), "Front page") << language;
    EXPECT_EQ(FormText("Tietoja"), "About") << language;
    ResetTranslation();
  }
}

/// With its own catalogue a language decides every message: an entry it
/// lacks (or has only as fuzzy) shows Finnish even when English has it.
TEST_F(TranslationSetup, OwnCatalogueDecides) {
  Catalogue("en", kEnglish);
  Catalogue("sv", kSwedish);
  EXPECT_EQ(S(Setup("sv")), "");
  EXPECT_EQ(S(Msg("rsfrontpage")), "Framsida");
  EXPECT_EQ(S(Msg("rsdatabaseupgraded")), "Tietokanta on päivitetty.");
  EXPECT_EQ(FormText("Tietoja"), "Om");

  // Without the English catalogue the result is the same.
  ResetTranslation();
  QFile::remove(CatalogueFileName(folder.Path(), QStringLiteral("en")));
  EXPECT_EQ(S(Setup("sv")), "");
  EXPECT_EQ(S(Msg("rsfrontpage")), "Framsida");
  EXPECT_EQ(S(Msg("rsdatabaseupgraded")), "Tietokanta on päivitetty.");
}

/// Without the language's and the English catalogue the program stays
/// Finnish and the start-up message names the English catalogue.
TEST_F(TranslationSetup, NoCatalogueAtAll) {
  EXPECT_EQ(S(Setup("sv")),
            "Language file " + S(folder.Path()) + "/kuvo.en.po not found");
  EXPECT_EQ(InstalledTranslator(), nullptr);
  EXPECT_EQ(S(Msg("rsfrontpage")), "Etusivu");
  EXPECT_EQ(FormText("Tietoja"), "Tietoja");
}

/// A fuzzy English entry is ignored and the Finnish text stays.
TEST_F(TranslationSetup, FuzzyEnglishEntry) {
  Catalogue("en", kHeader + "#: mainform.rsfrontpage\n#, fuzzy\nmsgid \"Etusivu\"\n"
                            "msgstr \"Front page\"\n");
  EXPECT_EQ(S(Setup("en")), "");
  EXPECT_EQ(S(Msg("rsfrontpage")), "Etusivu");
}

/// The catalogues are found beside the executable in a build folder and in
/// share/kuvo of an installed (or unpacked) tree; with neither, the message
/// names the executable's folder.
TEST(CatalogueFolder, BesideTheExecutableOrInstalled) {
  struct Case {
    const char* name;
    QStringList files;  // relative to the tree's root
    const char* expected;
  };
  const Case cases[] = {
      {"build folder", {"bin/kuvo.en.po"}, "bin"},
      {"a catalogue beside wins", {"bin/kuvo.sv.po", "share/kuvo/kuvo.en.po"}, "bin"},
      {"installed tree", {"share/kuvo/kuvo.en.po"}, "share/kuvo"},
      {"installed folder without catalogues", {"share/kuvo/.keep"}, "share/kuvo"},
      {"other files beside", {"bin/kuvo.en.po.bak", "bin/kuvo.en.txt"}, "bin"},
      {"nothing", {}, "bin"},
  };
  for (const Case& c : cases) {
    TTempFolder root;
    QDir(root.Path()).mkpath(QStringLiteral("bin"));
    for (const QString& file : c.files) {
      WriteFile(root.Path(file), "");
    }
    const QString expected = root.Path(QString::fromLatin1(c.expected));
    EXPECT_EQ(S(CatalogueFolder(root.Path(QStringLiteral("bin")))), S(expected)) << c.name;
  }
}

}  // namespace
