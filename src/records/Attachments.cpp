/*
 * Stores files attached to a client or a visit as Base64 text in the Attachment table, together
 * with their decoded size. It also lists one owner's attachments into row structs that the per-row
 * getters read. List must run before the getters, and every getter goes through Row, which checks
 * the index against the last list read. Adding reads the whole file before inserting. Reading data
 * back goes through a cloned connection.
 */
#include "records/Attachments.h"

#include "foundation/KuvoError.h"
#include "foundation/Messages.h"
#include "foundation/PrivateFolder.h"
#include "foundation/UserInteraction.h"
#include "foundation/Utils.h"
#include "records/RecordSql.h"
#include "records/Visit.h"
#include "storage/KuvoDatabase.h"

#include <QFileInfo>

namespace {

// The number of bytes a padded Base64 text stands for.
qint64 DecodedSize(const QString& base64) {
  // Every 4 Base64 characters stand for 3 bytes, less the padding: a 12-character text ending in
  // "==" gives 12 / 4 * 3 - 2 = 7 bytes.
  const qint64 length = base64.size();
  qint64 padding = 0;
  if (base64.endsWith(QLatin1String("=="))) {
    padding = 2;
  } else if (base64.endsWith(QLatin1Char('='))) {
    padding = 1;
  }
  return length / 4 * 3 - padding;
}

}  // namespace

QString AttachmentSizeText(qint64 bytes) {
  // Integer division drops the remainder: 1536 bytes gives 1 kB, and 3145727 bytes gives 2 MB, not
  // 3.
  if (bytes < 1024) {
    return QString::number(bytes) + QLatin1Char(' ') + Msg("rssizebytes");
  }
  if (bytes < 1048576) {
    return QString::number(bytes / 1024) + QLatin1Char(' ') + Msg("rssizekilobytes");
  }
  return QString::number(bytes / 1048576) + QLatin1Char(' ') + Msg("rssizemegabytes");
}

bool ConfirmAttachmentSize(qint64 bytes) {
  // A file of exactly 10 MiB is still accepted without asking.
  if (bytes <= kBigAttachmentSize) {
    return true;
  }
  return UserInteraction().AskYesNo(Msg("rsbigattachment"), Msg("rsbigattachmentprompt"));
}

TAttachments::TAttachments(TKuvoDatabase& database) : m_database(database) {}

bool TAttachments::List(int clientId, int visitId) {
  const QString select = QStringLiteral(
      "select ID, CreateDate, ChangeDate, FileName, Description, Size from Attachment where ");
  // A positive visit ID selects by visit alone. Otherwise only the client's rows with a null
  // VisitID are listed, so visit attachments never appear among the client's own. ID after
  // CreateDate keeps the order fixed for rows created at the same moment.
  const TSqlStatement sql =
      visitId > 0 ? TSqlStatement(select + QStringLiteral("VisitID = ? order by CreateDate, ID"),
                                  {visitId})
                  : TSqlStatement(select + QStringLiteral("ClientID = ? and VisitID is null "
                                                          "order by CreateDate, ID"),
                                  {clientId});
  // Dates are kept as the stored texts here and converted only when CreateDate or ChangeDate is
  // called.
  return QueryRows(m_database, sql, m_ids, m_rows, [](const TRowFields& db) {
    TRow row;
    row.id = db.Fields(0).AsInteger();
    row.createDate = db.Fields(1).AsString();
    row.changeDate = db.Fields(2).AsString();
    row.fileName = db.Fields(3).AsString();
    row.description = db.Fields(4).AsString();
    row.size = db.Fields(5).AsInt64();
    return row;
  });
}

const TAttachments::TRow& TAttachments::Row(int row) const {
  CheckRow(row, Count());
  return m_rows[static_cast<size_t>(row)];
}

int TAttachments::ID(int row) const {
  return Row(row).id;
}
TDateTime TAttachments::CreateDate(int row) const {
  return DbToDate(Row(row).createDate);
}
TDateTime TAttachments::ChangeDate(int row) const {
  return DbToDate(Row(row).changeDate);
}
QString TAttachments::FileName(int row) const {
  return Row(row).fileName;
}
QString TAttachments::Description(int row) const {
  return Row(row).description;
}
qint64 TAttachments::Size(int row) const {
  return Row(row).size;
}

int TAttachments::Add(int clientId, int visitId, const QString& description, const QString& path) {
  // Checked before FileToBase64, so no file is read when the owner is missing.
  if (clientId < 1) {
    throw EKuvoError(QStringLiteral("Cannot create a new attachment for unspecified client"));
  }
  const QString data = FileToBase64(path);
  m_database.Query(QStringLiteral("insert into Attachment (ClientID, VisitID, FileName, "
                                  "Description, Size, Data) values (?, ?, ?, ?, ?, ?)"),
                   {clientId, visitId > 0 ? TSqlValue(visitId) : TSqlValue(),
                    QFileInfo(path).fileName(), description, DecodedSize(data), data});
  return InsertedRecordId(m_database, "Attachment");
}

int TAttachments::AddToClient(int clientId, const QString& description, const QString& path) {
  return Add(clientId, 0, description, path);
}

int TAttachments::AddToVisit(const TVisit& visit, const QString& description, const QString& path) {
  // Without this check, a visit with no ID would pass 0 to Add and its file would silently become
  // one of the client's own attachments.
  if (visit.ID() < 1) {
    throw EKuvoError(QStringLiteral("Cannot create a new attachment for unspecified client"));
  }
  return Add(visit.ClientID(), visit.ID(), description, path);
}

void TAttachments::SetDescription(int id, const QString& description) {
  m_database.Query(QStringLiteral("update Attachment set Description = ? where ID=?"),
                   {description, id});
}

void TAttachments::Delete(int id) {
  m_database.Query(QStringLiteral("delete from Attachment where ID=?"), {id});
}

void TAttachments::ReadData(int id, QString* fileName, QString* data) const {
  const std::unique_ptr<TKuvoDatabase> clone = m_database.Clone();
  // A false result means no row has that ID. It raises an error instead of handing back empty name
  // and data.
  if (!clone->Query(QStringLiteral("select FileName, Data from Attachment where ID=?"), {id})) {
    throw EKuvoError(QStringLiteral("Failed to find an existing attachment with ID ") +
                     QString::number(id));
  }
  *fileName = clone->Fields(0).AsString();
  *data = clone->Fields(1).AsString();
}

void TAttachments::WriteDataToFile(int id, const QString& path) const {
  QString fileName;
  QString data;
  ReadData(id, &fileName, &data);
  Base64ToFile(data, path);
}

QString TAttachments::WriteToTemporaryFile(int id) const {
  QString fileName;
  QString data;
  ReadData(id, &fileName, &data);
  // The stored name comes from the database, which may come from anywhere:
  // only its last component is used, inside a folder private to the user.
  const QString path = PrivateTempFolder() + SafeFileName(fileName);
  Base64ToFile(data, path);
  return path;
}
