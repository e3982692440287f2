#pragma once

#include <QApplication>

// The desktop program's application object. An exception that reaches the
// event loop from any handler is shown in the error box "Virhe" with its
// text, and the program goes on.
class TKuvoApplication : public QApplication {
  Q_OBJECT

public:
  TKuvoApplication(int& argc, char** argv);

  bool notify(QObject* receiver, QEvent* event) override;
};
