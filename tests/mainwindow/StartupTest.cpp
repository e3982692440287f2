// The program's start: the data folder and database on a first start, a
// database that cannot be used, and the start-up password prompt.

#include "foundation/KuvoPoTranslator.h"
#include "storage/LocalSettings.h"
#include "storage/StartupPassword.h"
#include "tests/mainwindow/DialogDriver.h"
#include "tests/support/DatabaseFixtures.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Widgets.h"
#include "ui/MainForm.h"
#include "ui/frontpage/FrontPage.h"
#include "ui/main/Startup.h"
#include "ui/main/TitleBar.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

std::string S(const QString& text) {
  return text.toStdString();
}

const TDateTime kDay = TDateTime::FromDateTime(2024, 3, 15, 10, 30, 0);

TStartOptions Options(const QString& dataFolder) {
  TStartOptions options;
  options.mainForm.dataFolder = dataFolder;
  options.programFolder = dataFolder;  // no catalogue there; Finnish needs none
  options.uiLanguages = {QStringLiteral("fi-FI")};
  return options;
}

QString Field(const TFormMain& form, const char* name) {
  return form.findChild<QLineEdit*>(QString::fromLatin1(name))->text();
}

bool AnyMainWindowVisible() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (qobject_cast<TFormMain*>(widget) && widget->isVisible()) {
      return true;
    }
  }
  return false;
}

/// A first start without data folder: the folder and a new database appear
/// with their message, the front page shows zeros and the no-backup
/// reminder in the normal colour; the settings file is written when the
/// program ends. Eight days later the same reminder is red.
TEST(ProgramStart, FirstStartWithoutDataFolder) {
  TTempFolder home;
  const QString dataFolder = home.Path(QStringLiteral("Library/Kuvo/"));
  TScriptedInteraction ui;
  TClockGuard clock(kDay);
  {
    std::unique_ptr<TFormMain> form = StartProgram(Options(dataFolder));
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(QFileInfo::exists(dataFolder + QStringLiteral("kuvo.db")));
    EXPECT_EQ(ui.messages, QStringList{QStringLiteral(
                               "Aikaisempaa tietokantaa ei löytynyt. Uusi tietokanta on luotu.")});
    EXPECT_EQ(form->CurrentPage(), pnFrontPage);
    EXPECT_EQ(S(form->windowTitle()), "Kuvo - Etusivu");
    EXPECT_TRUE(form->History().IsEmpty());
    EXPECT_EQ(S(Field(*form, "EditFrontPageClientCount")), "0");
    EXPECT_EQ(S(Field(*form, "EditFrontPageVisitCount")), "0");
    EXPECT_EQ(S(Field(*form, "EditFrontPageInvoiceCount")), "0");
    EXPECT_EQ(S(Field(*form, "EditFrontPageLastClientAdded")), "");
    EXPECT_EQ(S(Field(*form, "EditFrontPageLastVisit")), "");
    EXPECT_TRUE(
        Child<QLabel>(*form, "LabelLastBackupDatePlaceholder")
            .text()
            .startsWith(QStringLiteral("Tietokannasta ei ole vielä luotu yhtään varmuuskopiota.")));
    EXPECT_FALSE(Child<TFrontPage>(*form, "PanelFrontPage").ReminderOverdue());
    EXPECT_TRUE(form->DatabaseOpen());
  }
  EXPECT_TRUE(QFileInfo::exists(dataFolder + QStringLiteral("settings.xml")));

  clock.Set(kDay.AddDays(8));
  ui.messages.clear();
  std::unique_ptr<TFormMain> later = StartProgram(Options(dataFolder));
  ASSERT_NE(later, nullptr);
  EXPECT_TRUE(ui.messages.isEmpty()) << S(ui.messages.join(QLatin1Char('\n')));
  EXPECT_TRUE(Child<TFrontPage>(*later, "PanelFrontPage").ReminderOverdue());
}

