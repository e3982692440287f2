/*
 * Catches any exception escaping event delivery, shows it through ShowException and reports the
 * event as not handled.
 */
#include "ui/main/KuvoApplication.h"

#include "foundation/UserInteraction.h"

TKuvoApplication::TKuvoApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TKuvoApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    ShowException(std::current_exception());
  }
  return false;
}
