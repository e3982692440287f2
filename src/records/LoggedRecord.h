#pragma once

#include "foundation/KuvoError.h"
#include "foundation/UserInteraction.h"
#include "records/ChangeLog.h"
#include "records/RecordSql.h"
#include "storage/KuvoDatabase.h"
#include "storage/Transaction.h"

#include <memory>
#include <optional>
#include <vector>

// The life cycle that the client, visit and invoice records share: the
// current values and their change snapshot, the Modified flag, the
// change-log entry written on release, after a delete and at the start of
// an undo, and the entries read back on first use.
//
// TDerived provides:
//   bool Save();
//   static std::span<const TLoggedField<TData>> LoggedFields();
//   static constexpr const char* kLogRoot;            // "client"
//   static constexpr TChangeLogTable kLogTable;
// TData has a bool member Deleted (logged as "deleted").
//
// The derived destructor calls ReleaseQuietly(): a record is logged once,
// when its owner frees it, and a failure then is shown, not thrown. The
// database object must therefore outlive every record made on it.
template <typename TDerived, typename TData, typename TEntry>
class TLoggedRecord {
public:
  TLoggedRecord(const TLoggedRecord&) = delete;
  TLoggedRecord& operator=(const TLoggedRecord&) = delete;

  TKuvoDatabase& Database() const { return m_database; }
  // -1 while no row exists.
  int ID() const { return m_id; }
  bool Modified() const { return m_modified; }
  bool Deleted() const { return m_data.Deleted; }
  TDateTime CreateDate() const { return m_createDate; }
  TDateTime ChangeDate() const { return m_changeDate; }
  // Every field as the record holds it, and the copy it is compared with.
  const TData& Data() const { return m_data; }
  const TData& Snapshot() const { return m_snapshot; }

  // Ends the stretch in which a new record got its first values: saves,
  // writes the entry that records them and makes them the snapshot, so
  // that an undo returns to the record as created (or copied), never to an
  // empty one.
  void FinishCreation() {
    WriteChangeLog();
    TakeSnapshot();
  }

  // Writes one entry with every field that differs from the snapshot
  // (saving pending edits first); nothing when nothing differs or when the
  // row was never created. The snapshot stays as it is.
  // The save and the entry are one transaction; with nothing to write no
  // transaction is begun.
  void WriteChangeLog() {
    if (m_id == -1 || (!m_modified && PendingChanges().IsEmpty())) {
      return;
    }
    TTransaction transaction(m_database);
    if (m_modified) {
      Self().Save();
    }
    const TChangeDocument document = PendingChanges();
    if (!document.IsEmpty()) {
      InsertChangeEntry(m_database, TDerived::kLogTable, m_id, document);
      m_changes.reset();  // the list read earlier lacks the new entry
    }
    transaction.Commit();
  }

  // Reverts the record to its snapshot: saves, logs, clears the deleted
  // mark in both copies and swaps every other logged field with the
  // snapshot. The record is then modified, so the next save writes the
  // reverted values and the next entry logs the reversion.
  void UndoChanges() {
    TTransaction transaction(m_database);
    Self().Save();
    WriteChangeLog();
    transaction.Commit();
    m_data.Deleted = false;
    m_snapshot.Deleted = false;
    SwapLoggedFields<TData>(TDerived::LoggedFields(), m_data, m_snapshot);
    m_modified = true;
  }

  // Takes in what another writer stored since this record last read or
  // wrote its row: every field the other writer changed and this record
  // has not is set to the stored value, in the snapshot too, so that this
  // editing stretch neither writes the old value back nor logs the other
  // writer's change as its own. A field both changed keeps this record's
  // value. Modified then says whether the record still differs from what
  // is stored.
  void TakeStored(const TData& stored) {
    bool differs = false;
    for (const TLoggedField<TData>& field : TDerived::LoggedFields()) {
      const QString storedText = LoggedFieldText(stored, field);
      const QString writtenText = LoggedFieldText(m_written, field);
      if (storedText != writtenText && LoggedFieldText(m_data, field) == writtenText) {
        SetLoggedFieldFromText(m_data, field, storedText);
        SetLoggedFieldFromText(m_snapshot, field, storedText);
      }
      differs = differs || LoggedFieldText(m_data, field) != storedText;
    }
    m_written = stored;
    m_modified = differs;
  }

  // The record's entries, newest first; read on first use and kept until
  // the record writes another entry.
  const std::vector<TEntry>& ChangeList() {
    if (!m_changes) {
      m_changes = ReadChangeEntries<TEntry>(m_database, TDerived::kLogTable, m_id);
    }
    return *m_changes;
  }

  // Writes the change-log entry of this editing stretch; later calls (and
  // the destructor) do nothing once it has succeeded. Owners call it before
  // freeing the record when they want to see a failure themselves.
  void Release() {
    if (m_released) {
      return;
    }
    WriteChangeLog();
    m_released = true;
  }

