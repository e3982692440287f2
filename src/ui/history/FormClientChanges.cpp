/*
 * Fills the shared change-history window from a client's dates and entries, using the client field
 * captions, and shows it modally. No adder is given, so "Lisääjä" stays empty.
 */
#include "ui/history/FormClientChanges.h"

#include "foundation/Messages.h"
#include "records/Client.h"

TFormClientChanges::TFormClientChanges(QWidget* parent)
    : TFormChanges(QStringLiteral("FormClientChanges"), tr("Asiakastietojen muutoshistoria"),
                   parent) {}

void TFormClientChanges::ShowChanges(TClient& client) {
  Fill(Fmt(Msg("rsclienthistory"), {QString::number(client.ID())}), client.CreateDate(),
       client.ChangeDate(), QString(),
       ChangeHistoryRows(client.ChangeList(), TChangeCaptions::ClientFields()));
  Execute();
}
