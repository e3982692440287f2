// The Debian package as a practice installs it: made by CPack from this
// build, checked by lintian, and unpacked into a scratch root where the
// programs run with their catalogues and built-in templates.

#include "tests/support/CliRunner.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <memory>

namespace {

std::string S(const QString& text) {
  return text.toStdString();
}

const QString kVersion = QStringLiteral(KUVO_VERSION);
const QString kBinaryDir = QStringLiteral(KUVO_BINARY_DIR);

std::string Output(const TCliRun& run) {
  return S(run.out + run.err);
}

// One package for the whole suite: CPack only collects what the build made.
class Package : public testing::Test {
protected:
  static void SetUpTestSuite() {
    folder = std::make_unique<TTempFolder>();
    const TCliRun cpack = RunProgram(
        QStringLiteral("cpack"),
        {"-G", "DEB", "--config", kBinaryDir + "/CPackConfig.cmake", "-B", folder->Path("out")});
    ASSERT_EQ(cpack.code, 0) << Output(cpack);
    deb = folder->Path(QStringLiteral("out/kuvo_%1_amd64.deb").arg(kVersion));
    ASSERT_TRUE(QFileInfo::exists(deb)) << Output(cpack);
    root = folder->Path("root");
    const TCliRun unpack = RunProgram(QStringLiteral("dpkg"), {"-x", deb, root});
    ASSERT_EQ(unpack.code, 0) << Output(unpack);
  }
  static void TearDownTestSuite() { folder.reset(); }

  void SetUp() override {
    if (!QFileInfo::exists(root)) {
      GTEST_SKIP() << "the package was not made";
    }
  }

  // The unpacked kuvo-cli, with a home of its own and the system language
  // given (the shared test main makes it Finnish).
  static TCliRun RunInstalledCli(const QStringList& arguments, const QString& lang) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LANG"), lang);
    return RunProgram(root + "/usr/bin/kuvo-cli", arguments, environment);
  }

  static std::unique_ptr<TTempFolder> folder;
  static QString deb;
  static QString root;
};

std::unique_ptr<TTempFolder> Package::folder;
QString Package::deb;
QString Package::root;

/// lintian finds no error in the package.
TEST_F(Package, LintianFindsNoErrors) {
  const TCliRun lintian = RunProgram(QStringLiteral("lintian"),
                                     {"--fail-on", "error", "--tag-display-limit", "0", deb});
  EXPECT_EQ(lintian.code, 0) << Output(lintian);
  EXPECT_FALSE(lintian.out.contains(
      QRegularExpression(QStringLiteral("^E: "), QRegularExpression::MultilineOption)))
      << Output(lintian);
}

/// The package installs the programs, their catalogues and everything a
/// desktop, man and bash look for, at the places they look.
TEST_F(Package, InstallsEveryFileWhereItIsLookedFor) {
  QStringList expected = {
      "usr/bin/kuvo",
      "usr/bin/kuvo-cli",
      "usr/share/kuvo/kuvo.en.po",
      "usr/share/applications/kuvo.desktop",
      "usr/share/icons/hicolor/scalable/apps/kuvo.svg",
      "usr/share/man/man1/kuvo.1.gz",
      "usr/share/man/man1/kuvo-cli.1.gz",
      "usr/share/bash-completion/completions/kuvo-cli",
      "usr/share/doc/kuvo/copyright",
      "usr/share/doc/kuvo/changelog.gz",
  };
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    expected << QStringLiteral("usr/share/icons/hicolor/%1x%1/apps/kuvo.png").arg(size);
  }
  for (const QString& file : expected) {
    EXPECT_TRUE(QFileInfo(root + '/' + file).isFile()) << S(file);
  }
  const QStringList metainfo =
      QDir(root + "/usr/share/metainfo").entryList({"*.metainfo.xml"}, QDir::Files);
  EXPECT_EQ(metainfo.size(), 1) << S(metainfo.join(' '));

  // The desktop entry starts the installed program with the installed icon.
  const QString entry = QString::fromUtf8(ReadFile(root + "/usr/share/applications/kuvo.desktop"));
  EXPECT_TRUE(entry.contains("\nExec=kuvo\n")) << S(entry);
  EXPECT_TRUE(entry.contains("\nIcon=kuvo\n")) << S(entry);
}

/// Besides the libraries of the binaries, the package depends on what the
/// program loads at run time: the printouts' fonts, Qt's picture formats and
/// Qt's Finnish dialog texts.
TEST_F(Package, DependsOnWhatIsLoadedAtRunTime) {
  const TCliRun depends = RunProgram(QStringLiteral("dpkg-deb"), {"--field", deb, "Depends"});
  ASSERT_EQ(depends.code, 0) << Output(depends);
  for (const char* package :
       {"libqt6widgets6", "libqt6svg6", "libsqlite3-0", "fonts-dejavu-core", "fonts-dejavu-extra",
        "qt6-image-formats-plugins", "qt6-translations-l10n"}) {
    EXPECT_TRUE(depends.out.contains(
        QRegularExpression(QStringLiteral("(^|, )%1( |,|$)").arg(QLatin1String(package)))))
        << package << " in " << S(depends.out);
  }
}

