#pragma once

#include "foundation/UserInteraction.h"

#include <QPointer>

class QWidget;

// Answers the libraries' messages and questions with modal boxes.
class TDialogInteraction final : public TUserInteraction {
public:
  void ShowMessage(const QString& text) override;
  void ShowErrorBox(const QString& title, const QString& text) override;
  bool AskYesNo(const QString& title, const QString& text) override;
  // A small window with the text, centred on the active window (or the
  // screen at start, before the main window exists), painted at once; the
  // step that follows blocks the program.
  void ShowProgress(const QString& text) override;

private:
  QPointer<QWidget> m_progress;
};
