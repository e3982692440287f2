// kuvo-cli visit-add, visit-show and visit-list.

#include "cli/CliCommon.h"
#include "cli/Commands.h"
#include "cli/RecordCliSupport.h"

#include "foundation/KuvoError.h"
#include "foundation/Utils.h"
#include "records/Client.h"
#include "records/Visit.h"
#include "records/VisitType.h"
#include "records/Visits.h"
#include "session/Session.h"
#include "storage/KuvoDatabase.h"

namespace {

// Display fields list visit-field identifiers ("vfDate,vfVisitReason"); the
// form type is one of the old kinds of visit.
bool VisitValueIsValid(const QString& name, const QString& value) {
  // Matches displayfields1 and its numbered siblings. Each comma-separated piece must name a visit
  // field, and because empty pieces are skipped, an empty value passes; field only receives each
  // lookup's result.
  if (name.startsWith(QLatin1String("displayfields"))) {
    TVisitFieldType field = vfDate;
    const QStringList pieces = value.split(QLatin1Char(','), Qt::SkipEmptyParts);
    return std::all_of(pieces.begin(), pieces.end(), [&field](const QString& piece) {
      return VisitFieldFromIdentifier(piece.trimmed(), field);
    });
  }
  if (name == QLatin1String("formtype")) {
    const int formType = value.trimmed().toInt();
    // Only values in the enum range from vfAllFields to vfAnimalSubsequent are accepted; text that
    // is not a number reads as 0.
    return formType >= vfAllFields && formType <= vfAnimalSubsequent;
  }
  // Other fields have already been type-checked by CheckFieldArguments before this check runs.
  return true;
}

int RunVisitAdd(const QStringList& arguments) {
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral(
      "Creates a visit for a client as \"Lisää käynti\" does (dated today, the type chosen from "
      "the client's latest visit, its reason taken over), sets the given fields, saves it and "
      "prints its ID. Fields are named as in the change history (date, reason, treatment, "
      "payment, paid, paymentvat, paiddate, description, displayfields1 ...); amounts in cents, "
      "VAT in hundredths of a percent, dates as yyyy-mm-dd or yyyy-mm-dd hh:nn:ss."));
  AddDatabaseOption(parser);
  parser.addOptions(
      {CliOption("client", "The client.", "ID"), CliOption("no-type", "Apply no visit type.")});
  parser.addPositionalArgument(QStringLiteral("FIELD=VALUE"), QStringLiteral("A field to set."),
                               QStringLiteral("[FIELD=VALUE...]"));
  if (!ParseArguments(parser, arguments)) {
    return 2;
  }
  return RunGuarded([&parser]() {
    // Every argument is validated before the database is opened, so a bad field or value writes
    // nothing.
    const int clientId = ParseId(parser.value(QStringLiteral("client")), QStringLiteral("client"));
    const QStringList fields = parser.positionalArguments();
    CheckFieldArguments<TVisitData>(fields, TVisit::LoggedFields(), VisitValueIsValid);
    auto database = OpenCliDatabase(parser);
    if (!database) {
      return 1;
    }
    // Loading the client serves only as a check; a missing client raises and ends the command
    // through RunGuarded with exit code 1.
    TClient::Load(*database, clientId);  // the client must exist
    const bool applyType = !parser.isSet(QStringLiteral("no-type"));
    // The row, its values and its first change-log entry are one
    // transaction: a failure leaves no fee-less visit behind.
    TSession session(*database);
    // The fields are applied through the callback that CreateVisit runs on the new visit, which
    // places them in the same transaction as the row; a name SetFieldText rejects makes
    // ApplyFieldArguments raise.
    const auto visit = session.CreateVisit(clientId, applyType, [&fields](TVisit& created) {
      ApplyFieldArguments(fields, [&created](const QString& name, const QString& value) {
        return created.SetFieldText(name, value);
      });
    });
    // Only the ID is printed, so that scripts can capture it.
    Out() << visit->ID() << '\n';
    Out().flush();
    return 0;
  });
}

