// kuvo-cli client-add, client-show and client-search.

#include "cli/CliCommon.h"
#include "cli/Commands.h"
#include "cli/RecordCliSupport.h"

#include "foundation/KuvoError.h"
#include "foundation/Utils.h"
#include "records/Client.h"
#include "records/Clients.h"
#include "session/Session.h"
#include "storage/KuvoDatabase.h"

namespace {

// Appended to client-add's description, so its --help lists the field names and the date and
// value-list formats accepted in FIELD=VALUE arguments.
const QString kFieldHelp = QStringLiteral(
    "Fields are named as in the change history (lastname, firstnames, phone, address, email, "
    "identitynumber, dateofbirth, gender, maritalstatus, bloodtype, guardianid ...); dates as "
    "yyyy-mm-dd or yyyy-mm-dd hh:nn:ss, the value lists as their index.");

// Value-list fields hold an index into their list; a guardian is a client's
// ID or 0 for none.
bool ClientValueIsValid(const QString& name, const QString& value) {
  // toInt gives 0 for text that is not a number, so "abc" passes as index 0 for a value-list field
  // and as "no guardian" for guardianid. Trimming lets " 2" count as 2.
  const int number = value.trimmed().toInt();
  // The index must fall inside the list's current size. With three texts, 0 to 2 pass, and 3 or -1
  // fail.
  const auto inList = [number](const QStringList& texts) {
    return number >= 0 && number < texts.size();
  };
  if (name == QLatin1String("gender")) {
    return inList(GenderTexts());
  }
  if (name == QLatin1String("maritalstatus")) {
    return inList(MaritalStatusTexts());
  }
  if (name == QLatin1String("bloodtype")) {
    return inList(BloodTypeTexts());
  }
  // Only the sign is checked here. Whether that client exists needs the database, so
  // CheckGuardianExists checks it after the database is opened.
  if (name == QLatin1String("guardianid")) {
    return number >= 0;
  }
  // This check accepts the value of every other field name.
  return true;
}

// A guardian named in the arguments must be a client of the practice.
void CheckGuardianExists(TKuvoDatabase& database, const QStringList& assignments) {
  // Walks the same FIELD=VALUE list again. The callback returns true for every assignment and acts
  // only on guardianid.
  ApplyFieldArguments(assignments, [&database](const QString& name, const QString& value) {
    if (name == QLatin1String("guardianid")) {
      const int id = value.trimmed().toInt();
      // An ID of 0, including text that parsed as 0, means no guardian and is not looked up.
      if (id > 0) {
        if (!TClient::Exists(database, id)) {
          // A positive ID that TClient::Exists does not find is refused with the reason "no such
          // client".
          RefuseFieldValue(name, value, QStringLiteral("no such client"));
        }
      }
    }
    return true;
  });
}

// Argument checks that need no database come first, so a bad field name or value ends the command
// before the database is opened. The guardian check follows once the database is open, and the
// client is created last.
int RunClientAdd(const QStringList& arguments) {
  QCommandLineParser parser;
  parser.setApplicationDescription(
      QStringLiteral("Creates a client with the given fields, saves it and prints its ID. ") +
      kFieldHelp);
  AddDatabaseOption(parser);
  parser.addPositionalArgument(QStringLiteral("FIELD=VALUE"), QStringLiteral("A field to set."),
                               QStringLiteral("[FIELD=VALUE...]"));
  // Parse errors give exit code 2. A database that cannot be opened gives 1, and success gives 0.
  if (!ParseArguments(parser, arguments)) {
    return 2;
  }
  return RunGuarded([&parser]() {
    const QStringList fields = parser.positionalArguments();
    // Each name must be one of TClient::LoggedFields, and each value must pass ClientValueIsValid.
    CheckFieldArguments<TClientData>(fields, TClient::LoggedFields(), ClientValueIsValid);
    auto database = OpenCliDatabase(parser);
    if (!database) {
      return 1;
    }
    // Runs before the session creates the row, so a guardian that does not exist stops the command
    // with no client created.
    CheckGuardianExists(*database, fields);
    // The row, its values and its first change-log entry are one
    // transaction: a failure leaves no nameless client behind.
    TSession session(*database);
    // The callback sets each FIELD=VALUE on the new client through SetFieldText. With no
    // arguments, nothing is set on it.
    const auto client = session.CreateClient([&fields](TClient& created) {
      ApplyFieldArguments(fields, [&created](const QString& name, const QString& value) {
        return created.SetFieldText(name, value);
      });
    });
    // The new ID alone on a line is the command's only standard-output text, for example "42".
    Out() << client->ID() << '\n';
    Out().flush();
    return 0;
  });
}

int RunClientShow(const QStringList& arguments) {
  QCommandLineParser parser;
  parser.setApplicationDescription(
      QStringLiteral("Prints every field of a client (values as the change history writes them) "
                     "and, with --history, its change history."));
  AddDatabaseOption(parser);
  parser.addOption(CliOption("history", "Print the change history too."));
  parser.addPositionalArgument(QStringLiteral("ID"), QStringLiteral("The client."));
  if (!ParseArguments(parser, arguments)) {
    return 2;
  }
  return RunGuarded([&parser]() {
    // value(0) gives an empty string when no ID was given, and ParseId receives it as is. The ID
    // is parsed before the database is opened.
    const int id = ParseId(parser.positionalArguments().value(0), QStringLiteral("client"));
    auto database = OpenCliDatabase(parser);
    if (!database) {
      return 1;
    }
    auto client = TClient::Load(*database, id);
    // The four record dates come first. DateToDbOrDash writes "-" for a date that is not set.
    Out() << "id: " << client->ID() << '\n'
          << "createdate: " << DateToDbOrDash(client->CreateDate()) << '\n'
          << "changedate: " << DateToDbOrDash(client->ChangeDate()) << '\n'
          << "firstvisitdate: " << DateToDbOrDash(client->FirstVisitDate()) << '\n'
          << "lastvisitdate: " << DateToDbOrDash(client->LastVisitDate()) << '\n';
    // Every logged field follows, written as the change history writes it.
    PrintLoggedFields<TClientData>(client->Data(), TClient::LoggedFields());
    if (parser.isSet(QStringLiteral("history"))) {
      const auto& changes = client->ChangeList();
      // The change list is copied into a std::vector because PrintChangeEntries takes one.
      PrintChangeEntries(std::vector<TChangeEntry>(changes.begin(), changes.end()));
    }
    Out().flush();
    return 0;
  });
}

// Maps the --sort word by exact, case-sensitive comparison. "lastvisit" gives cstLastVisit, while
// "LastVisit" or any other word throws EKuvoError.
TClientSortType ClientSortKey(const QString& name) {
  const std::pair<const char*, TClientSortType> keys[] = {{"none", cstNone},
                                                          {"name", cstName},
                                                          {"firstvisit", cstFirstVisit},
                                                          {"lastvisit", cstLastVisit},
                                                          {"deleted", cstDeleted},
                                                          {"address", cstAddress},
                                                          {"dateofbirth", cstDateOfBirth}};
  for (const auto& [key, sort] : keys) {
    if (name == QLatin1String(key)) {
      return sort;
    }
  }
  throw EKuvoError(QStringLiteral("Unknown sort key: ") + name);
}

int RunClientSearch(const QStringList& arguments) {
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral(
      "Searches clients as the client search page does and prints one line per client: ID, "
      "name, first and last visit (\"-\" for none) and \"deleted\" for a deleted client, "
      "separated by tabs."));
  AddDatabaseOption(parser);
  parser.addOptions({
      CliOption("name", "Name prefix: last name, first names, or both (comma optional).", "TEXT"),
      CliOption("phone", "Phone prefix; separators are ignored.", "TEXT"),
      CliOption("email", "E-mail prefix.", "TEXT"),
      CliOption("address", "Address prefix.", "TEXT"),
      CliOption("identity-number", "Identity number prefix.", "TEXT"),
      CliOption("occupation", "Occupation prefix.", "TEXT"),
      CliOption("visit-reason", "Text in the reason of any visit.", "TEXT"),
      CliOption("visit-from", "A visit on or after this date.", "yyyy-mm-dd"),
      CliOption("visit-to", "A visit on or before this date.", "yyyy-mm-dd"),
      CliOption("uninvoiced", "Only clients with uninvoiced visits."),
      CliOption("guardian", "Only the clients in this client's care.", "ID"),
      CliOption("show-deleted", "Include deleted clients."),
      CliOption("sort",
                "none, name (default), firstvisit, lastvisit, deleted, address, dateofbirth.",
                "KEY"),
      CliOption("descending", "Sort in descending order."),
  });
  if (!ParseArguments(parser, arguments)) {
    return 2;
  }
  return RunGuarded([&parser]() {
    // Sort key, dates and guardian are all parsed before the database is opened, so a bad option
    // fails early. Without --sort, clients are sorted by name.
    const TClientSortType sort = parser.isSet(QStringLiteral("sort"))
                                     ? ClientSortKey(parser.value(QStringLiteral("sort")))
                                     : cstName;
    const TDateTime from = DateOption(parser, QStringLiteral("visit-from"));
    const TDateTime to = DateOption(parser, QStringLiteral("visit-to"));
    // 0 means no guardian filter. A given value goes through ParseId like any other client ID.
    const int guardian =
        parser.isSet(QStringLiteral("guardian"))
            ? ParseId(parser.value(QStringLiteral("guardian")), QStringLiteral("client"))
            : 0;
    auto database = OpenCliDatabase(parser);
    if (!database) {
      return 1;
    }
    TClients clients(*database);
    clients.SetShowDeleted(parser.isSet(QStringLiteral("show-deleted")));
    // An option that is not given yields an empty string, which is passed on unchanged. Each
    // setter therefore also receives the terms the user left out.
    clients.SetName(parser.value(QStringLiteral("name")));
    clients.SetPhone(parser.value(QStringLiteral("phone")));
    clients.SetEmail(parser.value(QStringLiteral("email")));
    clients.SetAddress(parser.value(QStringLiteral("address")));
    clients.SetIdentityNumber(parser.value(QStringLiteral("identity-number")));
    clients.SetOccupation(parser.value(QStringLiteral("occupation")));
    clients.SetVisitReason(parser.value(QStringLiteral("visit-reason")));
    clients.SetVisitBegin(from);
    clients.SetVisitEnd(to);
    clients.SetUninvoicedOnly(parser.isSet(QStringLiteral("uninvoiced")));
    clients.SetGuardianID(guardian);
    // The second argument is true, meaning ascending, unless --descending is set.
    clients.Search(sort, !parser.isSet(QStringLiteral("descending")));
    for (int row = 0; row < clients.Count(); ++row) {
      // Each row gives five tab-separated columns: ID, name, first visit, last visit and
      // "deleted". For a client that is not deleted, the last column is empty, for example
      // "7\tName\t-\t-\t". OneLine keeps a name with line breaks on one line.
      Out() << clients.ID(row) << '\t'
            << OneLine(JoinNonEmpty(clients.LastName(row), clients.FirstNames(row))) << '\t'
            << DateToDbOrDash(clients.FirstVisitDate(row)) << '\t'
            << DateToDbOrDash(clients.LastVisitDate(row)) << '\t'
            << (clients.Deleted(row) ? "deleted" : "") << '\n';
    }
    Out().flush();
    return 0;
  });
}

}  // namespace

TCliCommand ClientAddCommand() {
  return {"client-add", "Create a client from FIELD=VALUE arguments and print its ID",
          RunClientAdd};
}

TCliCommand ClientShowCommand() {
  return {"client-show", "Print a client's fields (and change history)", RunClientShow};
}

TCliCommand ClientSearchCommand() {
  return {"client-search", "Search clients with the search page's terms", RunClientSearch};
}
