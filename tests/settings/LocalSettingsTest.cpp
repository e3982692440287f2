#include "foundation/KuvoError.h"
#include "storage/LocalSettings.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

std::string S(const QString& text) {
  return text.toStdString();
}

QByteArray Config(const QByteArray& attributes) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<configuration UTF-8=\"True\" " + attributes +
         "/>\n";
}

mode_t ModeOf(const QString& path) {
  struct stat info {};
  EXPECT_EQ(stat(QFile::encodeName(path).constData(), &info), 0) << S(path);
  return info.st_mode & 0777;
}

class LocalSettings : public testing::Test {
protected:
  TTempFolder folder;
  TScriptedInteraction interaction;
  QString file = folder.Path(QStringLiteral("settings.xml"));
  QString bak = file + QStringLiteral(".bak");
  QString fresh = file + QStringLiteral(".new");
};

/// Typed values come back as stored; missing keys, unparsable integers and
/// unknown boolean texts give the caller's default.
TEST_F(LocalSettings, TypedReadsWithDefaults) {
  WriteFile(file, Config("Language=\"en\" MainWindowLeft=\"120\" SMTPServerPort=\"abc\" "
                         "ClientTabs=\"TRUE\" VisitTabs=\"false\" BodyImage1=\"yes\" "
                         "BodyImage2=\"true\" Negative=\"-5\""));
  TKuvoLocalSettings settings(file);
  EXPECT_EQ(S(settings.GetValue(LocalKey::Language, "fi")), "en");
  EXPECT_EQ(S(settings.GetValue(LocalKey::Password, "")), "");
  EXPECT_EQ(settings.GetValue(LocalKey::MainWindowLeft, 10), 120);
  EXPECT_EQ(settings.GetValue(QStringLiteral("Negative"), 0), -5);
  EXPECT_EQ(settings.GetValue(LocalKey::MainWindowTop, 77), 77);
  EXPECT_EQ(settings.GetValue(LocalKey::SMTPServerPort, LocalDefault::SMTPServerPort), 25);
  EXPECT_TRUE(settings.GetValue(LocalKey::ClientTabs, false));
  EXPECT_FALSE(settings.GetValue(LocalKey::VisitTabs, true));
  EXPECT_TRUE(settings.GetValue(LocalKey::BodyImage2, false));
  EXPECT_TRUE(settings.GetValue(LocalKey::BodyImage1, true));    // "yes" is not a boolean
  EXPECT_FALSE(settings.GetValue(LocalKey::BodyImage1, false));  // either way
  EXPECT_EQ(S(settings.GetValue(LocalKey::EmailSendMethod, LocalDefault::EmailSendMethod)),
            "internal");
  EXPECT_FALSE(settings.Modified());
}

/// A value written and flushed is read back by a new object, keys with
/// characters outside XML names included; the file keeps its root and
/// marker and is readable only by the user, and the previous version is the
/// ".bak" copy.
TEST_F(LocalSettings, SaveRoundTripAndBackup) {
  WriteFile(file, Config("Language=\"fi\""));
  {
    TKuvoLocalSettings settings(file);
    settings.SetValue(LocalKey::Language, "en");
    settings.SetValue(LocalKey::MainWindowWidth, 1024);
    settings.SetValue(LocalKey::ClientTabs, false);
    settings.SetValue(LocalKey::VisitFieldHeight(12), 5);
    settings.SetValue(QStringLiteral("Odd key 1"), QStringLiteral("a\"b<c>&\nline 2\ttab"));
    settings.SetValue(QStringLiteral("Group/Sub/Value"), QStringLiteral("ä€"));
    EXPECT_TRUE(settings.Modified());
  }
  EXPECT_EQ(ReadFile(bak), Config("Language=\"fi\""));
  EXPECT_FALSE(QFileInfo::exists(fresh));
  EXPECT_EQ(ModeOf(file), 0600u);
  EXPECT_EQ(ModeOf(bak), 0600u);
  const QByteArray written = ReadFile(file);
  EXPECT_TRUE(written.contains("<configuration")) << written.constData();
  EXPECT_TRUE(written.contains("ClientTabs=\"False\"")) << written.constData();
  EXPECT_TRUE(written.contains("_Odd_20key_201=")) << written.constData();

  TKuvoLocalSettings again(file);
  EXPECT_EQ(S(again.GetValue(LocalKey::Language, "fi")), "en");
  EXPECT_EQ(again.GetValue(LocalKey::MainWindowWidth, 0), 1024);
  EXPECT_FALSE(again.GetValue(LocalKey::ClientTabs, true));
  EXPECT_EQ(again.GetValue(LocalKey::VisitFieldHeight(12), LocalDefault::VisitFieldHeight), 5);
  EXPECT_EQ(S(again.GetValue(QStringLiteral("Odd key 1"), "")), "a\"b<c>&\nline 2\ttab");
  EXPECT_EQ(S(again.GetValue(QStringLiteral("Group/Sub/Value"), "")), "ä€");
  EXPECT_FALSE(again.Modified());
}