int RunVisitShow(const QStringList& arguments) {
  QCommandLineParser parser;
  parser.setApplicationDescription(
      QStringLiteral("Prints every field of a visit (values as the change history writes them) "
                     "and, with --history, its change history."));
  AddDatabaseOption(parser);
  parser.addOption(CliOption("history", "Print the change history too."));
  parser.addPositionalArgument(QStringLiteral("ID"), QStringLiteral("The visit."));
  if (!ParseArguments(parser, arguments)) {
    return 2;
  }
  return RunGuarded([&parser]() {
    // A missing ID argument reads as empty and is refused by ParseId.
    const int id = ParseId(parser.positionalArguments().value(0), QStringLiteral("visit"));
    auto database = OpenCliDatabase(parser);
    if (!database) {
      return 1;
    }
    auto visit = TVisit::Load(*database, id);
    Out() << "id: " << visit->ID() << '\n'
          << "clientid: " << visit->ClientID() << '\n'
          << "createdate: " << DateToDbOrDash(visit->CreateDate()) << '\n'
          << "changedate: " << DateToDbOrDash(visit->ChangeDate()) << '\n';
    // Values appear in the change history's text form, each on one line, and values over 200
    // characters are shown by their length.
    PrintLoggedFields<TVisitData>(visit->Data(), TVisit::LoggedFields());
    if (parser.isSet(QStringLiteral("history"))) {
      const auto& changes = visit->ChangeList();
      // The change list is copied into a vector because PrintChangeEntries takes one.
      PrintChangeEntries(std::vector<TChangeEntry>(changes.begin(), changes.end()));
    }
    Out().flush();
    return 0;
  });
}

TVisitSortType VisitSortKey(const QString& name) {
  // Keys match exactly, with case; anything else raises before the database is opened.
  const std::pair<const char*, TVisitSortType> keys[] = {
      {"date", vstDate},       {"reason", vstReason},   {"paid", vstPaid},
      {"payment", vstPayment}, {"deleted", vstDeleted}, {"clientname", vstClientName}};
  for (const auto& [key, sort] : keys) {
    if (name == QLatin1String(key)) {
      return sort;
    }
  }
  throw EKuvoError(QStringLiteral("Unknown sort key: ") + name);
}

int RunVisitList(const QStringList& arguments) {
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral(
      "Lists a client's visits as the client page does (newest first) and prints one line per "
      "visit: ID, date, reason, fee and paid amount in cents, the client's name and \"deleted\" "
      "for a deleted visit, separated by tabs."));
  AddDatabaseOption(parser);
  parser.addOptions({
      CliOption("client", "The client.", "ID"),
      CliOption("sort", "date (default), reason, paid, payment, deleted, clientname.", "KEY"),
      CliOption("ascending", "Sort in ascending order."),
      CliOption("show-deleted", "Include deleted visits."),
      CliOption("uninvoiced", "Only uninvoiced visits."),
      CliOption("dependents", "Include the visits of the clients in the client's care."),
  });
  if (!ParseArguments(parser, arguments)) {
    return 2;
  }
  return RunGuarded([&parser]() {
    const int clientId = ParseId(parser.value(QStringLiteral("client")), QStringLiteral("client"));
    // date is the default key; the order is descending unless --ascending is given.
    const TVisitSortType sort = parser.isSet(QStringLiteral("sort"))
                                    ? VisitSortKey(parser.value(QStringLiteral("sort")))
                                    : vstDate;
    auto database = OpenCliDatabase(parser);
    if (!database) {
      return 1;
    }
    TVisits visits(*database);
    // Query fills the rows that Count, ID and the other row accessors then read.
    visits.Query(sort, parser.isSet(QStringLiteral("ascending")), clientId,
                 parser.isSet(QStringLiteral("show-deleted")),
                 parser.isSet(QStringLiteral("uninvoiced")),
                 parser.isSet(QStringLiteral("dependents")));
    for (int row = 0; row < visits.Count(); ++row) {
      // Reason and name pass through OneLine so that tabs and line breaks inside them cannot break
      // the tab-separated columns; the last column is empty for a visit that is not deleted.
      Out() << visits.ID(row) << '\t' << DateToDbOrDash(visits.Date(row)) << '\t'
            << OneLine(visits.Reason(row)) << '\t' << visits.Payment(row) << '\t'
            << visits.Paid(row) << '\t'
            << OneLine(JoinNonEmpty(visits.LastName(row), visits.FirstNames(row))) << '\t'
            << (visits.Deleted(row) ? "deleted" : "") << '\n';
    }
    Out().flush();
    return 0;
  });
}

}  // namespace

// Each factory pairs a command name and summary with its runner for main's command table.
TCliCommand VisitAddCommand() {
  return {"visit-add", "Create a client's visit from FIELD=VALUE arguments and print its ID",
          RunVisitAdd};
}

TCliCommand VisitShowCommand() {
  return {"visit-show", "Print a visit's fields (and change history)", RunVisitShow};
}

TCliCommand VisitListCommand() {
  return {"visit-list", "List a client's visits", RunVisitList};
}
