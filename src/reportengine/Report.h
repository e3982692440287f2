#pragma once

#include "reportengine/PreparedReport.h"
#include "reportengine/ReportInterfaces.h"
#include "reportengine/ReportModel.h"

#include <QHash>
#include <QString>
#include <QStringList>

// A report object: one definition, the program's datasets, value handler
// and object hook, and the pages of the last preparation. The preview and
// the designer (src/reportdesigner) work on it.
class TReport {
public:
  TReport();
  ~TReport();
  TReport(const TReport&) = delete;
  TReport& operator=(const TReport&) = delete;

  // Definition -------------------------------------------------------------

  // An empty definition: A4 portrait, no bands.
  void Clear();
  // Reads the definition from an XML document whose text begins with "<"
  // (the definition under the element path "report/"). On failure raises
  // EKuvoError with the reason and keeps the definition it had.
  void LoadFromXml(const QString& text);
  // The older engine's binary stream form is not readable by this engine:
  // always raises EKuvoError with a reason that says so.
  void LoadFromStream(const QByteArray& data);
  // The definition as an XML document, the report under "report/".
  QString SaveToXml() const;

  const TReportDefinition& Definition() const { return m_definition; }
  void SetDefinition(const TReportDefinition& definition);
  // What the last load found that does not stop printing: duplicate object
  // names, bands bound to datasets that are not registered.
  QStringList Warnings() const;

  // Program interfaces --------------------------------------------------------

  void SetDataset(const QString& name, const TReportDataset& dataset);
  void RemoveDataset(const QString& name);
  // Registered dataset names, sorted (the designer offers them for binding).
  QStringList DatasetNames() const;
  // What the designer shows for a dataset instead of its name (which the
  // template keeps); the name itself when none is set.
  void SetDatasetCaption(const QString& name, const QString& caption);
  QString DatasetCaption(const QString& name) const;
  void SetValueHandler(const TReportValueHandler& handler) { m_values = handler; }
  void SetObjectHook(const TReportObjectHook& hook) { m_hook = hook; }
  // A name without a value prints as "[Name]" instead of nothing; the
  // designer's preview turns this on.
  void SetMarkMissingValues(bool mark) { m_markMissing = mark; }
  bool MarkMissingValues() const { return m_markMissing; }
  // Preparation fails beyond these (guards against a dataset that never
  // ends); 100000 pages and 2000000 band rows unless set.
  void SetLimits(int maxPages, int maxRows);

  // Output ------------------------------------------------------------------------

  // Lays the report out with the program's data. False, with the reason in
  // PrepareError, when the engine cannot (a dataset that never ends, header
  // and footer leaving no room). Exceptions from the program's callbacks
  // propagate unchanged; the pages are then empty.
  bool Prepare();
  QString PrepareError() const { return m_prepareError; }
  // Expression errors and unknown datasets met by the last preparation.
  QStringList PrepareProblems() const { return m_problems; }
  const TPreparedReport& Prepared() const { return m_prepared; }
  bool IsPrepared() const { return m_isPrepared; }

  // Writes the prepared report (prepared first when it is not) through the
  // filter of the given name ("PDF", or its dialog text). Raises EKuvoError
  // for an unknown filter or a file that cannot be written; false when the
  // preparation fails.
  bool Export(const QString& filterName, const QString& fileName);

private:
  TReportDefinition m_definition;
  QStringList m_loadWarnings;
  QHash<QString, TReportDataset> m_datasets;
  QHash<QString, QString> m_datasetCaptions;
  TReportValueHandler m_values;
  TReportObjectHook m_hook;
  bool m_markMissing = false;
  int m_maxPages = 100000;
  int m_maxRows = 2000000;
  TPreparedReport m_prepared;
  bool m_isPrepared = false;
  QString m_prepareError;
  QStringList m_problems;
};