/// Writing the text a value already has changes nothing, so no file is
/// written at the end.
TEST_F(LocalSettings, UnchangedValueWritesNothing) {
  WriteFile(file, Config("Language=\"en\" MainWindowState=\"2\" ClientTabs=\"True\""));
  {
    TKuvoLocalSettings settings(file);
    settings.SetValue(LocalKey::Language, "en");
    settings.SetValue(LocalKey::MainWindowState, 2);
    settings.SetValue(LocalKey::ClientTabs, true);
    settings.SetDeleteValue(LocalKey::Password, QString(), QString());  // absent and default
    EXPECT_FALSE(settings.Modified());
  }
  EXPECT_FALSE(QFileInfo::exists(bak));
}

/// SetDeleteValue removes a value equal to its default; DeleteValue and
/// DeletePath remove an attribute and a whole element.
TEST_F(LocalSettings, DeletingValues) {
  TKuvoLocalSettings settings(file);
  settings.SetValue(LocalKey::MainWindowState, 2);
  settings.SetValue(QStringLiteral("Group/Inner/A"), 1);
  settings.SetValue(QStringLiteral("Group/B"), 2);
  settings.Flush();
  ASSERT_FALSE(settings.Modified());

  settings.SetDeleteValue(LocalKey::MainWindowState, -1, LocalDefault::WindowState);
  EXPECT_TRUE(settings.Modified());
  EXPECT_EQ(settings.GetValue(LocalKey::MainWindowState, 99), 99);
  settings.SetDeleteValue(LocalKey::VisitTabs, false, LocalDefault::VisitTabs);
  EXPECT_FALSE(settings.GetValue(LocalKey::VisitTabs, true));

  settings.DeleteValue(QStringLiteral("Group/B"));
  EXPECT_EQ(settings.GetValue(QStringLiteral("Group/B"), 0), 0);
  EXPECT_EQ(settings.GetValue(QStringLiteral("Group/Inner/A"), 0), 1);
  settings.DeletePath(QStringLiteral("Group"));
  EXPECT_EQ(settings.GetValue(QStringLiteral("Group/Inner/A"), 0), 0);
  settings.Flush();
  EXPECT_FALSE(ReadFile(file).contains("Group"));
}

/// An empty part of a key path is refused.
TEST_F(LocalSettings, EmptyKeyPart) {
  TKuvoLocalSettings settings(file);
  for (const char* key : {"", "a//b", "a/"}) {
    try {
      settings.SetValue(QString::fromLatin1(key), 1);
      ADD_FAILURE() << key;
    } catch (const EKuvoError& e) {
      EXPECT_EQ(S(e.Message()), "A part of the pathname is invalid (missing)");
    }
  }
}

