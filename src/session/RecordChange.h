#pragma once

#include <QStringList>

// The records a session holds and announces.
enum TRecordKind { rkClient, rkVisit, rkInvoice };

// One record written to the database: which one, and which of its fields
// changed by their change-log names ("lastname", "status", "paiddate").
// An empty field list means the fields are not known: anything may have
// changed, the record may even be marked deleted.
struct TRecordChange {
  TRecordKind kind = rkClient;
  int id = 0;
  QStringList fields;
  // The client the record belongs to (the client itself, a visit's client,
  // the client an invoice is addressed to); 0 when not known.
  int clientId = 0;

  bool Touches(const QString& field) const { return fields.isEmpty() || fields.contains(field); }
};
