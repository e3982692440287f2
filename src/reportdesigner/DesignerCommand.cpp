/*
 * Holds the whole report definition before and after one edit, and applies one or the other
 * through the stored callback on undo and redo.
 */
#include "reportdesigner/DesignerCommand.h"

TDefinitionCommand::TDefinitionCommand(const QString& text, const TReportDefinition& before,
                                       const TReportDefinition& after, const QString& mergeKey,
                                       TApply apply)
    : QUndoCommand(text),
      m_before(before),
      m_after(after),
      m_mergeKey(mergeKey),
      m_apply(std::move(apply)) {}

void TDefinitionCommand::undo() { m_apply(m_before); }

void TDefinitionCommand::redo() { m_apply(m_after); }

// A non-empty key gives the shared id 1, so QUndoStack offers merging and mergeWith then compares
// the keys.
int TDefinitionCommand::id() const { return m_mergeKey.isEmpty() ? -1 : 1; }

bool TDefinitionCommand::mergeWith(const QUndoCommand* other) {
  const auto* command = dynamic_cast<const TDefinitionCommand*>(other);
  if (command == nullptr || command->m_mergeKey != m_mergeKey) {
    return false;
  }
  m_after = command->m_after;
  return true;
}
