#pragma once

#include "foundation/KuvoError.h"

#include <QLatin1String>
#include <QString>
#include <QStringList>

#include <span>

class TKuvoDatabase;
class TReport;

// The five template kinds, as the texts callers pass. The store keeps them
// normalised (NormalizeName: "CLIENTLIST").
namespace ReportKind {
inline constexpr QLatin1String Client{"Client"};
inline constexpr QLatin1String ClientList{"ClientList"};
inline constexpr QLatin1String Invoice{"Invoice"};
inline constexpr QLatin1String InvoiceList{"InvoiceList"};
inline constexpr QLatin1String Monthly{"Monthly"};
}  // namespace ReportKind

// The local setting that remembers the template chooser's position for a
// kind: "SelectedReport" followed by the kind text ("SelectedReportInvoice").
QString SelectedReportKey(const QString& kind);

// The eight report definitions that ship with the program, in the order of
// their kinds' lists.
enum TBuiltInReport {
  brClient,
  brClientList,
  brInvoice,
  brReminder,
  brReceipt,
  brInvoiceList,
  brMonthly,
  brMonthlyAccounting,
};
inline constexpr int kBuiltInReportCount = 8;

struct TBuiltInReportInfo {
  TBuiltInReport report;
  QLatin1String kind;
  int position;             // in its kind's list
  const char* nameMessage;  // the list name
  const char* resource;     // the definition compiled into the program
};

// The eight, in TBuiltInReport order.
std::span<const TBuiltInReportInfo> BuiltInReports();
const TBuiltInReportInfo& BuiltInReportInfo(TBuiltInReport report);
// The list name in the current language ("Mallipohja - lasku").
QString BuiltInReportName(TBuiltInReport report);
// How many built-ins the kind's list starts with: 1, or 3 for Invoice and 2
// for Monthly; 0 for a text that is no kind.
int BuiltInReportCount(const QString& kind);
// The names the kind's list starts with, in order.
QStringList BuiltInReportNames(const QString& kind);
// The built-in at a list position of the kind; false when the position is
// a user template's (or the kind is unknown).
bool BuiltInReportAt(const QString& kind, int position, TBuiltInReport& report);

// The user's templates in table Reports. Positions given to the operations
// are indexes among the user templates of one kind, counted from 0 in
// ascending ID order. The object keeps no state of its own: every call is
// a statement.
class TReports {
public:
  explicit TReports(TKuvoDatabase& database) : m_database(database) {}

  // The number of user templates of the kind.
  int ReportCount(const QString& kind) const;
  // The ID of the index-th user template, or -1 when there is none (also for
  // a negative index).
  int ReportId(const QString& kind, int index) const;
  // The template text. Raises "Index %d out of range for type %s" for an
  // index that names no row and "Could not find report data" when the row
  // gives nothing.
  QString ReportData(const QString& kind, int index) const;
  void SetReportData(const QString& kind, int index, const QString& text);
  QString ReportName(const QString& kind, int index) const;
  void SetReportName(const QString& kind, int index, const QString& name);
  // A new row with empty Data; it is the kind's last user template.
  void AddReport(const QString& kind, const QString& name);
  void DeleteReport(const QString& kind, int index);

  // The names of the kind's list: the built-ins, then the user templates.
  QStringList ListNames(const QString& kind) const;

private:
  // The ID of the index, or the out-of-range error.
  int CheckedId(const QString& kind, int index) const;

  TKuvoDatabase& m_database;
};

// A template text in an older engine's binary form, which this engine cannot
// read: "Raportin lataus epäonnistui (reason)".
class ETemplateLoadError : public EKuvoError {
public:
  using EKuvoError::EKuvoError;
  ~ETemplateLoadError() override;
};

// Makes the report hold the definition of a template text: empty text
// clears it; text beginning with "<" is read as the engine's XML document;
// any other text is the Base64 of an older engine's binary form. A text that
// cannot be read raises (ETemplateLoadError for the binary form) and the
// report keeps its previous definition, so that the printout, e-mail or
// design step that asked for it stops instead of going on with another
// template's definition.
void LoadTemplate(TReport& report, const QString& text);
// The report's definition as the engine's XML document.
QString SaveTemplate(const TReport& report);
