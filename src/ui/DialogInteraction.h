#pragma once

#include "foundation/UserInteraction.h"

class QWidget;

// Answers the libraries' messages and questions with modal boxes.
class TDialogInteraction final : public TUserInteraction {
public:
  void ShowMessage(const QString& text) override;
  void ShowErrorBox(const QString& title, const QString& text) override;
  bool AskYesNo(const QString& title, const QString& text) override;
};
