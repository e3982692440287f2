#include "storage/SqlDialect.h"

namespace SqlDialect {

namespace {

// The key of the practice's write lock on the server ("KUVO" in ASCII).
constexpr const char* kWriteLockKey = "1264932431";

}  // namespace

QString BeginWrite(TEngine engine) {
  if (engine == TEngine::Postgres) {
    return QStringLiteral("begin; select pg_advisory_xact_lock(") +
           QLatin1String(kWriteLockKey) + QLatin1Char(')');
  }
  return QStringLiteral("begin immediate");
}

}  // namespace SqlDialect
