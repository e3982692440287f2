#pragma once

#include "reportengine/PreparedReport.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// An export filter writes a prepared report to a file. Filters are
// registered by name; the preview's save dialog lists them in registration
// order: PDF, plain text, HTML, CSV.
class TReportExportFilter {
public:
  virtual ~TReportExportFilter();
  // "PDF", "TXT", "HTML", "CSV".
  virtual QString Name() const = 0;
  // The caption of the save dialog's filter, "Adobe Acrobat PDF ".
  virtual QString Caption() const = 0;
  // "*.pdf".
  virtual QString Mask() const = 0;
  // Writes the file, replacing it. Raises EKuvoError when it cannot.
  virtual void Export(const TPreparedReport& report, const QString& fileName) const = 0;

  // The save dialog's text: caption, a blank and the mask in parentheses,
  // "Adobe Acrobat PDF  (*.pdf)".
  QString DialogFilter() const;
};

// The registered filters, the built-in four first.
const std::vector<std::unique_ptr<TReportExportFilter>>& ReportExportFilters();
void RegisterReportExportFilter(std::unique_ptr<TReportExportFilter> filter);

// A filter by its name (any letter case), its dialog text or its caption;
// nullptr when none matches.
const TReportExportFilter* FindReportExportFilter(const QString& name);
// The filter whose mask matches the file name's extension, or nullptr.
const TReportExportFilter* ReportExportFilterForFile(const QString& fileName);

// The dialog texts of all filters, in order.
QStringList ReportExportDialogFilters();
