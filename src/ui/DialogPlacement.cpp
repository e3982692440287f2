#include "ui/DialogPlacement.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>

void CentreOnOwner(QWidget& dialog) {
  const QWidget* owner =
      dialog.parentWidget() ? dialog.parentWidget()->window() : QApplication::activeWindow();
  if (owner == &dialog) {
    owner = nullptr;
  }
  QRect area;
  if (owner) {
    area = owner->frameGeometry();
  } else if (const QScreen* screen = QApplication::primaryScreen()) {
    area = screen->availableGeometry();
  }
  if (area.isValid()) {
    dialog.move(area.center() - dialog.rect().center());
  }
}
