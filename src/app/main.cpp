#include "foundation/KuvoPoTranslator.h"
#include "foundation/Utils.h"
#include "storage/LocalSettings.h"
#include "ui/DialogInteraction.h"
#include "ui/MainForm.h"

#include <QApplication>
#include <QDir>

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Kuvo"));
  QApplication::setStyle(QStringLiteral("Fusion"));

  TDialogInteraction dialogs;
  SetUserInteraction(&dialogs);

  QDir().mkpath(DataFolder());
  // Before any window exists, so that every form text is translated.
  const QString translationError =
      SetupTranslation(LanguageAtStart(DataFolder()), QCoreApplication::applicationDirPath());
  TFormMain mainForm;
  if (!mainForm.OpenDatabase(DataFolder() + QStringLiteral("kuvo.db"))) {
    return 1;
  }
  if (!translationError.isEmpty()) {
    ShowMessage(translationError);
  }
  mainForm.show();
  const int code = QApplication::exec();
  SetUserInteraction(nullptr);
  return code;
}
