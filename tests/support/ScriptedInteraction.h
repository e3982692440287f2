#pragma once

#include "foundation/UserInteraction.h"

#include <QStringList>

#include <deque>

// Records every message and answers questions from a script, installed for
// the lifetime of the object. Questions beyond the script are answered No.
class TScriptedInteraction final : public TUserInteraction {
public:
  TScriptedInteraction();
  ~TScriptedInteraction() override;

  void ShowMessage(const QString& text) override;
  void ShowErrorBox(const QString& title, const QString& text) override;
  bool AskYesNo(const QString& title, const QString& text) override;
  void ShowProgress(const QString& text) override;

  void AnswerNext(bool yes) { m_answers.push_back(yes); }

  QStringList messages;   // information boxes, in order
  QStringList errors;     // error boxes as "title: text"
  QStringList questions;  // questions as "title: text"
  QStringList progress;   // long steps shown, and "" when each ended

private:
  std::deque<bool> m_answers;
};
