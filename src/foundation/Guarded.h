#pragma once

#include "foundation/UserInteraction.h"

#include <type_traits>
#include <utility>

// The one way a handler of the windows and the report designer runs record,
// database, file and report code. Exceptions must not cross Qt's signal
// machinery (Qt leaves that undefined), so every slot, action handler and
// timer tick that may raise is made with Guarded at its connect:
//   connect(button, &QPushButton::clicked, this, Guarded([this] { SaveClick(); }));
// An exception is shown in the error box "Virhe", as the application shows
// one that reaches the event loop, and the window goes on in its state. The
// test guarded_slots names every connect of src/ui and src/reportdesigner
// whose slot is ours and not made this way. Header-only and free of widgets,
// so that every window library may use it.

// Runs the handler now; false when it raised (the error has been shown). For
// a step whose outcome the caller needs ("save, and close only if it
// worked"), not for a slot.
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
