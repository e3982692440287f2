#pragma once

#include "reportengine/ReportModel.h"

#include <QString>
#include <QStringList>

// The definition's XML form (src/reportengine/FORMAT.md): a document whose
// root element, of any name, holds one "report" element.

// Reads a definition. Raises EKuvoError with a Finnish reason and the line
// for text that is not XML, has no report element, names an unknown element,
// carries a negative size, a band taller than the page's printing area, a
// picture that cannot be decoded, a newer format version, bands nested past
// kMaxBandNesting, an expression nested past kMaxExpressionNesting or a tag
// with more than kMaxXmlAttributes attributes. Problems that do
// not stop printing (duplicate object names) are appended to warnings.
TReportDefinition ReadReportXml(const QString& text, QStringList* warnings = nullptr);

// The whole document: an XML declaration, the root element "configuration"
// and the definition under "report". Only values that differ from their
// defaults are written; unknown attributes that were read come back as read.
QString WriteReportXml(const TReportDefinition& definition);

// How deep data bands may nest in a definition that is read; real reports
// nest two or three levels.
inline constexpr int kMaxBandNesting = 32;

// The current version of the format.
inline constexpr int kReportFormatVersion = 1;
