#pragma once

#include "storage/Connection.h"

#include <QString>

// Where the SQL of the two engines differs; everything else is written
// once, valid on both.
namespace SqlDialect {

// Starts a write transaction holding the practice's write lock: the
// embedded engine's file lock, or on the server one advisory lock, so that
// two writers never interleave their work (the same visits invoiced twice,
// one payment marked twice).
QString BeginWrite(TEngine engine);

}  // namespace SqlDialect
