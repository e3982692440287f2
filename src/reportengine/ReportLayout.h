#pragma once

#include "foundation/KuvoError.h"
#include "reportengine/PreparedReport.h"
#include "reportengine/ReportInterfaces.h"
#include "reportengine/ReportModel.h"

#include <QHash>
#include <QStringList>

// A failure of the engine itself while laying out (too many pages, headers
// and footers that leave no room); the program's own exceptions from its
// callbacks are not wrapped.
class EReportLayoutError : public EKuvoError {
public:
  using EKuvoError::EKuvoError;
  ~EReportLayoutError() override;
};

struct TReportLayoutInput {
  const TReportDefinition& definition;
  const QHash<QString, TReportDataset>& datasets;
  const TReportValueHandler& values;
  const TReportObjectHook& hook;
  // A name without a value prints as "[Name]" (the designer's preview).
  bool markMissing = false;
  // Guards against a dataset that never ends.
  int maxPages = 100000;
  int maxRows = 2000000;
};

// Lays the definition out with the program's data into finished pages.
// Expression errors and unknown dataset names are appended to problems (each
// once); the output is complete even then.
void LayoutReport(const TReportLayoutInput& input, TPreparedReport& output, QStringList& problems);

// The characters that stand for the page number and the page count in
// texts until their pages are known.
inline constexpr QChar kPageNumberMark(0xE000);
inline constexpr QChar kPageCountMark(0xE001);
