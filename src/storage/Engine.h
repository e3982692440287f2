#pragma once

// The database engines a practice can live in: a file of the embedded
// engine, or a PostgreSQL server.
enum class TEngine { Sqlite, Postgres };
