#pragma once

#include "foundation/UserInteraction.h"

#include <type_traits>
#include <utility>

// The one way a handler of the windows runs record and database code.
// Exceptions must not cross Qt's signal machinery (Qt leaves that
// undefined), so every slot, action handler and timer tick that may raise
// runs inside GuardedCall: an exception is shown in the error box "Virhe",
// as the application shows one that reaches the event loop, and the window
// goes on in its state. The main menu's actions are guarded once for all
// (TMainActions).

// Runs the handler now; false when it raised (the error has been shown).
template <typename TFunction>
bool GuardedCall(TFunction&& function) noexcept {
  return CallShowingErrors(std::forward<TFunction>(function));
}

// A slot that runs the handler through GuardedCall, whatever the signal's
// arguments; the handler takes none or the signal's own.
template <typename TFunction>
auto Guarded(TFunction function) {
  return [function = std::move(function)](auto&&... arguments) mutable {
    GuardedCall([&] {
      if constexpr (std::is_invocable_v<TFunction&, decltype(arguments)...>) {
        function(std::forward<decltype(arguments)>(arguments)...);
      } else {
        function();
      }
    });
  };
}
