/*
 * Describes the built-in printout templates with a fixed table and keeps user templates as rows of
 * the Reports table, each with a Type, Name and Data. Kinds are compared and stored in
 * NormalizeName form. A user template is addressed by its kind and a zero-based index over its
 * rows in ID order, which CheckedId turns into a row ID or an error. ListNames shows a kind's
 * built-ins first and its stored templates after them. Template text loads as XML when it starts
 * with '<' and otherwise as base64 of a stream, while saving always writes XML.
 */
#include "printouts/Reports.h"

#include "foundation/KuvoError.h"
#include "foundation/Messages.h"
#include "foundation/UserInteraction.h"
#include "foundation/Utils.h"
#include "reportengine/Report.h"
#include "storage/KuvoDatabase.h"
#include "storage/LocalSettings.h"

#include <QByteArray>

namespace {

// Each row gives the report, its kind, its position among the built-ins of that kind, the message
// key of its name, and its resource. BuiltInReportInfo indexes this array by report, so the rows
// must stay in TBuiltInReport order. The Invoice kind holds positions 0, 1 and 2.
constexpr TBuiltInReportInfo kBuiltIns[kBuiltInReportCount] = {
    {brClient, ReportKind::Client, 0, "rsdefaultprinttemplate", ":/templates/client.xml"},
    {brClientList, ReportKind::ClientList, 0, "rsdefaultprinttemplate",
     ":/templates/clientlist.xml"},
    {brInvoice, ReportKind::Invoice, 0, "rsdefaultinvoicetemplate", ":/templates/invoice.xml"},
    {brReminder, ReportKind::Invoice, 1, "rsdefaultremindertemplate", ":/templates/reminder.xml"},
    {brReceipt, ReportKind::Invoice, 2, "rsdefaultreceipttemplate", ":/templates/receipt.xml"},
    {brInvoiceList, ReportKind::InvoiceList, 0, "rsdefaultprinttemplate",
     ":/templates/invoicelist.xml"},
    {brMonthly, ReportKind::Monthly, 0, "rsdefaultprinttemplate", ":/templates/monthly.xml"},
    {brMonthlyAccounting, ReportKind::Monthly, 1, "rsdefaultprinttemplateforaccounting",
     ":/templates/monthlyaccounting.xml"},
};

// Both sides go through NormalizeName, so kinds are matched in the same form in which they are
// stored.
bool SameKind(QLatin1String builtInKind, const QString& kind) {
  return NormalizeName(kind) == NormalizeName(builtInKind);
}

// The stored form of a template kind.
QString StoredKind(const QString& kind) {
  return NormalizeName(kind);
}

}  // namespace

QString SelectedReportKey(const QString& kind) {
  return LocalKey::SelectedReport(kind);
}

std::span<const TBuiltInReportInfo> BuiltInReports() {
  return kBuiltIns;
}

const TBuiltInReportInfo& BuiltInReportInfo(TBuiltInReport report) {
  return kBuiltIns[report];
}

QString BuiltInReportName(TBuiltInReport report) {
  return Msg(kBuiltIns[report].nameMessage);
}

int BuiltInReportCount(const QString& kind) {
  int count = 0;
  for (const TBuiltInReportInfo& info : kBuiltIns) {
    if (SameKind(info.kind, kind)) {
      ++count;
    }
  }
  return count;
}

QStringList BuiltInReportNames(const QString& kind) {
  QStringList names;
  for (const TBuiltInReportInfo& info : kBuiltIns) {
    if (SameKind(info.kind, kind)) {
      names.append(Msg(info.nameMessage));
    }
  }
  return names;
}

// Finds the built-in at a given position within a kind, and returns false when no built-in of that
// kind has that position.
bool BuiltInReportAt(const QString& kind, int position, TBuiltInReport& report) {
  for (const TBuiltInReportInfo& info : kBuiltIns) {
    if (info.position == position && SameKind(info.kind, kind)) {
      report = info.report;
      return true;
    }
  }
  return false;
}

