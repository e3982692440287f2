#pragma once

#include <QString>

#include <exception>
#include <utility>

// How the libraries talk to the user without depending on a toolkit: the
// desktop program installs modal boxes, kuvo-cli prints, tests answer
// themselves. The installed object is not owned.
class TUserInteraction {
public:
  virtual ~TUserInteraction();
  // A modal information box.
  virtual void ShowMessage(const QString& text) = 0;
  // A modal error box with a title.
  virtual void ShowErrorBox(const QString& title, const QString& text) = 0;
  // A modal Yes/No confirmation; true for Yes.
  virtual bool AskYesNo(const QString& title, const QString& text) = 0;
  // A long step that blocks the program has begun ("Tietokantaa
  // tiivistetään..."); an empty text says it has ended. The desktop program
  // shows the text in a small window while the step runs.
  virtual void ShowProgress(const QString& text);
};

// nullptr restores the default, which writes to standard error and answers
// every question with No.
void SetUserInteraction(TUserInteraction* interaction);
TUserInteraction& UserInteraction();

void ShowMessage(const QString& text);
// Shows "message (detail)" in an error box.
void ShowError(const QString& message, const QString& detail);

// Shows an exception in the error box "Virhe" with its text, as the program
// does for one that reaches its event loop. Never throws.
void ShowException(const std::exception_ptr& error) noexcept;

// Runs the step and shows an exception it raises (ShowException) instead of
// letting it go on; false when it raised. For handlers that must not throw:
// Qt's slots and timers, destructors, a teardown whose later steps must
// still run.
template <typename TStep>
bool CallShowingErrors(TStep&& step) noexcept {
  try {
    std::forward<TStep>(step)();
    return true;
  } catch (...) {
    ShowException(std::current_exception());
    return false;
  }
}
