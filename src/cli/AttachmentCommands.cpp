// kuvo-cli attachment-add, attachment-list and attachment-save.

#include "cli/CliCommon.h"
#include "cli/Commands.h"
#include "cli/RecordCliSupport.h"

#include "foundation/KuvoError.h"
#include "records/Attachments.h"
#include "records/Client.h"
#include "records/Visit.h"
#include "storage/KuvoDatabase.h"

#include <QFileInfo>

namespace {

// Both options take an ID value, but the parser accepts any mix of them; ParseOwner is what
// demands exactly one.
void AddOwnerOptions(QCommandLineParser& parser) {
  parser.addOptions({CliOption("client", "The client (its own attachments).", "ID"),
                     CliOption("visit", "The visit.", "ID")});
}

// The owner of --client or --visit: exactly one of them.
struct TOwner {
  // After ParseOwner exactly one of the two fields is set from its option, and the other stays 0;
  // that 0 is how later code tells which owner was chosen.
  int clientId = 0;
  int visitId = 0;
};

TOwner ParseOwner(const QCommandLineParser& parser) {
  const bool client = parser.isSet(QStringLiteral("client"));
  const bool visit = parser.isSet(QStringLiteral("visit"));
  // One comparison covers both wrong cases: neither option gives false == false, and "--client 3
  // --visit 5" gives true == true, and both throw.
  if (client == visit) {
    throw EKuvoError(QStringLiteral("Give either --client or --visit"));
  }
  TOwner owner;
  if (client) {
    owner.clientId = ParseId(parser.value(QStringLiteral("client")), QStringLiteral("client"));
  } else {
    owner.visitId = ParseId(parser.value(QStringLiteral("visit")), QStringLiteral("visit"));
  }
  return owner;
}

int RunAttachmentAdd(const QStringList& arguments) {
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral(
      "Stores a file as an attachment of a client or a visit and prints its ID. A file larger "
      "than 10 MiB is refused unless --yes is given."));
  AddDatabaseOption(parser);
  AddOwnerOptions(parser);
  parser.addOptions({CliOption("description", "The description.", "TEXT"),
                     CliOption("yes", "Answer Yes to the large-file question.")});
  parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("The file to attach."));
  if (!ParseArguments(parser, arguments)) {
    return 2;
  }
  // Any error thrown inside the lambda, such as one from ParseOwner or from loading a record, is
  // left to RunGuarded. The lambda's return value is the command's result.
  return RunGuarded([&parser]() {
    const TOwner owner = ParseOwner(parser);
    const QString path = parser.positionalArguments().value(0);
    if (path.isEmpty()) {
      throw EKuvoError(QStringLiteral("No file given"));
    }
    // The size question comes before the database is opened, so a refused file costs no start-up
    // work. --yes skips the question. QFileInfo reports 0 for a file that does not exist, so such
    // a path gets past this check and fails only later, when it is added.
    if (!parser.isSet(QStringLiteral("yes")) && !ConfirmAttachmentSize(QFileInfo(path).size())) {
      return 1;
    }
    auto database = OpenCliDatabase(parser);
    if (!database) {
      return 1;
    }
    TAttachments attachments(*database);
    const QString description = parser.value(QStringLiteral("description"));
    int id = 0;
    // A visit ID above 0 picks the visit branch; otherwise ParseOwner guarantees a client ID. The
    // visit is loaded as an object because AddToVisit takes the visit itself.
    if (owner.visitId > 0) {
      const auto visit = TVisit::Load(*database, owner.visitId);
      id = attachments.AddToVisit(*visit, description, path);
    } else {
      TClient::Load(*database, owner.clientId);  // the client must exist
      id = attachments.AddToClient(owner.clientId, description, path);
    }
    // Only the new ID goes to standard output, so a script can capture it directly.
    Out() << id << '\n';
    Out().flush();
    return 0;
  });
}

int RunAttachmentList(const QStringList& arguments) {
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral(
      "Lists the attachments of a client (its own) or of a visit, one line each: ID, file name, "
      "size, description and the date it was added, separated by tabs."));
  AddDatabaseOption(parser);
  AddOwnerOptions(parser);
  if (!ParseArguments(parser, arguments)) {
    return 2;
  }
  return RunGuarded([&parser]() {
    const TOwner owner = ParseOwner(parser);
    auto database = OpenCliDatabase(parser);
    if (!database) {
      return 1;
    }
    TAttachments attachments(*database);
    // List takes both IDs, with the unused one 0, and fills the rows that Count, ID(row) and the
    // other getters read afterwards, so it must run first.
    attachments.List(owner.clientId, owner.visitId);
    for (int row = 0; row < attachments.Count(); ++row) {
      // Free text (file name, description) goes through OneLine so that each attachment stays on
      // one tab-separated line.
      Out() << attachments.ID(row) << '\t' << OneLine(attachments.FileName(row)) << '\t'
            << AttachmentSizeText(attachments.Size(row)) << '\t'
            << OneLine(attachments.Description(row)) << '\t'
            << DateToDbOrDash(attachments.CreateDate(row)) << '\n';
    }
    Out().flush();
    return 0;
  });
}

int RunAttachmentSave(const QStringList& arguments) {
  QCommandLineParser parser;
  parser.setApplicationDescription(
      QStringLiteral("Writes an attachment's file to FILE, creating or replacing it."));
  AddDatabaseOption(parser);
  parser.addPositionalArgument(QStringLiteral("ID"), QStringLiteral("The attachment."));
  parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("Where to write it."));
  if (!ParseArguments(parser, arguments)) {
    return 2;
  }
  return RunGuarded([&parser]() {
    const QStringList positional = parser.positionalArguments();
    // The ID and the target are checked before the database is opened, so a bad argument fails
    // without any start-up work.
    const int id = ParseId(positional.value(0), QStringLiteral("attachment"));
    if (positional.value(1).isEmpty()) {
      throw EKuvoError(QStringLiteral("No file given"));
    }
    auto database = OpenCliDatabase(parser);
    if (!database) {
      return 1;
    }
    // A temporary TAttachments is enough here, because the command needs no listing first.
    TAttachments(*database).WriteDataToFile(id, positional.value(1));
    return 0;
  });
}

}  // namespace

// Each factory pairs the command name and its usage summary with the function that runs it.
TCliCommand AttachmentAddCommand() {
  return {"attachment-add", "Attach a file to a client or a visit", RunAttachmentAdd};
}

TCliCommand AttachmentListCommand() {
  return {"attachment-list", "List the attachments of a client or a visit", RunAttachmentList};
}

TCliCommand AttachmentSaveCommand() {
  return {"attachment-save", "Write an attachment to a file", RunAttachmentSave};
}
