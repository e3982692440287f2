#pragma once

#include "printouts/TemplateActions.h"
#include "ui/main/PageHost.h"
#include "ui/main/PagePanel.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

class QGridLayout;
class TFormReportSelection;
class TKuvoButton;
class TKuvoEdit;
class TKuvoGroupBox;
class TKuvoListView;
class TKuvoPanel;
class TKuvoScrollBox;
class TReport;

// Page 7 ("Tulosteet"): the monthly report with its year, and the report
// templates of the five kinds, each in a list (the built-ins first, then
// the user's in the order they were made) with "Muokkaa...", "Lisää...",
// "Kopioi...", "Nimeä..." and "Poista". Only the user's templates can be
// designed, renamed and deleted; a double click on one opens the designer.
//
class TPrintoutsPage : public TPagePanel {
  Q_OBJECT

public:
  explicit TPrintoutsPage(const TPageContext& context, QWidget* parent = nullptr);
  ~TPrintoutsPage() override;

  // Puts the current year into the year field.
  void Initialize() override;
  // Refreshes the five lists (client, client list, monthly, invoice,
  // invoice list).
  void Enter(TPageNumber page) override;
  // The client template list.
  QWidget* FocusControl(TPageNumber page) const override;

  // Refills a kind's list and selects its first entry.
  void RefreshList(const QString& kind);
  void RefreshLists();

  // The handlers of a kind's list and buttons.
  void ListBoxReportsSelectionChange(const QString& kind);
  void ListBoxReportsDblClick(const QString& kind);
  void ButtonDesignReportClick(const QString& kind);
  void ButtonAddReportClick(const QString& kind);
  void ButtonCopyReportClick(const QString& kind);
  void ButtonRenameReportClick(const QString& kind);
  void ButtonDeleteReportClick(const QString& kind);
  void ButtonPrintMonthlyAccountingReportClick();

  // Shows the prepared monthly report; the preview window by default.
  using TShowReport = std::function<void(TReport& report)>;
  // The chooser and the showing the monthly report uses (nullptr and an
  // empty function: the program's own).
  void SetMonthlyPrinting(TFormReportSelection* chooser, TShowReport show);

protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

private:
  // One kind's template list and its buttons.
  struct TTemplateGroup {
    QString kind;
    TKuvoGroupBox* groupBox = nullptr;
    TKuvoListView* list = nullptr;
    TKuvoButton* design = nullptr;
    TKuvoButton* add = nullptr;
    TKuvoButton* copy = nullptr;
    TKuvoButton* rename = nullptr;
    TKuvoButton* remove = nullptr;
  };

  TTemplateGroup BuildGroup(const QString& kind, const QString& caption, const char* groupName);
  TKuvoGroupBox* BuildMonthlyPrintGroup();
  const TTemplateGroup& Group(const QString& kind) const;
  TTemplateGroup& GroupOf(const QString& kind);
  int SelectedPosition(const QString& kind) const;
  QString SelectedText(const QString& kind) const;
  TTemplateActions& Actions();
  void ArrangeGroups();

  TPractice& m_practice;
  TSession& m_session;
  std::unique_ptr<TTemplateActions> m_actions;
  TKuvoScrollBox* m_scrollBox;
  TKuvoPanel* m_content;
  QGridLayout* m_grid = nullptr;
  int m_columns = 0;
  TKuvoGroupBox* m_monthlyPrintGroup = nullptr;
  TKuvoEdit* m_editYear = nullptr;
  TKuvoButton* m_buttonPrintMonthly = nullptr;
  QList<TTemplateGroup> m_groups;
  TFormReportSelection* m_monthlyChooser = nullptr;
  TShowReport m_monthlyShow;
};

// The year of the monthly report for the text of the year field: the text
// as a whole number, or the current year when it is none.
int MonthlyReportYear(const QString& yearText);
