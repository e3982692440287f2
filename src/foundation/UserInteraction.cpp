/*
 * Holds the process-wide user interaction: a pointer set by SetUserInteraction, with a fallback to
 * a console object that prints to standard error. The free functions all route through
 * UserInteraction(). Whoever installs an object must keep it alive until it is replaced or cleared
 * with nullptr.
 */
#include "foundation/UserInteraction.h"

#include "foundation/KuvoError.h"
#include "foundation/Messages.h"

#include <cstdio>

namespace {

class TConsoleInteraction final : public TUserInteraction {
public:
  void ShowMessage(const QString& text) override {
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
  }
  void ShowErrorBox(const QString& title, const QString& text) override {
    std::fprintf(stderr, "%s: %s\n", title.toLocal8Bit().constData(),
                 text.toLocal8Bit().constData());
  }
  bool AskYesNo(const QString& title, const QString& text) override {
    // Prints the question together with the answer it chose, so a refused confirmation still shows
    // in the output.
    std::fprintf(stderr, "%s: %s -> No\n", title.toLocal8Bit().constData(),
                 text.toLocal8Bit().constData());
    return false;
  }
  void ShowProgress(const QString& text) override {
    if (!text.isEmpty()) {
      std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    }
  }
};

TConsoleInteraction g_console;
TUserInteraction* g_current = nullptr;

}  // namespace

TUserInteraction::~TUserInteraction() = default;

// Does nothing by default, so an interaction with no progress window need not override it.
void TUserInteraction::ShowProgress(const QString& text) {
  Q_UNUSED(text);
}

void SetUserInteraction(TUserInteraction* interaction) {
  g_current = interaction;
}

TUserInteraction& UserInteraction() {
  return g_current ? *g_current : g_console;
}

void ShowMessage(const QString& text) {
  UserInteraction().ShowMessage(text);
}

void ShowError(const QString& message, const QString& detail) {
  // The two-argument arg fills %1 and %2 in one pass, so a "%2" inside message is not replaced by
  // the detail.
  UserInteraction().ShowErrorBox(QStringLiteral("Virhe"),
                                 QStringLiteral("%1 (%2)").arg(message, detail));
}

void ShowException(const std::exception_ptr& error) noexcept {
  // The outer try catches failures of the message lookup or of the box itself, which keeps the
  // noexcept promise.
  try {
    QString text;
    try {
      std::rethrow_exception(error);
    } catch (const std::exception& e) {
      text = ExceptionText(e);
    } catch (...) {
      text = QStringLiteral("Unknown error");
    }
    UserInteraction().ShowErrorBox(Msg("rserrordlgtitle"), text);
  } catch (...) {
    // Nothing more can be done: the box itself failed.
  }
}