/// Loading recovers from an interrupted or damaged save with the ".bak"
/// copy; without one a damaged file is an error and stays untouched.
TEST_F(LocalSettings, RecoveryOnLoad) {
  struct Case {
    const char* name;
    QByteArray file;       // "-" for no file
    QByteArray bak;        // "-" for no backup
    const char* language;  // "!" when the load fails
  };
  const QByteArray good = Config("Language=\"en\"");
  // Files made to exhaust the program: nesting a million levels deep, and
  // a hundred thousand attributes. Both are refused quickly with a reason.
  const QByteArray deep = "<configuration>" + QByteArray("<a>").repeated(1000000) +
                          QByteArray("</a>").repeated(1000000) + "</configuration>";
  QByteArray wide = "<configuration";
  for (int i = 0; i < 100000; ++i) {
    wide += " A" + QByteArray::number(i) + "=\"x\"";
  }
  wide += "/>";
  const Case cases[] = {
      {"nested a million levels", deep, "-", "!"},
      {"a hundred thousand attributes", wide, "-", "!"},
      {"nested, with backup", deep, good, "en"},
      {"only backup", "-", good, "en"},
      {"damaged with backup", "<configuration Language=", good, "en"},
      {"empty with backup", "", good, "en"},
      {"damaged without backup", "<configuration Language=", "-", "!"},
      {"wrong root", "<settings Language=\"en\"/>", "-", "!"},
      {"neither", "-", "-", "xx"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QFile::remove(file);
    QFile::remove(bak);
    if (c.file != "-") {
      WriteFile(file, c.file);
    }
    if (c.bak != "-") {
      WriteFile(bak, c.bak);
    }
    if (QByteArray(c.language) == "!") {
      EXPECT_THROW(TKuvoLocalSettings{file}, EKuvoError);
      EXPECT_EQ(ReadFile(file), c.file);  // never overwritten
      continue;
    }
    TKuvoLocalSettings settings(file);
    EXPECT_EQ(S(settings.GetValue(LocalKey::Language, "xx")), c.language);
    EXPECT_FALSE(QFileInfo::exists(bak));
  }
}

/// The wrong root is named in the error.
TEST_F(LocalSettings, WrongRootMessage) {
  WriteFile(file, "<?xml version=\"1.0\"?><CONFIG/>");
  TKuvoLocalSettings settings;
  try {
    settings.SetFilename(file);
    FAIL();
  } catch (const EKuvoError& e) {
    EXPECT_EQ(S(e.Message()), "XML file has wrong root element name");
  }
  EXPECT_TRUE(settings.Filename().isEmpty());
  settings.SetValue(LocalKey::Language, "en");
  settings.Flush();
  EXPECT_EQ(ReadFile(file), "<?xml version=\"1.0\"?><CONFIG/>");
}

/// A file without the UTF-8 marker gets it, and is rewritten once.
TEST_F(LocalSettings, MarksFilesAsUtf8) {
  WriteFile(file, "<configuration Language=\"en\"/>");
  {
    TKuvoLocalSettings settings(file);
    EXPECT_TRUE(settings.Modified());
  }
  EXPECT_TRUE(ReadFile(file).contains("UTF-8=\"True\""));
  TKuvoLocalSettings again(file);
  EXPECT_FALSE(again.Modified());
  EXPECT_EQ(S(again.GetValue(LocalKey::Language, "")), "en");
}

/// When the old file cannot become the backup, the user is told, the new
/// content waits in ".new" and the settings stay modified for the next try.
TEST_F(LocalSettings, RenameFailureKeepsSettingsModified) {
  TKuvoLocalSettings settings(file);
  settings.SetValue(LocalKey::Language, "en");
  settings.Flush();
  // A folder in the backup's place cannot be replaced by the file.
  ASSERT_TRUE(QDir().mkpath(bak + QStringLiteral("/x")));
  settings.SetValue(LocalKey::Language, "fi");
  settings.Flush();
  ASSERT_EQ(interaction.messages.size(), 1);
  EXPECT_EQ(S(interaction.messages.at(0)),
            S(QStringLiteral("Could not rename ") + file + QStringLiteral(" to ") + file +
              QStringLiteral(".bak - Unable to save settings")));
  EXPECT_TRUE(settings.Modified());
  EXPECT_TRUE(QFileInfo::exists(fresh));
  EXPECT_TRUE(ReadFile(file).contains("Language=\"en\""));

  QDir(bak).removeRecursively();
  settings.Flush();
  EXPECT_FALSE(settings.Modified());
  EXPECT_TRUE(ReadFile(file).contains("Language=\"fi\""));
}

/// A ".new" file that cannot be written is an error for the caller, and the
/// file on disk is left as it was.
TEST_F(LocalSettings, UnwritableNewFileRaises) {
  WriteFile(file, Config("Language=\"en\""));
  TKuvoLocalSettings settings(file);
  settings.SetValue(LocalKey::Language, "fi");
  ASSERT_TRUE(QDir().mkpath(fresh + QStringLiteral("/x")));
  EXPECT_THROW(settings.Flush(), EKuvoError);
  EXPECT_TRUE(settings.Modified());
  EXPECT_EQ(ReadFile(file), Config("Language=\"en\""));
  QDir(fresh).removeRecursively();
}

/// Setting another file name flushes the first file and loads the second;
/// the same name again does nothing.
TEST_F(LocalSettings, SwitchingFiles) {
  const QString other = folder.Path(QStringLiteral("other.xml"));
  WriteFile(other, Config("Language=\"sv\""));
  TKuvoLocalSettings settings(file);
  settings.SetValue(LocalKey::Language, "en");
  settings.SetFilename(file);
  EXPECT_TRUE(settings.Modified());
  settings.SetFilename(other);
  EXPECT_TRUE(ReadFile(file).contains("Language=\"en\""));
  EXPECT_EQ(S(settings.GetValue(LocalKey::Language, "")), "sv");
}

/// The language at start: the stored value, the system language when none
/// is stored, and English when the file cannot be read. The data folder is
/// created on the way.
TEST(LanguageAtStart, ChoosesLanguage) {
  TTempFolder folder;
  const QString data = folder.Path(QStringLiteral("Library/Kuvo/"));
  EXPECT_EQ(S(LanguageAtStart(data, {QStringLiteral("sv-SE"), QStringLiteral("en")})), "sv");
  EXPECT_TRUE(QFileInfo(data).isDir());
  EXPECT_EQ(S(LanguageAtStart(data, {})), "");

  WriteFile(data + QStringLiteral("settings.xml"), Config("Language=\"fi\""));
  EXPECT_EQ(S(LanguageAtStart(data, {QStringLiteral("en-US")})), "fi");

  WriteFile(data + QStringLiteral("settings.xml"), "not xml");
  EXPECT_EQ(S(LanguageAtStart(data, {QStringLiteral("fi-FI")})), "en");
  EXPECT_EQ(ReadFile(data + QStringLiteral("settings.xml")), "not xml");
}

/// The language menu stores the choice and says it applies at the next
/// start.
TEST(LanguageAtStart, MenuStoresChoice) {
  TScriptedInteraction interaction;
  TKuvoLocalSettings settings;
  ChangeLanguage(settings, QStringLiteral("en"));
  EXPECT_EQ(S(settings.GetValue(LocalKey::Language, "")), "en");
  ASSERT_EQ(interaction.messages.size(), 1);
  EXPECT_EQ(S(interaction.messages.at(0)),
            "Language has been changed. The new language will take effect when the program is "
            "restarted.");
}

}  // namespace
