// The backup made from the main window: the save dialog (answered here by
// the test), the status line and disabled window while the archive is
// written, the reminder and the message afterwards.

#include "foundation/KuvoError.h"
#include "storage/Backup.h"
#include "storage/KuvoDatabase.h"
#include "storage/LocalSettings.h"
#include "tests/support/TestSupport.h"
#include "ui/MainForm.h"
#include "ui/frontpage/FrontPage.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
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
      statusAtMessage.append(m_form->TitleBar()->StatusLabel()->text());
    }
  }
  void ShowErrorBox(const QString& title, const QString& text) override {
    errors.append(title + QStringLiteral(": ") + text);
  }
  bool AskYesNo(const QString&, const QString&) override { return false; }

  QStringList messages;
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
    options.chooseBackupFile = [this, chooser](QWidget*, const QString& defaultName) {
      offeredNames.append(defaultName);
      return chooser(defaultName);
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
  QStringList offeredNames;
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
  EXPECT_EQ(S(form->TitleBar()->StatusLabel()->text()), "");
  EXPECT_EQ(S(form->FrontPage()->LabelReminder()->text()), "Viimeisin varmuuskopio luotu 5.3.2024");
  EXPECT_FALSE(form->FrontPage()->ReminderOverdue());
  EXPECT_TRUE(m_ui.errors.isEmpty());
}

/// Cancelling the save dialog does nothing.
TEST_F(BackupFlow, CancelDoesNothing) {
  auto form = NewForm([](const QString&) { return QString(); });
  const QString before = form->FrontPage()->LabelReminder()->text();
  form->CreateBackup();
  EXPECT_TRUE(m_ui.messages.isEmpty());
  EXPECT_FALSE(IsDateSet(form->Database()->LastBackupDate()));
  EXPECT_EQ(form->FrontPage()->LabelReminder()->text(), before);
}

/// A target that cannot be written raises with the window enabled again,
/// the status cleared, and the reminder and last backup date unchanged.
TEST_F(BackupFlow, FailureLeavesTheWindowUsable) {
  auto form = NewForm([this](const QString& name) {
    return m_folder.Path(QStringLiteral("puuttuva/kansio/")) + name;
  });
  const QString before = form->FrontPage()->LabelReminder()->text();
  EXPECT_THROW(form->CreateBackup(), EKuvoError);
  EXPECT_TRUE(form->isEnabled());
  EXPECT_EQ(S(form->TitleBar()->StatusLabel()->text()), "");
  EXPECT_FALSE(IsDateSet(form->Database()->LastBackupDate()));
  EXPECT_EQ(form->FrontPage()->LabelReminder()->text(), before);
  EXPECT_TRUE(m_ui.messages.isEmpty());
}

}  // namespace
