#pragma once

#include <QString>

struct sqlite3;

// The name of an engine result code ("SQLITE_BUSY"); extended codes give
// the name of their primary code.
QString SqliteCodeName(int code);

// The engine error text the program shows: the code name, " - " and the
// engine's message for the connection ("SQLITE_BUSY - database is locked").
QString SqliteErrorText(int code, sqlite3* connection);
