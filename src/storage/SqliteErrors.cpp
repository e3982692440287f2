/*
 * Turns engine result codes into the text the program shows. SqliteCodeName maps a code to its
 * symbolic name. SqliteErrorText joins that name with the engine's own message, which comes from
 * the connection when one is given and from the code alone otherwise.
 */
#include "storage/SqliteErrors.h"

#include <sqlite3.h>

QString SqliteCodeName(int code) {
  // Masking to the low byte maps an extended code to its primary one: SQLITE_IOERR_READ, 266 = 10
  // + 256, gives 10 and so "SQLITE_IOERR".
  switch (code & 0xff) {
    case SQLITE_OK: return QStringLiteral("SQLITE_OK");
    case SQLITE_ERROR: return QStringLiteral("SQLITE_ERROR");
    case SQLITE_INTERNAL: return QStringLiteral("SQLITE_INTERNAL");
    case SQLITE_PERM: return QStringLiteral("SQLITE_PERM");
    case SQLITE_ABORT: return QStringLiteral("SQLITE_ABORT");
    case SQLITE_BUSY: return QStringLiteral("SQLITE_BUSY");
    case SQLITE_LOCKED: return QStringLiteral("SQLITE_LOCKED");
    case SQLITE_NOMEM: return QStringLiteral("SQLITE_NOMEM");
    case SQLITE_READONLY: return QStringLiteral("SQLITE_READONLY");
    case SQLITE_INTERRUPT: return QStringLiteral("SQLITE_INTERRUPT");
    case SQLITE_IOERR: return QStringLiteral("SQLITE_IOERR");
    case SQLITE_CORRUPT: return QStringLiteral("SQLITE_CORRUPT");
    case SQLITE_NOTFOUND: return QStringLiteral("SQLITE_NOTFOUND");
    case SQLITE_FULL: return QStringLiteral("SQLITE_FULL");
    case SQLITE_CANTOPEN: return QStringLiteral("SQLITE_CANTOPEN");
    case SQLITE_PROTOCOL: return QStringLiteral("SQLITE_PROTOCOL");
    case SQLITE_EMPTY: return QStringLiteral("SQLITE_EMPTY");
    case SQLITE_SCHEMA: return QStringLiteral("SQLITE_SCHEMA");
    case SQLITE_TOOBIG: return QStringLiteral("SQLITE_TOOBIG");
    case SQLITE_CONSTRAINT: return QStringLiteral("SQLITE_CONSTRAINT");
    case SQLITE_MISMATCH: return QStringLiteral("SQLITE_MISMATCH");
    case SQLITE_MISUSE: return QStringLiteral("SQLITE_MISUSE");
    case SQLITE_NOLFS: return QStringLiteral("SQLITE_NOLFS");
    case SQLITE_AUTH: return QStringLiteral("SQLITE_AUTH");
    case SQLITE_FORMAT: return QStringLiteral("SQLITE_FORMAT");
    case SQLITE_RANGE: return QStringLiteral("SQLITE_RANGE");
    case SQLITE_NOTADB: return QStringLiteral("SQLITE_NOTADB");
    case SQLITE_NOTICE: return QStringLiteral("SQLITE_NOTICE");
    case SQLITE_WARNING: return QStringLiteral("SQLITE_WARNING");
    case SQLITE_ROW: return QStringLiteral("SQLITE_ROW");
    case SQLITE_DONE: return QStringLiteral("SQLITE_DONE");
    // An unknown code is shown with its full value, not the masked one, so the extended bits stay
    // visible.
    default: return QStringLiteral("SQLITE_UNKNOWN(%1)").arg(code);
  }
}

QString SqliteErrorText(int code, sqlite3* connection) {
  // With a connection the message is that connection's most recent error, which need not belong to
  // code; the name before it always comes from code.
  const char* message = connection ? sqlite3_errmsg(connection) : sqlite3_errstr(code);
  return SqliteCodeName(code) + QStringLiteral(" - ") + QString::fromUtf8(message);
}
