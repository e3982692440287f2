/*
 * Holds one report's definition, the program's datasets, captions, value handler and hook, and the
 * pages last laid out. Loading or replacing the definition drops the pages and clears
 * m_isPrepared. Prepare lays the report out afresh. Export prepares only when no successful
 * preparation is kept.
 */
#include "reportengine/Report.h"

#include "foundation/KuvoError.h"
#include "reportengine/ReportExport.h"
#include "reportengine/ReportLayout.h"
#include "reportengine/ReportTexts.h"
#include "reportengine/ReportXml.h"

#include <algorithm>

bool TReportObjectOutput::LoadPicture(const QByteArray& bytes) {
  if (!m_picture.loadFromData(bytes)) {
    m_picture = QImage();
    return false;
  }
  return true;
}

TReport::TReport() = default;
TReport::~TReport() = default;

void TReport::Clear() {
  m_definition = TReportDefinition();
  m_loadWarnings.clear();
  m_prepared.Clear();
  m_isPrepared = false;
}

void TReport::LoadFromXml(const QString& text) {
  QStringList warnings;
  // The definition is read into a local first, so a throwing ReadReportXml leaves the definition,
  // warnings and pages as they were.
  TReportDefinition definition = ReadReportXml(text, &warnings);
  m_definition = std::move(definition);
  m_loadWarnings = warnings;
  m_prepared.Clear();
  m_isPrepared = false;
}

void TReport::LoadFromStream(const QByteArray& data) {
  Q_UNUSED(data);
  throw EKuvoError(
      RptTr("Raportin määrittely on vanhan raporttimoottorin binäärimuodossa, jota ei voi lukea"));
}

QString TReport::SaveToXml() const {
  return WriteReportXml(m_definition);
}

void TReport::SetDefinition(const TReportDefinition& definition) {
  m_definition = definition;
  m_loadWarnings.clear();
  m_prepared.Clear();
  m_isPrepared = false;
}

QStringList TReport::Warnings() const {
  QStringList warnings = m_loadWarnings;
  // Load warnings come first. Each data band bound to an unregistered dataset adds a warning, and
  // a repeated text is skipped, so two bands on the same missing dataset give one line.
  ForEachBand(m_definition.bands, [&](const TReportBand& band, int) {
    if (band.type == btData && !band.dataset.isEmpty() && !m_datasets.contains(band.dataset)) {
      const QString warning =
          QString(RptTr("Tietojoukkoa \"%1\" ei ole; kaista ei tulostu")).arg(band.dataset);
      if (!warnings.contains(warning)) {
        warnings.append(warning);
      }
    }
  });
  return warnings;
}

void TReport::SetDataset(const QString& name, const TReportDataset& dataset) {
  m_datasets.insert(name, dataset);
}

void TReport::RemoveDataset(const QString& name) {
  m_datasets.remove(name);
}

QStringList TReport::DatasetNames() const {
  QStringList names = m_datasets.keys();
  std::sort(names.begin(), names.end());
  return names;
}

void TReport::SetDatasetCaption(const QString& name, const QString& caption) {
  m_datasetCaptions.insert(name, caption);
}

QString TReport::DatasetCaption(const QString& name) const {
  return m_datasetCaptions.value(name, name);
}

void TReport::SetLimits(int maxPages, int maxRows) {
  m_maxPages = maxPages;
  m_maxRows = maxRows;
}

bool TReport::Prepare() {
  // Pages, state, error and problems are reset before layout, so a failed run never leaves the
  // previous pages behind.
  m_prepared.Clear();
  m_isPrepared = false;
  m_prepareError.clear();
  m_problems.clear();
  TReportLayoutInput input{m_definition, m_datasets, m_values, m_hook};
  input.markMissing = m_markMissing;
  input.maxPages = m_maxPages;
  input.maxRows = m_maxRows;
  try {
    LayoutReport(input, m_prepared, m_problems);
  } catch (const EReportLayoutError& error) {
    m_prepared.Clear();
    m_prepareError = error.Message();
    return false;
  } catch (...) {
    m_prepared.Clear();
    throw;
  }
  m_isPrepared = true;
  return true;
}

bool TReport::Export(const QString& filterName, const QString& fileName) {
  const TReportExportFilter* filter = FindReportExportFilter(filterName);
  // An unknown filter raises before any preparation is attempted.
  if (filter == nullptr) {
    throw EKuvoError(QString(RptTr("Tuntematon vientisuodatin %1")).arg(filterName));
  }
  if (!m_isPrepared && !Prepare()) {
    return false;
  }
  filter->Export(m_prepared, fileName);
  return true;
}
