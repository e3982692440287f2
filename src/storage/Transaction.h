#pragma once

class TKuvoDatabase;

// One piece of work that is kept whole or not at all: everything written
// through the database between construction and Commit.
//
// The outermost transaction takes the write lock at once ("begin
// immediate"), so another program that wants to write waits until this one
// has committed, and what was read inside is still true when it is written.
// A transaction made while another is open on the same database object
// joins it: a function that keeps its own writes together (saving a paid
// invoice with its visits) does so alone and is a part of any larger piece
// of work it is called in. A joined transaction's Commit leaves its writes
// to the outermost one; a joined one rolled back makes the whole piece
// fail, so that the outermost Commit rolls back and raises instead of
// keeping the rest. Transactions nest strictly (inner ones end first).
//
// A transaction destroyed without Commit is rolled back (the usual path of
// an exception); that never raises. Commit raises when the engine cannot
// commit; the destructor then rolls back.
class TTransaction {
public:
  explicit TTransaction(TKuvoDatabase& database);
  ~TTransaction();
  TTransaction(const TTransaction&) = delete;
  TTransaction& operator=(const TTransaction&) = delete;

  void Commit();
  void Rollback() noexcept;

private:
  TKuvoDatabase& m_database;
  bool m_open = true;
};
