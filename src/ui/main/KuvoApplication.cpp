#include "ui/main/KuvoApplication.h"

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
  ShowException(error);
}
