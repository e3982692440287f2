// The English catalogue that ships beside the program must translate every
// registered message and every form text the code writes with tr(). Each
// new message or tr() text needs its English entry in translations/kuvo.en.po.

#include "foundation/Messages.h"
#include "foundation/PoCatalogue.h"
#include "tests/support/TestSupport.h"

#include <QDirIterator>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

std::string S(const QString& text) { return text.toStdString(); }

const TKuvoPoCatalogue& English() {
  static const TKuvoPoCatalogue catalogue(SourceDir() + QStringLiteral("/translations/kuvo.en.po"));
  return catalogue;
}

// The placeholders of a text in order: "%s" and "%d" of messages, "%1" ...
// of form texts ("%%" is a plain percent sign).
QStringList Placeholders(const QString& text) {
  static const QRegularExpression pattern(QStringLiteral("%(%|[sd]|[1-9])"));
  QStringList found;
  auto matches = pattern.globalMatch(text);
  while (matches.hasNext()) {
    const QString match = matches.next().captured(0);
    if (match != QLatin1String("%%")) {
      found.append(match);
    }
  }
  return found;
}

// The text of a run of adjacent C++ string literals.
QString LiteralText(const QString& literals) {
  static const QRegularExpression part(QStringLiteral("\"((?:[^\"\\\\]|\\\\.)*)\""));
  QString text;
  auto parts = part.globalMatch(literals);
  while (parts.hasNext()) {
    const QString raw = parts.next().captured(1);
    for (qsizetype i = 0; i < raw.size(); ++i) {
      if (raw.at(i) != QLatin1Char('\\') || i + 1 == raw.size()) {
        text += raw.at(i);
        continue;
      }
      const QChar escaped = raw.at(++i);
      text += escaped == QLatin1Char('n')   ? QChar(QLatin1Char('\n'))
              : escaped == QLatin1Char('t') ? QChar(QLatin1Char('\t'))
                                            : escaped;
    }
  }
  return text;
}

struct TFormText {
  QString text;
  QString where;
};

// Every text given to tr(), QT_TR_NOOP() or translate(context, ...) in the
// program's sources.
std::vector<TFormText> FormTexts() {
  static const QRegularExpression use(QStringLiteral(
      "(?:\\btr\\(|\\bQT_TR_NOOP\\(|\\btranslate\\(\\s*\"[^\"]*\"\\s*,|\\bQT_TRANSLATE_NOOP\\(\\s*"
      "\"[^\"]*\"\\s*,)\\s*((?:\"(?:[^\"\\\\]|\\\\.)*\"\\s*)+)[,)]"));
  std::vector<TFormText> texts;
  QDirIterator it(SourceDir() + QStringLiteral("/src"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                  QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    const QString source = QString::fromUtf8(ReadFile(path));
    auto matches = use.globalMatch(source);
    while (matches.hasNext()) {
      const QRegularExpressionMatch match = matches.next();
      const int line = static_cast<int>(source.left(match.capturedStart()).count(QLatin1Char('\n'))) + 1;
      texts.push_back({LiteralText(match.captured(1)),
                       path.mid(SourceDir().size() + 1) + QLatin1Char(':') + QString::number(line)});
    }
  }
  return texts;
}

TEST(EnglishCatalogue, ReadsCleanly) {
  EXPECT_FALSE(English().IsEmpty());
  EXPECT_TRUE(English().Errors().isEmpty()) << S(English().Errors().join(QLatin1Char('\n')));
}

/// Every registered message has a usable English entry under
/// "mainform.<id>" whose msgid is the current Finnish text and whose
/// translation keeps the placeholders.
TEST(EnglishCatalogue, CoversEveryMessage) {
  for (const TMessageDef& def : AllMessages()) {
    const QString id = QStringLiteral("mainform.") + QString::fromLatin1(def.id);
    const QString finnish = QString::fromUtf8(def.finnish);
    const TKuvoPoCatalogue::TEntry* entry = English().FindByIdentifier(id);
    if (!entry) {
      ADD_FAILURE() << "no entry \"#: " << S(id) << "\" for \"" << def.finnish << "\"";
      continue;
    }
    EXPECT_TRUE(entry->Usable()) << S(id) << " is marked fuzzy or badformat";
    EXPECT_EQ(S(entry->msgid), def.finnish) << S(id) << ": msgid differs from the Finnish text";
    EXPECT_EQ(Placeholders(entry->Translation()), Placeholders(finnish))
        << S(id) << ": \"" << S(entry->Translation()) << "\"";
  }
}

/// Every tr() text of the code has a usable English entry with the same
/// placeholders.
TEST(EnglishCatalogue, CoversEveryFormText) {
  const std::vector<TFormText> texts = FormTexts();
  for (const TFormText& text : texts) {
    const auto translation = English().Lookup(text.text, text.text);
    if (!translation) {
      ADD_FAILURE() << S(text.where) << ": no usable English entry for \"" << S(text.text) << "\"";
      continue;
    }
    EXPECT_EQ(Placeholders(*translation), Placeholders(text.text))
        << S(text.where) << ": \"" << S(*translation) << "\"";
  }
  EXPECT_FALSE(texts.empty());
}

}  // namespace
