#pragma once

#include <QString>
#include <QStringList>

// The table definitions of the current schema, and the older forms that the
// upgrade ladder creates on its way (later steps add the missing columns).
namespace SchemaSql {

QString CreateStatus();
QString CreateClient();
QString CreateClientChangeLog();
QString CreateVisit();
QString CreateVisitChangeLog();
// dataType: "TEXT" for the current table, "VARCHAR" for the form that
// versions 5 to 10 used.
QString CreateReports(const QString& dataType = QStringLiteral("TEXT"));
QString CreateInvoice();
// The invoice table as version 9 created it, before OverdueFees and
// InvoiceNumber.
QString CreateInvoiceVersion9();
QString CreateInvoiceItem();
QString CreateInvoiceChangeLog();
QString CreateSettings();
QString CreateAttachment();
QString CreateVisitType();

struct TIndexDef {
  const char* name;
  const char* table;
  const char* columns;
};
// The nine indices in creation order.
const TIndexDef* Indices(int* count);

}  // namespace SchemaSql
