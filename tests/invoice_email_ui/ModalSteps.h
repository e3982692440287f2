#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

// Runs the step on the modal window of that object name once it is the
// active modal window and visible (polling from the event loop), at most
// once. The step is dropped when the context object goes first.
inline void OnModal(QObject& context, const QString& objectName,
                    std::function<void(QWidget& dialog)> step) {
  auto poll = std::make_shared<std::function<void()>>();
  *poll = [&context, objectName, step = std::move(step), weak = std::weak_ptr(poll)] {
    QWidget* dialog = QApplication::activeModalWidget();
    if (dialog == nullptr || dialog->objectName() != objectName || !dialog->isVisible()) {
      if (auto again = weak.lock()) {
        QTimer::singleShot(5, &context, [again] { (*again)(); });
      }
      return;
    }
    step(*dialog);
  };
  QTimer::singleShot(0, &context, [poll] { (*poll)(); });
}
