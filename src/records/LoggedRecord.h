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
// current values and their change snapshot, the Modified flag, and the
// change log.
//
// An editing stretch runs from loading (or the end of the last stretch) to
// the record's release. Its entry holds every field that differs from the
// snapshot taken at its start; it is written by the first save that changes
// anything and brought up to date by every later save, each time in the
// same transaction as the row, so that what is stored is always in the
// history, whatever happens to the program afterwards. Operations that are
// steps of their own (creation, delete, undo, rollback, a status set) end
// the stretch: the next change starts another entry.
//
// TDerived provides:
//   bool Save();   (which calls FinishSave, or WriteOpenEntry inside its
//                   own transaction)
//   static std::span<const TLoggedField<TData>> LoggedFields();
//   static constexpr const char* kLogRoot;            // "client"
//   static constexpr TChangeLogTable kLogTable;
// TData has a bool member Deleted (logged as "deleted").
//
// The derived destructor calls ReleaseQuietly(): a failure to save then is
// shown, not thrown. The database object must therefore outlive every
// record made on it.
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
  void FinishCreation() { EndEditingStretch(); }

  // Saves pending edits (which writes the stretch's entry) and starts a
  // new stretch from the values as they are: the next change is another
  // entry, and an undo returns here. Nothing for a row never created.
  void EndEditingStretch() {
    if (m_id == -1) {
      return;
    }
    WriteChangeLog();
    m_openEntry = 0;
    TakeSnapshot();
  }

  // Saves pending edits, so that the stretch's entry holds every field that
  // differs from the snapshot; nothing when nothing differs or when the
  // row was never created. The save and the entry are one transaction.
  void WriteChangeLog() {
    if (m_id == -1) {
      return;
    }
    if (m_modified) {
      Self().Save();
    } else if (m_openEntry == 0 && !PendingChanges().IsEmpty()) {
      TTransaction transaction(m_database);
      WriteOpenEntry();
      transaction.Commit();
    }
  }

  // "Peru muutokset": back to the values of the snapshot (as loaded, or as
  // after the last step of its own), the deleted mark cleared. The edits of
  // the stretch are saved and logged, then the reverted values written and
  // logged as an entry of their own, all in one transaction; when it fails
  // the record is as before.
  void UndoChanges() {
    RunAsOneStep([this] {
      const TData loaded = m_snapshot;
      EndEditingStretch();
      m_data = loaded;
      m_data.Deleted = false;
      m_modified = true;
      EndEditingStretch();
    });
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

  // Saves what is pending, so that the stretch's entry is written; later
  // calls (and the destructor) do nothing once it has succeeded. Owners
  // call it before freeing the record when they want to see a failure
  // themselves.
  void Release() {
    if (m_released) {
      return;
    }
    WriteChangeLog();
    m_released = true;
  }

  // A larger transaction that a save or the release was a part of failed:
  // the edits and the entry are to be written again (at the next save and
  // release). An entry whose insert was undone is inserted anew then.
  void NotWritten() {
    m_released = false;
    m_modified = true;
    m_changes.reset();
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

  // Runs step, which writes the record, in one transaction (a part of an
  // open one); when anything fails the record is as it was before (values,
  // snapshot, entry, Modified) and the failure propagates.
  template <typename TStep>
  void RunAsOneStep(TStep step) {
    const TData data = m_data;
    const TData snapshot = m_snapshot;
    const TData written = m_written;
    const qint64 openEntry = m_openEntry;
    const bool modified = m_modified;
    const TDateTime changeDate = m_changeDate;
    try {
      TTransaction transaction(m_database);
      step();
      transaction.Commit();
    } catch (...) {
      m_data = data;
      m_snapshot = snapshot;
      m_written = written;
      m_openEntry = openEntry;
      m_modified = modified;
      m_changeDate = changeDate;
      m_changes.reset();
      throw;
    }
  }

  // Writes the stretch's entry as the row now stands: inserted by the
  // first save that changes anything, brought up to date by the later ones,
  // removed again when the values are back at the snapshot. A part of the
  // save's transaction.
  void WriteOpenEntry() {
    const TChangeDocument document = PendingChanges();
    if (document.IsEmpty()) {
      if (m_openEntry != 0) {
        DeleteChangeEntry(m_database, TDerived::kLogTable, m_id, m_openEntry);
        m_openEntry = 0;
        m_changes.reset();
      }
      return;
    }
    m_openEntry = WriteChangeEntry(m_database, TDerived::kLogTable, m_id, m_openEntry, document);
    m_changes.reset();  // the list read earlier lacks the entry
  }

  // The end of every Save: runs the record's update (which writes
  // Deleted=0) and the stretch's entry in one transaction; on success the
  // record is clean and not deleted. A failure raises and leaves the record
  // modified.
  bool FinishSave(const TSqlStatement& update, TDateTime changeDate) {
    RunAsOneStep([&] {
      m_database.Query(update);
      m_changeDate = changeDate;
      m_data.Deleted = false;
      WriteOpenEntry();
    });
    m_modified = false;
    Written();
    return true;
  }

  // Delete of every record: saves pending edits, marks the row deleted,
  // logs (deleted 0 -> 1 with everything else changed since the snapshot)
  // and takes a new snapshot. Nothing is removed.
  bool MarkDeleted(const char* table, const char* unsavedMessage) {
    if (m_id == -1) {
      throw EKuvoError(QString::fromLatin1(unsavedMessage));
    }
    RunAsOneStep([&] {
      Self().Save();
      m_database.Query(QStringLiteral("update ") + SqlName(table) +
                           QStringLiteral(" set Deleted=1, ChangeDate=? where ID=?"),
                       {m_changeDate, m_id});
      m_data.Deleted = true;
      WriteOpenEntry();
      m_openEntry = 0;
      TakeSnapshot();
    });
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
  // The entry of the current editing stretch, once a save has written it.
  qint64 m_openEntry = 0;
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
// the record is saved, its first entry written and its values made the
// snapshot (FinishCreation), so that it lives on as any loaded record. A
// failure leaves no row (and raises).
template <typename TRecord, typename TCreate, typename TFill>
std::unique_ptr<TRecord> CreateWithChangeLog(TKuvoDatabase& database, TCreate create, TFill fill) {
  TTransaction transaction(database);
  std::unique_ptr<TRecord> record = create();
  try {
    fill(*record);
    record->Save();
    record->FinishCreation();
    transaction.Commit();
  } catch (...) {
    record->Forget();
    throw;
  }
  return record;
}
