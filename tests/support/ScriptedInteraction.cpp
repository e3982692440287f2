/*
 * Installs itself as the program's user interaction while alive, and records each message, error,
 * question and progress text in the public lists; AskYesNo takes the scripted answers front first.
 */
#include "tests/support/ScriptedInteraction.h"

TScriptedInteraction::TScriptedInteraction() {
  SetUserInteraction(this);
}

TScriptedInteraction::~TScriptedInteraction() {
  SetUserInteraction(nullptr);
}

void TScriptedInteraction::ShowMessage(const QString& text) {
  messages.append(text);
}

void TScriptedInteraction::ShowErrorBox(const QString& title, const QString& text) {
  errors.append(title + QStringLiteral(": ") + text);
}

bool TScriptedInteraction::AskYesNo(const QString& title, const QString& text) {
  questions.append(title + QStringLiteral(": ") + text);
  // An empty script answers No, so a question the test did not expect declines.
  if (m_answers.empty()) {
    return false;
  }
  const bool answer = m_answers.front();
  m_answers.pop_front();
  return answer;
}

void TScriptedInteraction::ShowProgress(const QString& text) {
  progress.append(text);
}
