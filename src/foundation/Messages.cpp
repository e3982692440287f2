/*
 * Keeps message texts in one state that is built on first use: a default table filled from
 * AllMessages() and a current table that starts as a copy of it. Msg reads the current table and
 * falls back to the identifier itself. SetMessageText accepts only identifiers that are already in
 * the defaults, so both tables keep the same keys. ResetMessages rebuilds both tables, and Fmt
 * fills arguments into a pattern.
 */
#include "foundation/Messages.h"

#include <QHash>

namespace {

struct MessageState {
  QHash<QString, QString> defaults;
  QHash<QString, QString> current;

  MessageState() { Reset(); }

  void Reset() {
    defaults.clear();
    for (const TMessageDef& def : AllMessages()) {
      defaults.insert(QString::fromLatin1(def.id), QString::fromUtf8(def.finnish));
    }
    current = defaults;
  }
};

MessageState& State() {
  // Built on the first call to any of the functions below, so Msg works with no separate set-up
  // step.
  static MessageState state;
  return state;
}

}  // namespace

QString Msg(const char* id) { return Msg(QString::fromLatin1(id)); }

QString Msg(const QString& id) {
  const auto& current = State().current;
  const auto it = current.constFind(id);
  return it == current.constEnd() ? id : it.value();
}

QString MsgDefault(const QString& id) { return State().defaults.value(id); }

void SetMessageText(const QString& id, const QString& text) {
  auto& state = State();
  // An unknown identifier is dropped, so current never gets a key that defaults lacks.
  if (state.defaults.contains(id)) {
    state.current.insert(id, text);
  }
}

void ResetMessages() { State().Reset(); }

QString Fmt(const QString& pattern, std::initializer_list<QString> args) {
  QString result;
  result.reserve(pattern.size() + 32);
  auto next = args.begin();
  for (qsizetype i = 0; i < pattern.size(); ++i) {
    const QChar c = pattern.at(i);
    // A '%' at the very end of the pattern is copied as it is. So is a '%' followed by any other
    // character, and that character is copied on the next pass. Example: Fmt("%s of %d%%", {"3",
    // "5"}) gives "3 of 5%".
    if (c == QLatin1Char('%') && i + 1 < pattern.size()) {
      const QChar kind = pattern.at(i + 1);
      if (kind == QLatin1Char('%')) {
        result += QLatin1Char('%');
        ++i;
        continue;
      }
      if (kind == QLatin1Char('s') || kind == QLatin1Char('d')) {
        if (next != args.end()) {
          result += *next;
          ++next;
        }
        ++i;
        continue;
      }
    }
    result += c;
  }
  return result;
}
