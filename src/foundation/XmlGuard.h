#pragma once

#include <QByteArrayView>
#include <QStringView>

// Qt's XML reader checks each attribute of a tag against all the others
// before it, so a tag with a hundred thousand attributes takes it most of
// a minute. XML from outside the program (settings files, bank files,
// report templates, change-log entries) is scanned for that first: a
// real document has a few dozen attributes to a tag at most.
inline constexpr int kMaxXmlAttributes = 10000;

// The line (from 1) of the first tag with more than maximum attributes
// (counted as the "=" signs outside quotes), or 0 when there is none. The
// scan is linear and never fails; text that is not XML at all is left for
// the parser to refuse.
int XmlTagOverAttributeLimit(QByteArrayView text, int maximum = kMaxXmlAttributes);
int XmlTagOverAttributeLimit(QStringView text, int maximum = kMaxXmlAttributes);
