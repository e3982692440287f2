#include "ui/DialogInteraction.h"

#include <QApplication>
#include <QMessageBox>

namespace {
QWidget* Parent() { return QApplication::activeWindow(); }
}  // namespace

void TDialogInteraction::ShowMessage(const QString& text) {
  QMessageBox::information(Parent(), QApplication::applicationName(), text);
}

void TDialogInteraction::ShowErrorBox(const QString& title, const QString& text) {
  QMessageBox::critical(Parent(), title, text);
}

bool TDialogInteraction::AskYesNo(const QString& title, const QString& text) {
  return QMessageBox::question(Parent(), title, text, QMessageBox::Yes | QMessageBox::No) ==
         QMessageBox::Yes;
}
