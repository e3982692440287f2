/*
 * Checks the message table. Default texts come back after ResetMessages, and an unknown identifier
 * reads as itself. Fmt fills its placeholders in order. Every identifier written as Msg("rs...")
 * in the sources must be registered, and no identifier may be registered twice.
 */
#include "foundation/Messages.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// SetMessageText changes a text only until ResetMessages, so the reset here gives the tests that
// follow the default texts again.
TEST(Messages, DefaultsAndReplacement) {
  EXPECT_EQ(Msg("rsdatabaseupgraded").toStdString(), "Tietokanta on päivitetty.");
  SetMessageText(QStringLiteral("rsdatabaseupgraded"), QStringLiteral("The database has been upgraded."));
  EXPECT_EQ(Msg("rsdatabaseupgraded").toStdString(), "The database has been upgraded.");
  ResetMessages();
  EXPECT_EQ(Msg("rsdatabaseupgraded").toStdString(), "Tietokanta on päivitetty.");
  EXPECT_EQ(Msg("rsnosuchmessage").toStdString(), "rsnosuchmessage");
}

// Arguments go to %s and %d in order: "1", then "2". %% gives one percent sign, and the last %s,
// with no argument left, becomes empty.
TEST(Messages, Fmt) {
  EXPECT_EQ(Fmt(QStringLiteral("a %s b %d c %% %s"), {QStringLiteral("1"), QStringLiteral("2")})
                .toStdString(),
            "a 1 b 2 c % ");
}

/// Every message identifier the sources ask for is in the table, and the
/// table has no identifier twice.
TEST(Messages, EveryUsedIdentifierIsRegistered) {
  QSet<QString> known;
  for (const TMessageDef& def : AllMessages()) {
    const QString id = QString::fromLatin1(def.id);
    EXPECT_FALSE(known.contains(id)) << "twice: " << def.id;
    known.insert(id);
  }
  // Only literal calls with a lowercase rs identifier are found, so an identifier built at run
  // time is not checked.
  const QRegularExpression use(QStringLiteral("Msg\\(\"(rs[a-z0-9_]+)\"\\)"));
  QDirIterator it(SourceDir() + QStringLiteral("/src"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                  QDir::Files, QDirIterator::Subdirectories);
  int uses = 0;
  while (it.hasNext()) {
    const QString path = it.next();
    const QString text = QString::fromUtf8(ReadFile(path));
    auto matches = use.globalMatch(text);
    while (matches.hasNext()) {
      const QString id = matches.next().captured(1);
      ++uses;
      EXPECT_TRUE(known.contains(id)) << id.toStdString() << " used in " << path.toStdString();
    }
  }
  // Keeps the test from passing when the scan finds no sources or the pattern matches nothing.
  EXPECT_GT(uses, 0);
}

}  // namespace
