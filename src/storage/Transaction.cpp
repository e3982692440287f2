/*
 * Scopes a database transaction: it begins on construction, is committed once by Commit, and is
 * rolled back by the destructor otherwise.
 */
#include "storage/Transaction.h"

#include "storage/KuvoDatabase.h"

TTransaction::TTransaction(TKuvoDatabase& database) : m_database(database) {
  m_database.BeginTransaction();
}

TTransaction::~TTransaction() {
  Rollback();
}

void TTransaction::Commit() {
  if (m_open) {
    // m_open is cleared only after the commit succeeds, so a commit that throws is still rolled
    // back.
    m_database.CommitTransaction();
    m_open = false;
  }
}

void TTransaction::Rollback() noexcept {
  if (m_open) {
    m_open = false;
    m_database.RollbackTransaction();
  }
}
