#pragma once

#include "ui/main/KuvoApplication.h"

#include <exception>
#include <utility>

// Runs a handler of a button, list or timer and shows an exception it
// raises in the program's error box ("Virhe"), as the application does for
// one that reaches the event loop; the window goes on in its state.
// Exceptions must not cross Qt's signal machinery, so every handler that
// runs record or database code is wrapped in this.
template <typename TFunction>
void GuardedCall(TFunction&& function) {
  try {
    std::forward<TFunction>(function)();
  } catch (...) {
    ShowUnhandledException(std::current_exception());
  }
}

// A slot that runs the handler through GuardedCall.
template <typename TFunction>
auto Guarded(TFunction function) {
  return [function = std::move(function)](auto&&...) mutable { GuardedCall(function); };
}
