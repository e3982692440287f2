#include "ui/main/KuvoApplication.h"

#include "foundation/KuvoError.h"
#include "foundation/Messages.h"
#include "foundation/UserInteraction.h"

TKuvoApplication::TKuvoApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TKuvoApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    ShowUnhandledException(std::current_exception());
  }
  return false;
}

void ShowUnhandledException(const std::exception_ptr& error) {
  QString text;
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    text = ExceptionText(e);
  } catch (...) {
    text = QStringLiteral("Unknown error");
  }
  UserInteraction().ShowErrorBox(Msg("rserrordlgtitle"), text);
}
