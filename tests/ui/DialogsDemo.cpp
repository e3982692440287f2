// Shows the small dialogs of the program for looking at by hand:
//   ui_dialogs_demo FOLDER
// opens the main window (1280 x 800) on a new practice in a temporary
// folder and saves the screen (ImageMagick's import) with the password
// prompt, the about window, the enlarged editor of a note on the settings
// page, the main menu's "Toiminnot" open, the backup dialog, the question
// before a backup is restored and the note shown while the database is
// compacted. Nothing is kept. Not a test; built with the tests so that
// screenshots can be taken under Xvfb.

#include "foundation/Clock.h"
#include "foundation/Messages.h"
#include "storage/Backup.h"
#include "storage/Practice.h"
#include "ui/DialogInteraction.h"
#include "ui/FormAbout.h"
#include "ui/FormInputQuery.h"
#include "ui/MainForm.h"
#include "ui/controls/KuvoMemo.h"
#include "ui/main/FormBackup.h"
#include "ui/main/KuvoApplication.h"
#include "ui/settings/SettingsPage.h"

#include "tests/invoice_email_ui/ModalSteps.h"
#include "tests/support/Screenshots.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char** argv) {
  TKuvoApplication app(argc, argv);
  DemoSetUp(app);
  if (argc < 2) {
    std::fprintf(stderr, "usage: ui_dialogs_demo FOLDER\n");
    return 2;
  }
  const QString folder = DemoFolder(argv[1]);
  QTemporaryDir data;
  const QString archive = data.filePath(QStringLiteral("Kuvo Backup 20261214.zip"));
  TMainFormOptions options;
  options.dataFolder = data.path();
  options.chooseRestoreFile = [&archive](QWidget*) { return archive; };
  const auto mainForm = std::make_unique<TFormMain>(options);
  if (mainForm->Terminating()) {
    return 1;
  }
  TFormMain& form = *mainForm;
  form.setGeometry(0, 0, 1280, 800);
  form.show();
  DemoPause(500);

  // The password prompt with a typed password.
  OnModal(form, QStringLiteral("FormInputQuery"), [&folder](QWidget& dialog) {
    dialog.findChild<QLineEdit*>(QStringLiteral("EditInput"))->setText(QStringLiteral("salasana"));
    DemoScreenshot(folder + QStringLiteral("/input-query-password.png"));
    static_cast<QDialog&>(dialog).reject();
  });
  QString entry;
  AskText(QStringLiteral("Kuvo. - Salasana"), QStringLiteral("Syötä salasana"), entry, true);

  // The about window.
  OnModal(form, QStringLiteral("FormAbout"), [&folder](QWidget& dialog) {
    DemoScreenshot(folder + QStringLiteral("/about.png"));
    static_cast<QDialog&>(dialog).accept();
  });
  form.MenuItemAboutClick();

  // The enlarged editor of the company address.
  form.ShowPage(pnSettings, true);
  auto* address = form.findChild<TKuvoMemo*>(QStringLiteral("KuvoMemoCompanyAddress"));
  address->setPlainText(QStringLiteral("Terapiakatu 1 B 12\n00100 Helsinki\npuh. 040 123 4567"));
  address->setFocus();
  OnModal(form, QString(), [&folder](QWidget& dialog) {
    DemoScreenshot(folder + QStringLiteral("/enlarged-editor.png"));
    static_cast<QDialog&>(dialog).reject();
  });
  QKeyEvent ctrlEnter(QEvent::KeyPress, Qt::Key_Return, Qt::ControlModifier);
  QApplication::sendEvent(address, &ctrlEnter);

  // The main menu.
  form.ShowPage(pnFrontPage, true);
  QMenu* functions = form.menuBar()->findChild<QMenu*>(QStringLiteral("MenuItemFunctions"));
  functions->popup(form.mapToGlobal(QPoint(0, form.menuBar()->height())));
  DemoScreenshot(folder + QStringLiteral("/menu-functions.png"));
  functions->hide();

  // The backup dialog with a password.
  OnModal(form, QStringLiteral("FormBackup"), [&folder](QWidget& dialog) {
    dialog.findChild<QCheckBox*>(QStringLiteral("CheckBoxEncrypt"))->setChecked(true);
    for (const char* name : {"EditPassword", "EditPasswordRepeat"}) {
      dialog.findChild<QLineEdit*>(QString::fromLatin1(name))->setText(QStringLiteral("salasana"));
    }
    DemoScreenshot(folder + QStringLiteral("/backup-dialog.png"));
    static_cast<QDialog&>(dialog).reject();
  });
  ChooseBackup(&form, DefaultBackupName(KuvoClock::Today()));

  // The question before a restore, answered No.
  TDialogInteraction dialogs;
  SetUserInteraction(&dialogs);
  form.Practice().CreateBackup(archive);
  OnModal(form, QString(), [&folder](QWidget& dialog) {
    DemoScreenshot(folder + QStringLiteral("/restore-question.png"));
    static_cast<QDialog&>(dialog).reject();
  });
  form.RestoreBackup();

  // The note while the database is compacted.
  dialogs.ShowProgress(Msg("rsvacuuming"));
  DemoScreenshot(folder + QStringLiteral("/vacuum-progress.png"));
  dialogs.ShowProgress(QString());
  SetUserInteraction(nullptr);
  return 0;
}
