// kuvo-cli's manual page and bash completion against the tool itself: every
// command and option the tool has is described and completed, and nothing
// else.

#include "tests/support/CliRunner.h"
#include "tests/support/TestSupport.h"

#include <QMap>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace {

std::string S(const QString& text) {
  return text.toStdString();
}
std::string S(const QStringList& list) {
  return list.join(' ').toStdString();
}

QStringList Sorted(QStringList list) {
  list.removeDuplicates();
  list.sort();
  return list;
}

// The commands of the tool's own usage text.
QStringList Commands() {
  const TCliRun usage = RunKuvoCli({"--help"});
  EXPECT_EQ(usage.code, 0) << S(usage.err);
  QStringList commands;
  const QRegularExpression line(QStringLiteral("^  ([a-z-]+) "),
                                QRegularExpression::MultilineOption);
  for (auto match = line.globalMatch(usage.out); match.hasNext();) {
    commands << match.next().captured(1);
  }
  return commands;
}

// A command's options from its --help; those that take a value end in "=".
// Qt's --help-all is left out.
QStringList HelpOptions(const QString& command) {
  const TCliRun help = RunKuvoCli({command, "--help"});
  EXPECT_EQ(help.code, 0) << S(command) << ": " << S(help.err);
  EXPECT_TRUE(help.out.startsWith("Usage: kuvo-cli " + command + " ")) << S(help.out);
  QStringList options;
  const QRegularExpression line(QStringLiteral("^  (?:-[a-z], )?(--[a-z-]+)( <)?"),
                                QRegularExpression::MultilineOption);
  for (auto match = line.globalMatch(help.out); match.hasNext();) {
    const QRegularExpressionMatch m = match.next();
    if (m.captured(1) != QLatin1String("--help-all")) {
      options << m.captured(1) + (m.captured(2).isEmpty() ? "" : "=");
    }
  }
  return Sorted(options);
}

// Runs bash with the completion script loaded and the script's words on
// standard output.
QString Bash(const QString& script) {
  const TCliRun bash =
      RunProgram(QStringLiteral("bash"), {"--norc", "-c", "source \"$0\"\n" + script,
                                          SourceDir() + "/packaging/kuvo-cli.bash-completion"});
  EXPECT_EQ(bash.code, 0) << S(bash.err);
  return bash.out;
}

// What completing the last word of a command line offers; words as bash
// splits them ("--kind=Inv" is "--kind", "=", "Inv").
QStringList Complete(const QStringList& words) {
  QString array;
  for (const QString& word : words) {
    array += " '" + word + "'";
  }
  return Sorted(Bash("COMP_WORDS=(" + array + ")\nCOMP_CWORD=" + QString::number(words.size() - 1) +
                     "\n_kuvo_cli\nprintf '%s\\n' \"${COMPREPLY[@]}\"")
                    .split('\n', Qt::SkipEmptyParts));
}

/// The tool's own --help and --version succeed; help names the commands.
TEST(CliDocumentation, ToolAnswersHelpAndVersion) {
  EXPECT_GE(Commands().size(), 20);
  const TCliRun version = RunKuvoCli({"--version"});
  EXPECT_EQ(version.code, 0);
  EXPECT_EQ(S(version.out), "kuvo-cli " KUVO_VERSION "\n");
}

