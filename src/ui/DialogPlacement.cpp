#include "ui/DialogPlacement.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

void CentreOnOwner(QWidget& dialog) {
  const QWidget* owner =
      dialog.parentWidget() ? dialog.parentWidget()->window() : QApplication::activeWindow();
  if (owner == &dialog) {
    owner = nullptr;
  }
  const QScreen* screen = owner ? owner->screen() : QApplication::primaryScreen();
  const QRect available = screen ? screen->availableGeometry() : QRect();
  // The window frame around the dialog: its own once shown, else the
  // owner's as the best guess.
  QSize frame;
  if (dialog.isVisible()) {
    frame = dialog.frameGeometry().size() - dialog.size();
  } else if (owner) {
    frame = owner->frameGeometry().size() - owner->size();
  }
  frame = frame.expandedTo(QSize(0, 0));
  // A dialog bigger than the screen (a small laptop's 800 × 600) is made
  // to fit, down to its minimum size, so that its buttons are on screen.
  if (available.isValid()) {
    const QSize fitted =
        dialog.size().boundedTo(available.size() - frame).expandedTo(dialog.minimumSize());
    if (fitted != dialog.size()) {
      dialog.resize(fitted);
    }
  }
  const QRect area = owner ? owner->frameGeometry() : available;
  if (!area.isValid()) {
    return;
  }
  const QSize outer = dialog.size() + frame;
  QPoint topLeft = area.center() - QPoint(outer.width() / 2, outer.height() / 2);
  if (available.isValid()) {
    // Kept on the screen when the owner is smaller than the dialog or
    // lies partly off the screen.
    topLeft.setX(
        std::max(available.left(), std::min(topLeft.x(), available.right() + 1 - outer.width())));
    topLeft.setY(
        std::max(available.top(), std::min(topLeft.y(), available.bottom() + 1 - outer.height())));
  }
  dialog.move(topLeft);
}