int TReports::ReportCount(const QString& kind) const {
  // The Type column holds the normalized kind, and only user templates are counted, not built-ins.
  m_database.Query(QStringLiteral("select count(*) from Reports where Type = ?"),
                   {StoredKind(kind)});
  return m_database.Fields(0).AsInteger();
}

// Returns the ID of the index-th stored template of a kind in ID order. It returns -1 when the
// index is negative or the query returns false.
int TReports::ReportId(const QString& kind, int index) const {
  // A negative offset would count from the first row.
  if (index < 0) {
    return -1;
  }
  if (!m_database.Query(QStringLiteral("select ID from Reports where Type = ? order by ID limit 1 "
                                       "offset ?"),
                        {StoredKind(kind), index})) {
    return -1;
  }
  return m_database.Fields(0).AsInteger();
}

// Turns -1 into an EKuvoError that names the index and kind, so the methods below can use the ID
// without checking it.
int TReports::CheckedId(const QString& kind, int index) const {
  const int id = ReportId(kind, index);
  if (id == -1) {
    throw EKuvoError(QStringLiteral("Index %1 out of range for type %2").arg(index).arg(kind));
  }
  return id;
}

QString TReports::ReportData(const QString& kind, int index) const {
  const int id = CheckedId(kind, index);
  if (!m_database.Query(QStringLiteral("select Data from Reports where ID = ?"), {id})) {
    throw EKuvoError(QStringLiteral("Could not find report data"));
  }
  return m_database.Fields(0).AsString();
}

void TReports::SetReportData(const QString& kind, int index, const QString& text) {
  const int id = CheckedId(kind, index);
  m_database.Query(QStringLiteral("update Reports set Data = ? where ID = ?"), {text, id});
}

QString TReports::ReportName(const QString& kind, int index) const {
  const int id = CheckedId(kind, index);
  if (!m_database.Query(QStringLiteral("select Name from Reports where ID = ?"), {id})) {
    throw EKuvoError(QStringLiteral("Could not find report name"));
  }
  return m_database.Fields(0).AsString();
}

void TReports::SetReportName(const QString& kind, int index, const QString& name) {
  const int id = CheckedId(kind, index);
  m_database.Query(QStringLiteral("update Reports set Name = ? where ID = ?"), {name, id});
}

// New templates start with empty data, which LoadTemplate turns into a cleared report.
void TReports::AddReport(const QString& kind, const QString& name) {
  m_database.Query(QStringLiteral("insert into Reports (Type, Name, Data) values (?, ?, '')"),
                   {StoredKind(kind), name});
}

void TReports::DeleteReport(const QString& kind, int index) {
  const int id = CheckedId(kind, index);
  m_database.Query(QStringLiteral("delete from Reports where ID = ?"), {id});
}

QStringList TReports::ListNames(const QString& kind) const {
  QStringList names = BuiltInReportNames(kind);
  QStringList user;
  m_database.QueryList({QStringLiteral("select Name from Reports where Type = ? order by ID"),
                        {StoredKind(kind)}},
                       user);
  names.append(user);
  return names;
}

// Empty text clears the report, and text starting with '<' loads as XML. Anything else is read as
// Latin-1, decoded from base64 and loaded as a stream. A std::exception from that load is rethrown
// as ETemplateLoadError with the localized message and the exception's text.
void LoadTemplate(TReport& report, const QString& text) {
  if (text.isEmpty()) {
    report.Clear();
    return;
  }
  if (text.front() == QLatin1Char('<')) {
    report.LoadFromXml(text);
    return;
  }
  try {
    report.LoadFromStream(QByteArray::fromBase64(text.toLatin1()));
  } catch (const std::exception& e) {
    throw ETemplateLoadError(
        QStringLiteral("%1 (%2)").arg(Msg("rsreportloadfailed"), ExceptionText(e)));
  }
}

ETemplateLoadError::~ETemplateLoadError() = default;

// Templates are saved only as XML, so a saved template always takes the XML branch of
// LoadTemplate.
QString SaveTemplate(const TReport& report) {
  return report.SaveToXml();
}