/// Unpacked anywhere, kuvo-cli finds its catalogue in share/kuvo: the
/// start-up message is English on an English system and Finnish when the
/// practice's settings say so; the built-in templates print a client.
TEST_F(Package, UnpackedCliFindsCataloguesAndTemplates) {
  TTempFolder work;
  const QString db = work.Path("practice/kuvo.db");
  const TCliRun english = RunInstalledCli({"db-status", "--create", "--db", db}, "C.UTF-8");
  ASSERT_EQ(english.code, 0) << Output(english);
  EXPECT_TRUE(english.err.contains("A new database has been created.")) << Output(english);

  WriteFile(work.Path("fi.xml"), "<configuration Language=\"fi\"/>");
  const TCliRun finnish = RunInstalledCli(
      {"db-status", "--create", "--db", work.Path("other.db"), "--settings", work.Path("fi.xml")},
      "C.UTF-8");
  ASSERT_EQ(finnish.code, 0) << Output(finnish);
  EXPECT_TRUE(finnish.err.contains("Uusi tietokanta on luotu.")) << Output(finnish);

  const TCliRun client = RunInstalledCli(
      {"client-add", "--db", db, "lastname=Äijälä-Öhman", "firstnames=Åsa Maria"}, "C.UTF-8");
  ASSERT_EQ(client.code, 0) << Output(client);
  const QString id = client.out.trimmed();
  const QString text = work.Path("client.txt");
  const TCliRun print = RunInstalledCli(
      {"print", "--db", db, "--kind", "Client", "--client", id, "--format", "text", text},
      "C.UTF-8");
  ASSERT_EQ(print.code, 0) << Output(print);
  const QString printed = QString::fromUtf8(ReadFile(text));
  EXPECT_TRUE(printed.contains("Äijälä-Öhman")) << S(printed);
  EXPECT_TRUE(printed.contains("Åsa Maria")) << S(printed);

  const QString pdf = work.Path("monthly.pdf");
  const TCliRun monthly =
      RunInstalledCli({"print", "--db", db, "--kind", "Monthly", "--pdf", pdf}, "C.UTF-8");
  ASSERT_EQ(monthly.code, 0) << Output(monthly);
  EXPECT_TRUE(ReadFile(pdf).startsWith("%PDF-"));
}

/// Both programs tell their version, and kuvo its options, on a terminal
/// without a display.
TEST_F(Package, ProgramsAnswerVersionAndHelpWithoutDisplay) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.remove(QStringLiteral("DISPLAY"));
  environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
  environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
  const QString kuvo = root + "/usr/bin/kuvo";
  const QString cli = root + "/usr/bin/kuvo-cli";

  const TCliRun kuvoVersion = RunProgram(kuvo, {"--version"}, environment);
  EXPECT_EQ(kuvoVersion.code, 0) << Output(kuvoVersion);
  EXPECT_EQ(S(kuvoVersion.out), S("Kuvo " + kVersion + "\n"));
  const TCliRun cliVersion = RunProgram(cli, {"--version"}, environment);
  EXPECT_EQ(cliVersion.code, 0) << Output(cliVersion);
  EXPECT_EQ(S(cliVersion.out), S("kuvo-cli " + kVersion + "\n"));

  const TCliRun help = RunProgram(kuvo, {"--help"}, environment);
  EXPECT_EQ(help.code, 0) << Output(help);
  EXPECT_TRUE(help.out.startsWith("Usage: kuvo [options]\n")) << S(help.out);
  for (const char* option : {"-h, --help", "-v, --version", "kuvo.db", "KUVO_PASSPHRASE"}) {
    EXPECT_TRUE(help.out.contains(QLatin1String(option))) << option;
  }
}

/// The desktop entry passes desktop-file-validate.
TEST(DesktopFiles, DesktopEntryIsValid) {
  const TCliRun validate = RunProgram(QStringLiteral("desktop-file-validate"),
                                      {SourceDir() + "/packaging/kuvo.desktop"});
  EXPECT_EQ(validate.code, 0) << Output(validate);
  // Hints are advice; errors and warnings are not let through.
  EXPECT_FALSE(validate.out.contains("error:")) << Output(validate);
  EXPECT_FALSE(validate.out.contains("warning:")) << Output(validate);
}

/// The AppStream metainfo passes the validator without the network.
TEST(DesktopFiles, MetainfoIsValid) {
  const QStringList files =
      QDir(kBinaryDir + "/packaging").entryList({"*.metainfo.xml"}, QDir::Files);
  ASSERT_EQ(files.size(), 1);
  const TCliRun validate =
      RunProgram(QStringLiteral("appstreamcli"),
                 {"validate", "--no-net", kBinaryDir + "/packaging/" + files.first()});
  EXPECT_EQ(validate.code, 0) << Output(validate);
  const QString metainfo = QString::fromUtf8(ReadFile(kBinaryDir + "/packaging/" + files.first()));
  EXPECT_TRUE(metainfo.contains("<release version=\"" + kVersion + "\"")) << S(metainfo);
  EXPECT_TRUE(metainfo.contains("<screenshot type=\"default\">")) << S(metainfo);
}

}  // namespace
