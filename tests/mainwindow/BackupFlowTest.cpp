// The backup made from the main window: the save dialog (answered here by
// the test), the status line and disabled window while the archive is
// written, the reminder and the message afterwards.

#include "foundation/KuvoError.h"
#include "printouts/Statistics.h"
#include "storage/Backup.h"
#include "storage/KuvoDatabase.h"
#include "storage/LocalSettings.h"
#include "tests/support/DatabaseFixtures.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Widgets.h"
#include "ui/MainForm.h"
#include "ui/frontpage/FrontPage.h"
#include "ui/main/FormBackup.h"
#include "ui/main/Startup.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>

#include <zip.h>

#include <gtest/gtest.h>

namespace {

std::string S(const QString& text) {
  return text.toStdString();
}

// The entry names of an archive, in order.
QStringList EntriesOf(const QString& archivePath) {
  int error = 0;
  zip_t* archive = zip_open(QFile::encodeName(archivePath).constData(), ZIP_RDONLY, &error);
  if (!archive) {
    return {QStringLiteral("unreadable")};
  }
  QStringList names;
  for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
    names.append(QString::fromUtf8(zip_get_name(archive, static_cast<zip_uint64_t>(i), 0)));
  }
  zip_discard(archive);
  return names;
}

// Records the messages together with the window's state when each is
// shown.
class TWatchingInteraction final : public TUserInteraction {
public:
  explicit TWatchingInteraction(const TFormMain*& form) : m_form(form) { SetUserInteraction(this); }
  ~TWatchingInteraction() override { SetUserInteraction(nullptr); }

  void ShowMessage(const QString& text) override {
    messages.append(text);
    if (m_form) {
      enabledAtMessage.append(m_form->isEnabled());
      statusAtMessage.append(Child<TTitleBar>(*m_form, "PanelTitle").StatusLabel()->text());
    }
  }
  void ShowErrorBox(const QString& title, const QString& text) override {
    errors.append(title + QStringLiteral(": ") + text);
  }
  bool AskYesNo(const QString&, const QString& text) override {
    questions.append(text);
    return answer;
  }

  QStringList messages;
  QStringList questions;
  bool answer = false;
  QStringList errors;
  QList<bool> enabledAtMessage;
  QStringList statusAtMessage;

private:
  const TFormMain*& m_form;
};

class BackupFlow : public ::testing::Test {
protected:
  std::unique_ptr<TFormMain> NewForm(std::function<QString(const QString&)> chooser) {
    TMainFormOptions options;
    options.dataFolder = m_folder.Path(QStringLiteral("data/"));
    options.chooseBackup = [this, chooser](QWidget*, const QString& defaultName) {
      offeredNames.append(defaultName);
      return TBackupChoice{chooser(defaultName), backupPassword};
    };
    options.chooseRestoreFile = [this](QWidget*) { return restoreFile; };
    options.askRestorePassword = [this](QWidget*, QString& password) {
      ++passwordQuestions;
      password = restorePassword;
      return !restorePassword.isEmpty();
    };
    auto form = std::make_unique<TFormMain>(options);
    m_watched = form.get();
    m_ui.messages.clear();
    return form;
  }

  TTempFolder m_folder;
  const TFormMain* m_watched = nullptr;
  TWatchingInteraction m_ui{m_watched};
  TClockGuard m_clock{TDateTime::FromDateTime(2024, 3, 5, 14, 20, 0)};
  // A window whose practice was backed up into the archive with one client
  // ("Ennen") and got a second one ("Jälkeen") afterwards.
  std::unique_ptr<TFormMain> ChangedSinceBackup(const QString& archive) {
    auto form = NewForm([archive](const QString&) { return archive; });
    const QString database = form->Database()->FileName();
    RawExec(database, {"insert into Client (LastName) values ('Ennen')"});
    form->CreateBackup();
    RawExec(database, {"insert into Client (LastName) values ('Jälkeen')"});
    restoreFile = archive;
    return form;
  }

  QStringList offeredNames;
  QString backupPassword;
  QString restoreFile;
  QString restorePassword;
  int passwordQuestions = 0;
};

/// On a first start (no settings file written yet) the backup offers the
/// default name, adds ".zip", writes an archive with the database and the
/// settings file, keeps the window disabled with the progress in the status
/// line until the message, and updates the reminder.
TEST_F(BackupFlow, WritesArchiveWithTwoEntries) {
  const QString target = m_folder.Path(QStringLiteral("varmuuskopio"));
  auto form = NewForm([&](const QString&) { return target; });
  const QString settingsFile = form->LocalSettings().Filename();
  ASSERT_FALSE(QFileInfo::exists(settingsFile));

  form->CreateBackup();

  EXPECT_EQ(offeredNames, QStringList{QStringLiteral("Kuvo Backup 20240305.zip")});
  const QString archive = target + QStringLiteral(".zip");
  ASSERT_TRUE(QFileInfo::exists(archive));
  EXPECT_EQ(EntriesOf(archive), (QStringList{BackupEntryName(form->Database()->FileName()),
                                             BackupEntryName(settingsFile)}));
  EXPECT_EQ(m_ui.messages, QStringList{QStringLiteral("Varmuuskopio luotu")});
  EXPECT_EQ(m_ui.enabledAtMessage, QList<bool>{false});
  EXPECT_EQ(m_ui.statusAtMessage, QStringList{QStringLiteral("Pakataan varmuuskopiota (100%)...")});
  EXPECT_TRUE(form->isEnabled());
  // Enabling the window again keeps the menus of other pages disabled.
  EXPECT_FALSE(form->Actions().Menu(mmClient)->menuAction()->isEnabled());
  EXPECT_EQ(S(Child<TTitleBar>(*form, "PanelTitle").StatusLabel()->text()), "");
  EXPECT_EQ(S(Child<QLabel>(*form, "LabelLastBackupDatePlaceholder").text()),
            "Viimeisin varmuuskopio luotu 5.3.2024");
  EXPECT_FALSE(Child<TFrontPage>(*form, "PanelFrontPage").ReminderOverdue());
  EXPECT_TRUE(m_ui.errors.isEmpty());
}

