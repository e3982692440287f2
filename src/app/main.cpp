#include "foundation/Utils.h"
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
  TFormMain mainForm;
  if (!mainForm.OpenDatabase(DataFolder() + QStringLiteral("kuvo.db"))) {
    return 1;
  }
  mainForm.show();
  const int code = QApplication::exec();
  SetUserInteraction(nullptr);
  return code;
}
