/*
 * Carries out the template list's add, copy, rename, delete and design actions by asking the user
 * through the injected dialogs and then writing to the TReports store. A list position becomes a
 * user-template index by subtracting the kind's built-in count; a negative index means a built-in,
 * and of the position-taking actions only Copy accepts one, as its source. Each action returns
 * false as soon as the user cancels, so the store is written only after every question has been
 * answered.
 */
#include "printouts/TemplateActions.h"

#include "foundation/Messages.h"
#include "foundation/UserInteraction.h"
#include "printouts/Printouts.h"
#include "printouts/Reports.h"
#include "reportengine/Report.h"

std::optional<QString> TTemplateActions::AskName(const char* title, const char* prompt,
                                                 const QString& initialText) const {
  std::optional<QString> name = m_dialogs.askText(Msg(title), Msg(prompt), initialText);
  // An empty answer is treated like Cancel, so no template is ever given an empty name.
  if (!name || name->isEmpty()) {
    return std::nullopt;
  }
  return name;
}

bool TTemplateActions::Add(const QString& kind) {
  const std::optional<QString> name =
      AskName("rsnewprinttemplatedialogtitle", "rsnewprinttemplatedialogprompt", QString());
  if (!name) {
    return false;
  }
  m_reports.AddReport(kind, *name);
  return true;
}

bool TTemplateActions::Copy(const QString& kind, int position, const QString& selectedText) {
  const std::optional<QString> name =
      AskName("rscopyprinttemplatedialogtitle", "rscopyprinttemplatedialogprompt",
              Fmt(Msg("rscopyof"), {selectedText}));
  if (!name) {
    return false;
  }
  // The source is read before the new row exists, so that it cannot be the
  // new row itself.
  const QString text = m_printouts.TemplateText(m_reports, kind, position);
  m_reports.AddReport(kind, *name);
  // AddReport makes the new row the kind's last user template, so its index is the new count minus
  // one.
  m_reports.SetReportData(kind, m_reports.ReportCount(kind) - 1, text);
  return true;
}

bool TTemplateActions::Rename(const QString& kind, int position, const QString& selectedText) {
  // Example: Invoice has 3 built-ins, so list position 4 is user index 1, while positions 0 to 2
  // give a negative index and are refused.
  const int index = position - BuiltInReportCount(kind);
  if (index < 0) {
    return false;
  }
  const std::optional<QString> name = AskName("rsrenameprinttemplatedialogtitle",
                                              "rsrenameprinttemplatedialogprompt", selectedText);
  if (!name) {
    return false;
  }
  m_reports.SetReportName(kind, index, *name);
  return true;
}

bool TTemplateActions::Delete(const QString& kind, int position) {
  const int index = position - BuiltInReportCount(kind);
  if (index < 0) {
    return false;
  }
  if (!UserInteraction().AskYesNo(Msg("rsdeleteprinttemplatedialogtitle"),
                                  Msg("rsdeleteprinttemplatedialogprompt"))) {
    return false;
  }
  m_reports.DeleteReport(kind, index);
  return true;
}

bool TTemplateActions::Design(const QString& kind, int position) {
  const int index = position - BuiltInReportCount(kind);
  if (index < 0) {
    ShowMessage(Msg("rscannotmodifydefaultprinttemplate"));
    return false;
  }
  TReport report;
  try {
    LoadTemplate(report, m_reports.ReportData(kind, index));
  } catch (const ETemplateLoadError& error) {
    // The designer can only start from an empty definition, and saving it
    // replaces the stored text for good.
    if (!UserInteraction().AskYesNo(QStringLiteral("Kuvo"),
                                    Fmt(Msg("rsreplaceunreadabletemplate"), {error.Message()}))) {
      return false;
    }
    report.Clear();
  }
  // The designer offers the printouts' datasets for binding; they give no
  // rows while designing.
  for (const QString& name : PrintoutDatasetNames()) {
    report.SetDataset(name, {[] {}, [] {}, [] { return true; }});
    report.SetDatasetCaption(name, PrintoutDatasetCaption(name));
  }
  // Stays true when the designer closes without unsaved changes, because closing is never called
  // then, so the definition is written back as it is.
  bool save = true;
  m_dialogs.design(report, [this, &save]() {
    switch (m_dialogs.askSaveChanges(QStringLiteral("Kuvo"), Msg("rssavechanges"))) {
      case scaYes:
        save = true;
        return dcvKeepChanges;
      case scaNo:
        save = false;
        return dcvDiscard;
      case scaCancel:
        break;
    }
    // Cancel keeps the designer open and leaves save untouched, because the handler runs again on
    // the next attempt to close.
    return dcvStay;
  });
  if (!save) {
    return false;
  }
  m_reports.SetReportData(kind, index, SaveTemplate(report));
  return true;
}