/// Cancelling the save dialog does nothing.
TEST_F(BackupFlow, CancelDoesNothing) {
  auto form = NewForm([](const QString&) { return QString(); });
  const QString before = Child<QLabel>(*form, "LabelLastBackupDatePlaceholder").text();
  form->CreateBackup();
  EXPECT_TRUE(m_ui.messages.isEmpty());
  EXPECT_FALSE(IsDateSet(form->Database()->LastBackupDate()));
  EXPECT_EQ(Child<QLabel>(*form, "LabelLastBackupDatePlaceholder").text(), before);
}

/// A target that cannot be written raises with the window enabled again,
/// the status cleared, and the reminder and last backup date unchanged.
TEST_F(BackupFlow, FailureLeavesTheWindowUsable) {
  auto form = NewForm([this](const QString& name) {
    return m_folder.Path(QStringLiteral("puuttuva/kansio/")) + name;
  });
  const QString before = Child<QLabel>(*form, "LabelLastBackupDatePlaceholder").text();
  EXPECT_THROW(form->CreateBackup(), EKuvoError);
  EXPECT_TRUE(form->isEnabled());
  EXPECT_EQ(S(Child<TTitleBar>(*form, "PanelTitle").StatusLabel()->text()), "");
  EXPECT_FALSE(IsDateSet(form->Database()->LastBackupDate()));
  EXPECT_EQ(Child<QLabel>(*form, "LabelLastBackupDatePlaceholder").text(), before);
  EXPECT_TRUE(m_ui.messages.isEmpty());
}

/// "Palauta varmuuskopio...": after a backup and a later change, the archive
/// is shown and confirmed, the data comes back as it was at the backup, the
/// replaced database stays beside, and the window closes for a new one on
/// the reopened practice. Answering No changes nothing.
TEST_F(BackupFlow, RestoreBringsBackTheArchivedPractice) {
  auto form = ChangedSinceBackup(m_folder.Path(QStringLiteral("kopio.zip")));
  const QString database = form->Database()->FileName();

  form->RestoreBackup();
  ASSERT_EQ(m_ui.questions.size(), 1);
  EXPECT_TRUE(m_ui.questions.constFirst().contains(QStringLiteral("Asiakkaita: 1\n")))
      << S(m_ui.questions.constFirst());
  EXPECT_FALSE(form->RestartRequested());
  EXPECT_EQ(RawValue(database, "select count(*) from Client"), "2");

  m_ui.answer = true;
  form->RestoreBackup();
  EXPECT_TRUE(form->RestartRequested());
  EXPECT_TRUE(m_ui.errors.isEmpty()) << S(m_ui.errors.join('\n'));
  EXPECT_EQ(RawValue(database, "select group_concat(LastName) from Client"), "Ennen");
  const QStringList kept =
      QDir(QFileInfo(database).absolutePath())
          .entryList({QFileInfo(database).fileName() + QStringLiteral(".ennen-palautusta-*")});
  ASSERT_EQ(kept.size(), 1);
  EXPECT_EQ(RawValue(QFileInfo(database).absolutePath() + QLatin1Char('/') + kept.constFirst(),
                     "select count(*) from Client"),
            "2");
  EXPECT_TRUE(m_ui.messages.constLast().startsWith(QStringLiteral("Varmuuskopio palautettu.")));

  std::unique_ptr<TFormMain> next = RestartProgram(std::move(form));
  ASSERT_NE(next, nullptr);
  EXPECT_FALSE(next->Terminating());
  EXPECT_EQ(Child<QLineEdit>(*next, "EditFrontPageClientCount").text(), QStringLiteral("1"));
}

/// An encrypted backup asks for its password when restored: a wrong one is
/// said and changes nothing, the right one restores.
TEST_F(BackupFlow, EncryptedRestoreAsksForThePassword) {
  backupPassword = QStringLiteral("Pääsy sallittu 7");
  auto form = ChangedSinceBackup(m_folder.Path(QStringLiteral("salattu.zip")));
  const QString database = form->Database()->FileName();
  m_ui.answer = true;

  restorePassword = QStringLiteral("väärä");
  form->RestoreBackup();
  EXPECT_EQ(passwordQuestions, 1);
  EXPECT_FALSE(form->RestartRequested());
  EXPECT_EQ(S(m_ui.messages.constLast()), "Varmuuskopion salasana on väärä. Tietoja ei muutettu.");
  EXPECT_EQ(RawValue(database, "select count(*) from Client"), "2");

  restorePassword = backupPassword;
  form->RestoreBackup();
  EXPECT_TRUE(form->RestartRequested());
  EXPECT_EQ(RawValue(database, "select count(*) from Client"), "1");
}

}  // namespace
