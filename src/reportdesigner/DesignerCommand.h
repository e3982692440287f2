#pragma once

#include "reportengine/ReportModel.h"

#include <QUndoCommand>

#include <functional>

// Every edit of the designer is one command holding the whole definition
// before and after it; definitions are small, and whole states cannot get
// out of step with the edits. Commands with the same merge key that follow
// each other (typing in a text, nudging with the keyboard) merge into one
// step.
class TDefinitionCommand : public QUndoCommand {
public:
  using TApply = std::function<void(const TReportDefinition&)>;

  TDefinitionCommand(const QString& text, const TReportDefinition& before,
                     const TReportDefinition& after, const QString& mergeKey, TApply apply);

  void undo() override;
  void redo() override;
  int id() const override;
  bool mergeWith(const QUndoCommand* other) override;

private:
  TReportDefinition m_before;
  TReportDefinition m_after;
  QString m_mergeKey;
  TApply m_apply;
};
