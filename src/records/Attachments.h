#pragma once

#include "foundation/DateTime.h"

#include <QString>
#include <QStringList>

#include <vector>

class TKuvoDatabase;
class TVisit;

// Files above this size (10 MiB) are added only after a question.
inline constexpr qint64 kBigAttachmentSize = 10485760;

// "n B" below 1024 bytes, "n kB" below 1048576, else "n MB"; whole numbers,
// remainders dropped.
QString AttachmentSizeText(qint64 bytes);

// True for a file of at most 10 MiB; for a larger one the user is asked
// ("Suuri liitetiedosto") and the answer decides.
bool ConfirmAttachmentSize(qint64 bytes);

// The files attached to a client or to one of its visits, stored whole in
// the database (Base64 text), and the list of one owner's attachments.
// Attachments are independent rows: they are deleted for real, without a
// change log, and stay when their client or visit is marked deleted.
class TAttachments {
public:
  explicit TAttachments(TKuvoDatabase& database);

  // With a visit ID above 0, the visit's attachments; otherwise the
  // client's own ones (those of no visit). Ordered by creation.
  bool List(int clientId, int visitId);

  int Count() const { return static_cast<int>(m_rows.size()); }
  const QStringList& IDs() const { return m_ids; }
  // Per row, 0-based; a row outside the result raises "Index out of bounds".
  int ID(int row) const;
  TDateTime CreateDate(int row) const;
  TDateTime ChangeDate(int row) const;
  QString FileName(int row) const;
  QString Description(int row) const;
  qint64 Size(int row) const;

  // Reads the file whole and inserts it under its file name, for the
  // client or (with a visit ID above 0) for the visit of that client.
  // Raises "Cannot create a new attachment for unspecified client" when no
  // owner is given, and the file error when the file cannot be read; in
  // both cases nothing is inserted. Returns the new row's ID.
  int Add(int clientId, int visitId, const QString& description, const QString& path);
  int AddToClient(int clientId, const QString& description, const QString& path);
  int AddToVisit(const TVisit& visit, const QString& description, const QString& path);

  void SetDescription(int id, const QString& description);
  void Delete(int id);

  // Writes the stored bytes to the path, creating or replacing the file,
  // through a connection of its own so that the list stays as it is.
  // Raises the file error when the path cannot be written, and "Failed to
  // find an existing attachment with ID n" when the row is gone.
  void WriteDataToFile(int id, const QString& path) const;
  // Writes the attachment into the program's private temporary folder under
  // the last component of its stored name, replacing a file of that name,
  // and returns the path for opening it with its default application.
  QString WriteToTemporaryFile(int id) const;

private:
  struct TRow {
    int id = 0;
    QString createDate;  // stored texts, converted when read
    QString changeDate;
    QString fileName;
    QString description;
    qint64 size = 0;
  };
  const TRow& Row(int row) const;
  // The stored file name and data of the row, read on a clone.
  void ReadData(int id, QString* fileName, QString* data) const;

  TKuvoDatabase& m_database;
  QStringList m_ids;
  std::vector<TRow> m_rows;
};