/// The manual page has a section for every command, naming exactly its
/// options; --db, --settings and --help are described once for all.
TEST(CliDocumentation, ManualPageDescribesEveryCommandAndOption) {
  QString page = QString::fromUtf8(ReadFile(SourceDir() + "/packaging/man/kuvo-cli.1.in"));
  page.replace(QLatin1String("\\-"), QLatin1String("-"));
  QMap<QString, QStringList> described;
  QString command;
  for (const QString& line : page.split('\n')) {
    if (line.startsWith(".SS ")) {
      command = line.mid(4).remove('"').section(' ', 0, 0);
      described[command];
    } else if (line.startsWith(".SH ")) {
      command.clear();
    } else if (!command.isEmpty()) {
      for (auto match =
               QRegularExpression(QStringLiteral("^\\.B[IR]? (--[a-z-]+)")).globalMatch(line);
           match.hasNext();) {
        described[command] << match.next().captured(1);
      }
    }
  }
  const QStringList commands = Commands();
  EXPECT_EQ(S(Sorted(described.keys())), S(Sorted(commands)));
  const QSet<QString> common = {"--db", "--settings", "--help"};
  for (const QString& name : commands) {
    QStringList options;
    for (const QString& option : HelpOptions(name)) {
      if (!common.contains(QString(option).remove('='))) {
        options << QString(option).remove('=');
      }
    }
    EXPECT_EQ(S(Sorted(described.value(name))), S(options)) << S(name);
  }
  for (const char* option : {"--db", "--settings", "--help", "--version"}) {
    EXPECT_TRUE(page.contains(QLatin1String(option))) << option;
  }
}

/// The completion knows every command and, for each, exactly the options of
/// its --help, with the ones that take a value marked.
TEST(CliDocumentation, CompletionKnowsEveryCommandAndOption) {
  const QStringList commands = Commands();
  EXPECT_EQ(S(Complete({"kuvo-cli", ""})),
            S(Sorted(commands + QStringList{"--help", "--version"})));
  for (const QString& command : commands) {
    const QStringList options =
        Sorted(Bash("_kuvo_cli_options " + command).simplified().split(' ', Qt::SkipEmptyParts));
    EXPECT_EQ(S(options), S(HelpOptions(command))) << S(command);
  }
}

/// What a user gets at the tab key: command names, options, the fixed words
/// of option values and arguments, and file names where a file is asked for.
TEST(CliDocumentation, CompletionOffersValuesAndFiles) {
  TTempFolder folder;
  WriteFile(folder.Path("kuvo.db"), "");
  WriteFile(folder.Path("lasku.pdf"), "");
  const QString prefix = folder.Path("kuvo");
  struct Case {
    QStringList words;
    QStringList expected;
  };
  const Case cases[] = {
      {{"kuvo-cli", "pr"}, {"print"}},
      {{"kuvo-cli", "--ver"}, {"--version"}},
      {{"kuvo-cli", "print", "--show"}, {"--show-deleted"}},
      {{"kuvo-cli", "print", "--kind", "Inv"}, {"Invoice", "InvoiceList"}},
      {{"kuvo-cli", "print", "--kind", "=", "Inv"}, {"Invoice", "InvoiceList"}},
      {{"kuvo-cli", "print", "--format", "="}, {"csv", "html", "text"}},
      {{"kuvo-cli", "client-search", "--sort", "l"}, {"lastvisit"}},
      {{"kuvo-cli", "visit-list", "--sort", "c"}, {"clientname"}},
      {{"kuvo-cli", "export-invoices", "--charset", ""}, {"cp1252", "utf8"}},
      {{"kuvo-cli", "invoice-status", "12", "pa"}, {"paid"}},
      {{"kuvo-cli", "invoice-status", "--db", prefix + ".db", "12", "s"},
       {"secondreminder", "sent"}},
      {{"kuvo-cli", "invoice-status", "--db", "=", prefix + ".db", "12", "s"},
       {"secondreminder", "sent"}},
      {{"kuvo-cli", "invoice-status", "pa"}, {}},
      {{"kuvo-cli", "backup", "--db", prefix}, {prefix + ".db"}},
      {{"kuvo-cli", "restore", "--yes", prefix}, {prefix + ".db"}},
      {{"kuvo-cli", "attachment-save", "3", folder.Path("la")}, {folder.Path("lasku.pdf")}},
      {{"kuvo-cli", "client-show", "--db", "x.db", ""}, {}},
      {{"kuvo-cli", "visit-add", "--client", ""}, {}},
      {{"kuvo-cli", "no-such-command", "--"}, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(S(Complete(c.words)), S(Sorted(c.expected))) << S(c.words);
  }
}

}  // namespace
