#pragma once

#include <QString>

#include <functional>
#include <optional>

class TPrintouts;
class TReport;
class TReports;

// The answer to "Tallennetaanko muutokset?" when the designer closes with
// unsaved changes.
enum TSaveChangesAnswer { scaYes, scaNo, scaCancel };

// What the program tells the designer on closing with unsaved changes: put
// them into the report and close (the program then stores the report),
// close without them, or stay open.
enum TDesignerCloseVerdict { dcvKeepChanges, dcvDiscard, dcvStay };

// The windows the template actions need, supplied by the desktop program
// (tests script them).
struct TTemplateDialogs {
  // The single-line input dialog; nothing when it is cancelled.
  std::function<std::optional<QString>(const QString& title, const QString& prompt,
                                       const QString& initialText)>
      askText;
  // A box with the buttons Yes, No and Cancel.
  std::function<TSaveChangesAnswer(const QString& title, const QString& text)> askSaveChanges;
  // Opens the designer modally on the report. When the user closes it with
  // unsaved changes, the designer calls closing and acts on the verdict
  // instead of asking itself. The previous close handling is restored
  // however the designer ends.
  std::function<void(TReport& report, const std::function<TDesignerCloseVerdict()>& closing)>
      design;
};

// The add, copy, rename, delete and design actions of the printouts page
// for the template lists. A position is the selected position in the
// kind's list (built-ins first); selectedText is the list item's text. Each
// answers true when it changed the kind's templates, so the page refreshes
// the list. Errors of the store propagate.
class TTemplateActions {
public:
  TTemplateActions(TReports& reports, const TPrintouts& printouts, TTemplateDialogs dialogs)
      : m_reports(reports), m_printouts(printouts), m_dialogs(std::move(dialogs)) {}

  // "Uusi tulostusmalli": a new, empty user template with the name given.
  bool Add(const QString& kind);
  // "Tulostusmallin kopiointi": a new user template holding the text of the
  // template at the position, named as given ("Kopio: <selectedText>"
  // offered).
  bool Copy(const QString& kind, int position, const QString& selectedText);
  // "Nimeä tulostusmalli"; user templates only.
  bool Rename(const QString& kind, int position, const QString& selectedText);
  // "Poista tulostusmalli" after a Yes to the question; user templates
  // only. There is no undo.
  bool Delete(const QString& kind, int position);
  // Opens the template at the position in the designer and stores its
  // definition when the designer closes, unless the user chose not to save.
  // A built-in cannot be designed: "Mallipohjaa ei voi muokata. Luo kopio
  // ensin." is shown instead. A template that cannot be read opens as an
  // empty one only after a Yes to the question that says saving replaces
  // it. True when the template was stored.
  bool Design(const QString& kind, int position);

private:
  // The name the user gives in the input dialog; nothing when cancelled or
  // empty.
  std::optional<QString> AskName(const char* title, const char* prompt,
                                 const QString& initialText) const;

  TReports& m_reports;
  const TPrintouts& m_printouts;
  TTemplateDialogs m_dialogs;
};