  // The record's writes were undone (the transaction they belonged to was
  // rolled back): it writes nothing more, not even when it is freed.
  void Forget() {
    m_released = true;
    m_modified = false;
  }

protected:
  explicit TLoggedRecord(TKuvoDatabase& database) : m_database(database) {}
  ~TLoggedRecord() = default;

  TDerived& Self() { return static_cast<TDerived&>(*this); }

  // Assigns a field and sets the Modified flag when the value differs.
  template <typename TValue, typename TArg>
  void Set(TValue TData::*member, const TArg& value) {
    if (!(m_data.*member == value)) {
      m_data.*member = value;
      m_modified = true;
    }
  }

  // Sets the field with the given log name from its text form, as the
  // change log writes it; false for an unknown name. Integer texts that are
  // not numbers raise without changing anything.
  bool SetLoggedField(const QString& logName, const QString& text) {
    const TLoggedField<TData>* field = FindLoggedField<TData>(TDerived::LoggedFields(), logName);
    if (!field) {
      return false;
    }
    TData changed = m_data;
    SetLoggedFieldFromText(changed, *field, text);
    if (LoggedFieldText(changed, *field) != LoggedFieldText(m_data, *field)) {
      m_data = std::move(changed);
      m_modified = true;
    }
    return true;
  }

  // After the row was read or created: the snapshot of the editing
  // stretch, and the row as this record knows it.
  void TakeSnapshot() {
    m_snapshot = m_data;
    m_written = m_data;
  }
  // After every write of the whole row.
  void Written() { m_written = m_data; }

  // The entry the current values make against the snapshot.
  TChangeDocument PendingChanges() const {
    return CompareLoggedFields<TData>(QString::fromLatin1(TDerived::kLogRoot), m_id,
                                      TDerived::LoggedFields(), m_snapshot, m_data);
  }

  // The end of every Save: runs the record's update (which writes
  // Deleted=0); on success the record is clean and not deleted. A failing
  // statement raises and leaves the record modified.
  bool FinishSave(const TSqlStatement& update, TDateTime changeDate) {
    const bool saved = m_database.Query(update);
    m_changeDate = changeDate;
    if (saved) {
      m_modified = false;
      m_data.Deleted = false;
      Written();
    }
    return saved;
  }

  // Delete of every record: saves pending edits, marks the row deleted,
  // logs (deleted 0 -> 1 with everything else changed since the snapshot)
  // and takes a new snapshot. Nothing is removed.
  bool MarkDeleted(const char* table, const char* unsavedMessage) {
    if (m_id == -1) {
      throw EKuvoError(QString::fromLatin1(unsavedMessage));
    }
    TTransaction transaction(m_database);
    Self().Save();
    m_database.Query(QStringLiteral("update ") + SqlName(table) +
                         QStringLiteral(" set Deleted=1, ChangeDate=? where ID=?"),
                     {m_changeDate, m_id});
    m_data.Deleted = true;
    WriteChangeLog();
    transaction.Commit();
    TakeSnapshot();
    return true;
  }

  // For destructors, which must not throw.
  void ReleaseQuietly() noexcept {
    try {
      Release();
    } catch (const std::exception& e) {
      try {
        UserInteraction().ShowErrorBox(QStringLiteral("Virhe"), ExceptionText(e));
      } catch (...) {
        // Nothing more can be done while the record is being destroyed.
      }
    }
  }

  TKuvoDatabase& m_database;
  int m_id = -1;
  TDateTime m_createDate;
  TDateTime m_changeDate;
  TData m_data;
  TData m_snapshot;
  // The row as this record last read or wrote it.
  TData m_written;
  bool m_modified = false;
  bool m_released = false;
  std::optional<std::vector<TEntry>> m_changes;
};

// Runs work, which writes the record, and the record's Release (its
// change-log entry) in the transaction, and commits it: the writes and the
// entry are kept together or not at all. When anything fails the
// transaction is rolled back (by its owner) and the record forgets what it
// had pending, so that it writes nothing more; the failure propagates once.
template <typename TRecord, typename TWork>
void CommitWithChangeLog(TTransaction& transaction, TRecord& record, TWork work) {
  try {
    work();
    record.Release();
    transaction.Commit();
  } catch (...) {
    record.Forget();
    throw;
  }
}

// Runs work on the record and writes its change-log entry in a transaction
// of their own (a part of the open one, if any), as CommitWithChangeLog.
template <typename TRecord, typename TWork>
void ChangeWithChangeLog(TKuvoDatabase& database, TRecord& record, TWork work) {
  TTransaction transaction(database);
  CommitWithChangeLog(transaction, record, work);
}

// A new record with its values and its first change-log entry, made in one
// transaction: create() inserts the row and fill(record) sets the values;
// the record is saved and released. A failure leaves no row (and raises).
template <typename TRecord, typename TCreate, typename TFill>
std::unique_ptr<TRecord> CreateWithChangeLog(TKuvoDatabase& database, TCreate create, TFill fill) {
  TTransaction transaction(database);
  std::unique_ptr<TRecord> record = create();
  CommitWithChangeLog(transaction, *record, [&record, &fill] {
    fill(*record);
    record->Save();
  });
  return record;
}
