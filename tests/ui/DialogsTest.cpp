#include "foundation/KuvoPoTranslator.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestSupport.h"
#include "ui/DialogInteraction.h"
#include "ui/FormAbout.h"
#include "ui/FormInputQuery.h"
#include "ui/MainForm.h"
#include "ui/controls/KuvoControls.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

std::string S(const QString& text) {
  return text.toStdString();
}

// Runs the action on the modal dialog once it is open.
void OnDialog(const std::function<void(QWidget&)>& action) {
  QTimer::singleShot(0, [action] {
    QWidget* dialog = QApplication::activeModalWidget();
    ASSERT_NE(dialog, nullptr);
    action(*dialog);
  });
}

/// A long step (compacting the database) shows its text in one small
/// window over its owner, which the next text reuses and an empty text
/// closes.
TEST(Progress, ShowsTextOverOwnerUntilCleared) {
  QWidget owner;
  owner.setGeometry(100, 100, 640, 480);
  owner.show();
  QApplication::setActiveWindow(&owner);
  TDialogInteraction interaction;
  const auto windows = [&owner] {
    return owner.findChildren<QWidget*>(QStringLiteral("FormProgress"));
  };

  interaction.ShowProgress(QStringLiteral("Tietokantaa tiivistetään..."));
  ASSERT_EQ(windows().size(), 1);
  QWidget* window = windows().constFirst();
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("LabelProgress"))->text(),
            "Tietokantaa tiivistetään...");
  EXPECT_TRUE(owner.frameGeometry().contains(window->frameGeometry()));

  interaction.ShowProgress(QStringLiteral("Toinen vaihe"));
  ASSERT_EQ(windows().size(), 1);
  EXPECT_EQ(windows().constFirst(), window);
  EXPECT_EQ(window->findChild<QLabel*>()->text(), "Toinen vaihe");

  interaction.ShowProgress(QString());
  EXPECT_TRUE(windows().isEmpty());
}

/// With the password flag the edit masks every character with "*" and the
/// typed text comes back; Cancel returns false with the text as it stands.
TEST(InputQuery, AskTextReturnsTypedText) {
  TFormInputQuery form;
  const struct {
    bool password;
    bool ok;
  } cases[] = {{true, true}, {false, true}, {true, false}};
  for (const auto& c : cases) {
    QString text = QStringLiteral("vanha");
    OnDialog([&](QWidget& dialog) {
      EXPECT_EQ(S(dialog.windowTitle()), "Kuvo. - Salasana");
      EXPECT_EQ(dialog.size(), QSize(350, 116));
      auto* edit = dialog.findChild<TKuvoEdit*>(QStringLiteral("EditInput"));
      ASSERT_NE(edit, nullptr);
      EXPECT_EQ(S(edit->text()), "vanha");
      EXPECT_EQ(edit->echoMode(), c.password ? QLineEdit::Password : QLineEdit::Normal);
      EXPECT_EQ(S(edit->displayText()), c.password ? "*****" : "vanha");
      EXPECT_EQ(S(dialog.findChild<QLabel*>(QStringLiteral("LabelPrompt"))->text()),
                "Syötä salasana");
      edit->setText(QStringLiteral("s4lainen!"));
      dialog
          .findChild<QPushButton*>(c.ok ? QStringLiteral("OKButton")
                                        : QStringLiteral("CancelButton"))
          ->click();
    });
    EXPECT_EQ(form.AskText(QStringLiteral("Kuvo. - Salasana"), QStringLiteral("Syötä salasana"),
                           text, c.password),
              c.ok);
    EXPECT_EQ(S(text), "s4lainen!");
  }
}

/// The about window shows the version and the three values; the database
/// link opens the database's folder and closes the window.
TEST(About, ShowsPathsAndOpensFolder) {
  TFormAbout form;
  QString opened;
  form.SetFolderOpener([&](const QString& folder) { opened = folder; });
  OnDialog([](QWidget& dialog) {
    EXPECT_EQ(S(dialog.windowTitle()), "Tietoja");
    EXPECT_EQ(S(dialog.findChild<QLabel*>(QStringLiteral("LabelVersion"))->text()), "Kuvo v1.30");
    EXPECT_EQ(S(dialog.findChild<QLineEdit*>(QStringLiteral("EditSettings"))->text()),
              "/home/u/Library/Kuvo/settings.xml");
    EXPECT_EQ(S(dialog.findChild<QLineEdit*>(QStringLiteral("EditDatabaseEngine"))->text()),
              "SQLite3 3.40.1");
    QLabel* link = dialog.findChild<QLabel*>(QStringLiteral("LabelDatabase"));
    EXPECT_TRUE(link->font().underline());
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), link->mapToGlobal(QPointF(2, 2)),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(link, &release);
  });
  form.ShowAbout(QStringLiteral("/home/u/Library/Kuvo/settings.xml"),
                 QStringLiteral("/data/kuvo/kuvo.db"), QStringLiteral("SQLite3 3.40.1"));
  EXPECT_EQ(S(opened), "/data/kuvo");
  EXPECT_EQ(form.result(), QDialog::Accepted);
}

/// With the English catalogue installed the windows built afterwards show
/// English texts; without it they stay Finnish.
TEST(Translation, WindowsFollowTheLanguage) {
  const QString folder = SourceDir() + QStringLiteral("/translations");
  for (const char* language : {"en", "fi"}) {
    SCOPED_TRACE(language);
    ASSERT_EQ(S(SetupTranslation(QString::fromLatin1(language), folder)), "");
    const bool english = QByteArray(language) == "en";
    TTempFolder data;
    TScriptedInteraction ui;
    TMainFormOptions options;
    options.dataFolder = data.Path();
    TFormMain main(options);
    EXPECT_EQ(S(main.windowTitle()), english ? "Kuvo - Front page" : "Kuvo - Etusivu");
    TFormAbout about;
    EXPECT_EQ(S(about.windowTitle()), english ? "About" : "Tietoja");
    TFormInputQuery query;
    EXPECT_EQ(S(query.findChild<QPushButton*>(QStringLiteral("CancelButton"))->text()),
              english ? "Cancel" : "Peruuta");
    ResetTranslation();
  }
}

}  // namespace
