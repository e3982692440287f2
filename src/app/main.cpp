#include "ui/DialogInteraction.h"
#include "ui/main/KuvoApplication.h"
#include "ui/main/KuvoStyle.h"
#include "ui/main/Startup.h"

int main(int argc, char* argv[]) {
  TKuvoApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Kuvo"));
  KuvoStyle::Apply(app);

  TDialogInteraction dialogs;
  SetUserInteraction(&dialogs);
  int code = 0;
  {
    std::unique_ptr<TFormMain> mainForm = StartProgram();
    while (mainForm) {
      mainForm->show();
      code = QApplication::exec();
      if (!mainForm->RestartRequested()) {
        break;
      }
      // A restored backup: the same practice in a new window.
      mainForm = RestartProgram(std::move(mainForm));
    }
  }
  SetUserInteraction(nullptr);
  return code;
}
