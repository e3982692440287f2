// "Vaihda salasana...": the three prompts and their messages.

#include "storage/LocalSettings.h"
#include "storage/StartupPassword.h"
#include "tests/mainwindow/DialogDriver.h"
#include "tests/support/ScriptedInteraction.h"
#include "ui/main/PasswordFlow.h"

#include <gtest/gtest.h>

namespace {

/// Different new entries are reported and change nothing; equal entries
/// store the new password hashed and are confirmed.
TEST(ChangePassword, NewPasswordTwice) {
  const struct {
    const char* first;
    const char* second;
    const char* message;
    bool changed;
  } cases[] = {
      {"uusi1", "uusi2", "Salasanat eivät täsmää. Salasanaa ei vaihdettu.", false},
      {"uusi1", "uusi1", "Salasana vaihdettu.", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.second);
    TKuvoLocalSettings settings;
    TScriptedInteraction ui;
    TDialogDriver dialogs;
    dialogs.Answer(QString::fromUtf8(c.first));
    dialogs.Answer(QString::fromUtf8(c.second));
    ChangePassword(settings);
    EXPECT_TRUE(dialogs.Done());
    EXPECT_EQ(dialogs.prompts, (QStringList{QStringLiteral("Syötä uusi salasana"),
                                            QStringLiteral("Syötä uusi salasana uudelleen")}));
    EXPECT_EQ(dialogs.captions, QStringList(2, QStringLiteral("Salasana")));
    EXPECT_EQ(ui.messages, QStringList{QString::fromUtf8(c.message)});
    EXPECT_EQ(PasswordIsSet(settings), c.changed);
    if (c.changed) {
      EXPECT_TRUE(IsPasswordHash(settings.GetValue(LocalKey::Password, QString())));
      EXPECT_TRUE(CheckPassword(settings, QStringLiteral("uusi1")));
    }
  }
}

/// With a password set the old one is asked first: a wrong one or Cancel
/// ends the command without a message. A password kept in the clear by an
/// earlier version is accepted and replaced by a hash; an empty new
/// password removes the protection.
TEST(ChangePassword, OldPasswordFirst) {
  {
    TKuvoLocalSettings settings;
    settings.SetValue(LocalKey::Password, QStringLiteral("vanha"));
    TScriptedInteraction ui;
    TDialogDriver dialogs;
    dialogs.Answer(QStringLiteral("väärä"));
    ChangePassword(settings);
    dialogs.Answer(QStringLiteral("vanha"), false);
    ChangePassword(settings);
    EXPECT_TRUE(ui.messages.isEmpty());
    EXPECT_EQ(settings.GetValue(LocalKey::Password, QString()), QStringLiteral("vanha"));
    EXPECT_EQ(dialogs.prompts, QStringList(2, QStringLiteral("Syötä vanha salasana")));

    dialogs.Answer(QStringLiteral("vanha"));
    dialogs.Answer(QStringLiteral("uusi"));
    dialogs.Answer(QStringLiteral("uusi"));
    ChangePassword(settings);
    EXPECT_EQ(ui.messages, QStringList{QStringLiteral("Salasana vaihdettu.")});
    EXPECT_TRUE(IsPasswordHash(settings.GetValue(LocalKey::Password, QString())));

    dialogs.Answer(QStringLiteral("uusi"));
    dialogs.Answer(QString());
    dialogs.Answer(QString());
    ChangePassword(settings);
    EXPECT_FALSE(PasswordIsSet(settings));
    EXPECT_TRUE(dialogs.Done());
  }
}

}  // namespace
