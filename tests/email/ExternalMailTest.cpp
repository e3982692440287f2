#include "email/ExternalMail.h"
#include "foundation/KuvoError.h"

#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestSupport.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// The parameter template the settings page's Thunderbird button writes.
const QString kThunderbirdTemplate = QStringLiteral(
    "-compose "
    "\"to='$recipient',subject='$subjectutf8',body='$bodyutf8',attachment='$attachment'\"");

/// Splitting at blanks outside quotes; a quote pair around a whole argument
/// goes away, other quotes stay.
TEST(ExternalMail, SplitArguments) {
  const struct {
    const char* text;
    QStringList arguments;
  } cases[] = {
      {"a  b\tc\r\nd", {"a", "b", "c", "d"}},
      {"'a b' \"c d\"", {"a b", "c d"}},
      {"x\"a b\"y", {"x\"a b\"y"}},
      {"\"it's\" 'say \"hi\"'", {"it's", "say \"hi\""}},
      {"\"unclosed a b", {"\"unclosed a b"}},
      {"\"\" '", {"", "'"}},
      {"  ", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SplitCommandArguments(QString::fromUtf8(c.text)), c.arguments) << c.text;
  }
}

/// Values go inside their argument whatever they hold: a double quote in the
/// subject keeps the compose argument one argument, a name inside a
/// value is not replaced again, and only the first of each name is used.
TEST(ExternalMail, Arguments) {
  TExternalMailValues values;
  values.recipient = QStringLiteral("matti@x.fi");
  values.subject = QStringLiteral("Lasku \"42\" $body");
  values.body = QStringLiteral("Hei,\n\nliitteenä lasku. $attachment");
  values.attachmentPath = QStringLiteral("/tmp/kuvo-1/Lasku 42.pdf");
  EXPECT_EQ(ExternalMailArguments(kThunderbirdTemplate, values),
            (QStringList{QStringLiteral("-compose"),
                         QStringLiteral("to='matti@x.fi',subject='Lasku \"42\" $body',"
                                        "body='Hei,\n\nliitteenä lasku. $attachment',"
                                        "attachment='/tmp/kuvo-1/Lasku 42.pdf'")}));

  EXPECT_EQ(ExternalMailArguments(QStringLiteral("$subjectutf8|$subject|$subjectutf8 $body$body"),
                                  values),
            (QStringList{values.subject + QLatin1Char('|') + values.subject +
                             QStringLiteral("|$subjectutf8"),
                         values.body + QStringLiteral("$body")}));
}

/// The mail program is started with the arguments as they are, no shell;
/// an empty command is a message; a missing program is an error.
TEST(ExternalMail, StartsTheProgram) {
  TTempFolder folder;
  const QString script = folder.Path(QStringLiteral("mailer.sh"));
  const QString output = folder.Path(QStringLiteral("args.out"));
  WriteFile(script, QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done > "
                                   "\"%1.tmp\"\nmv \"%1.tmp\" \"%1\"\n")
                        .arg(output)
                        .toUtf8());
  QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

  TExternalMailValues values;
  values.recipient = QStringLiteral("a@x.fi; rm -rf ~");
  values.subject = QStringLiteral("Lasku \"42\" `id` $(id)");
  values.body = QStringLiteral("Rivi 1\nRivi 2 'lainaus'");
  values.attachmentPath = folder.Path(QStringLiteral("Lasku 42.pdf"));
  ASSERT_TRUE(StartExternalMailProgram(script, kThunderbirdTemplate, values));

  const QDeadlineTimer deadline(10000);
  while (!QFile::exists(output) && !deadline.hasExpired()) {
    QThread::msleep(20);
  }
  const QList<QByteArray> received = ReadFile(output).split('\0');
  ASSERT_EQ(received.size(), 3);  // two arguments and the end after the last NUL
  EXPECT_EQ(received.at(0), "-compose");
  EXPECT_EQ(QString::fromUtf8(received.at(1)),
            QStringLiteral("to='%1',subject='%2',body='%3',attachment='%4'")
                .arg(values.recipient, values.subject, values.body, values.attachmentPath));

  TScriptedInteraction ui;
  EXPECT_FALSE(StartExternalMailProgram(QString(), kThunderbirdTemplate, values));
  EXPECT_EQ(ui.messages,
            QStringList{"Sähköpostin lähetyskomentoa ei ole määritelty. Tarkista asetukset."});

  EXPECT_THROW(StartExternalMailProgram(folder.Path(QStringLiteral("no-such-program")),
                                        kThunderbirdTemplate, values),
               EKuvoError);
}

}  // namespace