/// What the start repaired is told in the status line: a damaged settings
/// file replaced by its ".bak" copy, and practice files readable by others
/// made private (once: the next start has nothing to tell).
TEST(ProgramStart, RepairsAreNotedInTheStatusLine) {
  TTempFolder home;
  const QString dataFolder = home.Path(QStringLiteral("Library/Kuvo/"));
  TScriptedInteraction ui;
  TClockGuard clock(kDay);
  ASSERT_NE(StartProgram(Options(dataFolder)), nullptr);
  const QString settings = dataFolder + QStringLiteral("settings.xml");
  const QString recovered =
      QStringLiteral("Asetustiedosto oli vioittunut; sen edellinen versio otettiin käyttöön.");
  const QString tightened =
      QStringLiteral("Tietokannan ja asetusten käyttöoikeudet rajattiin vain sinulle.");
  const auto status = [](const TFormMain& form) {
    return S(Child<TTitleBar>(form, "PanelTitle").StatusLabel()->text());
  };

  WriteFile(settings + QStringLiteral(".bak"), ReadFile(settings));
  QFile::setPermissions(settings + QStringLiteral(".bak"), QFile::ReadOwner | QFile::WriteOwner);
  WriteFile(settings, "<configuration Language=");
  std::unique_ptr<TFormMain> form = StartProgram(Options(dataFolder));
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(status(*form), S(recovered));
  form.reset();

  QFile::setPermissions(dataFolder + QStringLiteral("kuvo.db"),
                        QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
  form = StartProgram(Options(dataFolder));
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(status(*form), S(tightened));
  EXPECT_EQ(FileMode(dataFolder + QStringLiteral("kuvo.db")), 0600);
  form.reset();

  form = StartProgram(Options(dataFolder));
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(status(*form), "");
}

/// A database without its version row ends the program after the message,
/// before any window is shown.
TEST(ProgramStart, DatabaseWithoutVersionEndsTheProgram) {
  TTempFolder folder;
  const QString dataFolder = folder.Path();
  RawExec(QDir(dataFolder).filePath(QStringLiteral("kuvo.db")),
          {QStringLiteral(
              "create table Status (ID INTEGER PRIMARY KEY, Name VARCHAR, Value VARCHAR)")});
  TScriptedInteraction ui;
  EXPECT_EQ(StartProgram(Options(dataFolder)), nullptr);
  EXPECT_EQ(
      ui.messages,
      QStringList{QStringLiteral("Tietokannan version tarkistus epäonnistui (database invalid).")});
  EXPECT_FALSE(AnyMainWindowVisible());
}

/// A settings file naming a language without a catalogue: the program runs
/// in Finnish and says which file it missed, after the window's own
/// messages.
TEST(ProgramStart, MissingLanguageFileIsReported) {
  TTempFolder folder;
  const QString dataFolder = folder.Path();
  TStartOptions options = Options(dataFolder);
  options.uiLanguages = {QStringLiteral("sv-SE")};
  TScriptedInteraction ui;
  std::unique_ptr<TFormMain> form = StartProgram(options);
  ASSERT_NE(form, nullptr);
  ASSERT_EQ(ui.messages.size(), 2);
  EXPECT_TRUE(ui.messages[0].startsWith(QStringLiteral("Aikaisempaa tietokantaa")));
  EXPECT_EQ(
      S(ui.messages[1]),
      "Language file " + S(QDir(dataFolder).filePath(QStringLiteral("kuvo.en.po"))) + " not found");
  EXPECT_EQ(S(form->windowTitle()), "Kuvo - Etusivu");
  ResetTranslation();
}

/// The fees that older versions kept as practice settings move into the
/// default visit types once; a fee that is not a number ends the start
/// with the error box.
TEST(ProgramStart, VisitTypeFeesMigrateOnce) {
  TTempFolder folder;
  const QString dataFolder = folder.Path();
  const QString db = QDir(dataFolder).filePath(QStringLiteral("kuvo.db"));
  {
    TScriptedInteraction quiet;
    ASSERT_NE(StartProgram(Options(dataFolder)), nullptr);
  }
  EXPECT_EQ(S(RawValue(db, QStringLiteral(
                               "select Data from Settings where Name='VisitTypeFeesMigrated'"))),
            "1");
  const struct {
    const char* fee;
    bool starts;
    const char* storedFee;
  } cases[] = {{"6500", true, "6500"}, {"abc", false, "0"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fee);
    RawExec(
        db,
        {QStringLiteral("delete from Settings"),
         QStringLiteral("insert into Settings (Name, Data) values ('AdultFirstVisitFee', '%1')")
             .arg(QString::fromLatin1(c.fee)),
         QStringLiteral("insert into Settings (Name, Data) values ('AdultFirstVisitVAT', '2400')"),
         QStringLiteral("update VisitType set Fee=0, VAT=0")});
    TScriptedInteraction ui;
    std::unique_ptr<TFormMain> form = StartProgram(Options(dataFolder));
    EXPECT_EQ(form != nullptr, c.starts);
    EXPECT_EQ(S(RawValue(db, QStringLiteral("select Fee from VisitType where Name='Aikuinen, "
                                            "ensimmäinen käynti'"))),
              c.storedFee);
    if (c.starts) {
      EXPECT_EQ(S(RawValue(db, QStringLiteral("select VAT from VisitType where Name='Aikuinen, "
                                              "ensimmäinen käynti'"))),
                "2400");
      EXPECT_TRUE(ui.errors.isEmpty());
    } else {
      EXPECT_EQ(ui.errors,
                QStringList{QStringLiteral("Virhe: 'abc' is not a valid integer value")});
    }
  }
}

class StartupPasswordPrompt : public ::testing::Test {
protected:
  void SetUp() override {
    // A database and a settings file from an earlier run.
    TScriptedInteraction quiet;
    ASSERT_NE(StartProgram(Options(m_folder.Path())), nullptr);
  }

  void SetPassword(const QString& stored) {
    TKuvoLocalSettings settings(m_folder.Path(QStringLiteral("settings.xml")));
    settings.SetValue(LocalKey::Password, stored);
  }

  std::unique_ptr<TFormMain> Start() { return StartProgram(Options(m_folder.Path())); }

  TTempFolder m_folder;
};

/// Cancel in the password prompt ends the program without showing the
/// main window.
TEST_F(StartupPasswordPrompt, CancelEndsTheProgram) {
  SetPassword(HashPassword(QStringLiteral("salainen")));
  TDialogDriver dialogs;
  bool windowShown = true;
  dialogs.Then([&](QWidget& dialog) {
    windowShown = AnyMainWindowVisible();
    dialog.findChild<QPushButton*>(QStringLiteral("CancelButton"))->click();
  });
  EXPECT_EQ(Start(), nullptr);
  EXPECT_TRUE(dialogs.Done());
  EXPECT_FALSE(windowShown);
}

/// A wrong password asks again, holding the text typed last; the right one
/// starts the program. The stored value may be a hash or, from an earlier
/// version, the password itself.
TEST_F(StartupPasswordPrompt, WrongThenRight) {
  for (const QString& stored :
       {HashPassword(QStringLiteral("salainen")), QStringLiteral("salainen")}) {
    SetPassword(stored);
    TDialogDriver dialogs;
    dialogs.Answer(QStringLiteral("väärä"));
    dialogs.Answer(QStringLiteral("Salainen"));
    dialogs.Answer(QStringLiteral("salainen"));
    std::unique_ptr<TFormMain> form = Start();
    EXPECT_NE(form, nullptr);
    EXPECT_TRUE(dialogs.Done());
    EXPECT_EQ(dialogs.captions, QStringList(3, QStringLiteral("Kuvo. - Salasana")));
    EXPECT_EQ(dialogs.prompts, QStringList(3, QStringLiteral("Syötä salasana")));
    EXPECT_EQ(dialogs.heldTexts,
              (QStringList{QString(), QStringLiteral("väärä"), QStringLiteral("Salainen")}));
    EXPECT_EQ(dialogs.masked, (QList<bool>{true, true, true}));
  }
}

/// Without a password no prompt appears.
TEST_F(StartupPasswordPrompt, NoPasswordNoPrompt) {
  TDialogDriver dialogs;
  std::unique_ptr<TFormMain> form = Start();
  EXPECT_NE(form, nullptr);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

}  // namespace
