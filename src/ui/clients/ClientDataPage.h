#pragma once

#include "records/Clients.h"
#include "records/Visits.h"
#include "ui/main/PageHost.h"
#include "ui/main/PagePanel.h"

#include <array>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

class QAction;
class QCheckBox;
class QGridLayout;
class QLabel;
class QMenu;
class QPushButton;
class QScrollArea;
class QSplitter;
class QTabWidget;
class QTimer;
class QToolButton;
class TClient;
class TFrameAttachments;
class TKuvoComboBox;
class TKuvoEdit;
class TKuvoMemo;
class TKuvoScrollBox;
class TKuvoListView;

// Page 4 (PanelClientData): the shown client's fields in five sections
// ("Perustiedot", "Terveydentila", "Lääketieteellinen tausta",
// "Huollettavat", "Liitetiedostot") either as tabs or, with "Erilliset
// välilehdet" unchecked, one under another in one scrolling column with a
// title bar before each but the first; below them the visit list
// "Käynnit" and the buttons "Näytä käynti", "Lisää käynti", "Peru
// muutokset", "Poista asiakas", "Tulosta..." and the invoice commands.
//
// Every edit goes to the shown client through its setter at once; the
// main window saves it on its periodic save and when another client is
// shown. While the editors are being filled (the loading flag) their
// change events write nothing, so showing a client never marks it
// modified.
//
// Visit list columns, counted from 0 with the hidden ones: 0 "Index",
// 1 "ID", 2 "Pvm", 3 "Syy", 4 "Maksu", 5 "Maksettu", 6 "Lisääjä" (always
// empty), 7 "poistettu" for deleted visits.
class TClientDataPage : public TPagePanel {
  Q_OBJECT

public:
  // The one-shot delay before a visit chosen in the list is opened, so
  // that the click or key press that chose it has finished.
  static constexpr int kSelectVisitDelayMs = 10;
  // The height of the dependents and attachments sections in the
  // one-column layout.
  static constexpr int kColumnListHeight = 250;

  enum TSection { csBasic, csHealth, csMedical, csDependents, csAttachments, csCount };

  explicit TClientDataPage(const TPageContext& context, QWidget* parent = nullptr);
  ~TClientDataPage() override;

  void Initialize() override;
  void Enter(TPageNumber page) override;
  void Refresh(TPageNumber page) override;
  QWidget* FocusControl(TPageNumber page) const override;
  QTabWidget* CtrlTabTabs() const override;
  void Undo(TPageNumber page) override;
  void Release() override;

  // Makes the client the shown one (saving and releasing the one shown
  // before when it is another record) and fills the page: every editor,
  // the guardian, the visit list, the dependents and the attachments. The
  // data area scrolls to the top; the tab stays as it was.
  void ShowClient(std::unique_ptr<TClient> client);
  // Fills the page again from the window's shown client.
  void ShowShownClient();
  // Selects the tab (or, in one column, scrolls to the top).
  void ShowSection(TSection section);
  TSection CurrentSection() const;

  // Reloads the visit list with the current order and check box, keeping
  // the selected visit; otherwise the first row is selected.
  void LoadVisits(bool keepSelection = true);
  void FillDependents();
  // Loads the attachments frame with the shown client.
  void LoadAttachments();

  // The guardian field: the guardian's name, and "Huoltaja" drawn as a
  // link, when the client has one.
  void ShowGuardian();
  // The guardian dialog; a chosen client becomes the guardian.
  void ChooseGuardian();
  // Delete or Backspace in the guardian field: no guardian.
  void RemoveGuardian();
  // A click on the "Huoltaja" link: the guardian's own data page.
  void LabelGuardianClick();

  // The visit list: "Näytä käynti", double click and Enter start the
  // select-visit timer; when it fires the pending visit (a copy just made)
  // or else the selected row's visit is opened on the visit page.
  void ShowSelectedVisit();
  void SelectVisitTimerFire();
  void ButtonAddVisitClick();
  void OpenVisitInNewWindow();
  void CopyVisit();
  void ListViewVisitsColumnClick(int column);
  void CheckBoxShowDeletedVisitsClick();

  void ButtonDeleteClientClick();
  void ButtonShowDependentClick();
  void ButtonAddDependentClick();
  void ListViewDependentsColumnClick(int column);
  // "Erilliset välilehdet": stores ClientTabs and lays the page out again.
  void CheckBoxClientTabsClick();
  // "Näytä muutokset...": the shown client's change history.
  void ShowChanges();

  bool Loading() const { return m_loading; }
  bool TabsShown() const;

  // Every text editor with the log name of its field.
  const std::vector<std::pair<QWidget*, QString>>& TextEditors() const { return m_editorNames; }
  // The visit opened when the select-visit timer fires next (0: the
  // selected row's).
  void SetPendingVisit(int visitId) { m_pendingVisitId = visitId; }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  struct TLineField;
  struct TTextBinding;
  struct TChoiceBinding;

  void BuildSections();
  QWidget* BuildBasicSection();
  QWidget* BuildHealthSection();
  QWidget* BuildMedicalSection();
  QWidget* BuildDependentsSection();
  QWidget* BuildAttachmentsSection();
  QWidget* BuildVisitArea();
  TKuvoEdit* AddLineEditor(QWidget* panel, const char* name, const QString& logName,
                           const QString& (TClient::*get)() const,
                           void (TClient::*set)(const QString&));
  TKuvoMemo* AddMemoEditor(QWidget* panel, const char* name, const QString& logName,
                           const QString& (TClient::*get)() const,
                           void (TClient::*set)(const QString&), int lines);
  void PlaceLineEditors(QGridLayout* grid, QWidget* panel,
                        std::initializer_list<TLineField> fields);
  TKuvoComboBox* AddChoiceEditor(QWidget* panel, const char* name, const QStringList& items,
                                 int (TClient::*get)() const, void (TClient::*set)(int));
  void LayOut();
  void FillEditors();
  void ScrollToTop();
  void UpdateEnabled();
  void OpenVisit(int visitId);
  TClient* Client() const;

  TPractice& m_practice;
  TSession& m_session;
  TPageHost& m_host;
  bool m_loading = false;
  // The record the editors show (object and ID), to notice when the
  // window's shown client was changed by others (a list printout walks
  // through clients).
  const TClient* m_displayed = nullptr;
  int m_displayedId = 0;
  int m_pendingVisitId = 0;
  bool m_dependentsAscending = true;
  std::unique_ptr<TClients> m_dependents;

  QCheckBox* m_checkShowDeletedVisits;
  QCheckBox* m_checkClientTabs;
  QSplitter* m_splitter;
  QWidget* m_fieldsArea;
  QTabWidget* m_pageControl;
  std::array<TKuvoScrollBox*, csCount> m_tabScrollBoxes{};
  TKuvoScrollBox* m_scrollColumn;
  QWidget* m_column;
  std::array<QWidget*, csCount> m_sections{};
  std::array<QLabel*, csCount> m_titleBars{};

  std::vector<TTextBinding> m_textBindings;
  std::vector<TChoiceBinding> m_choiceBindings;
  std::vector<std::pair<QWidget*, QString>> m_editorNames;
  TKuvoEdit* m_editLastName = nullptr;
  TKuvoEdit* m_editFirstNames = nullptr;
  TKuvoMemo* m_memoAddress = nullptr;
  TKuvoEdit* m_editGuardian = nullptr;
  QLabel* m_labelGuardian = nullptr;
  QToolButton* m_buttonGuardian = nullptr;
  TKuvoComboBox* m_comboGender = nullptr;
  TKuvoComboBox* m_comboBloodType = nullptr;
  TKuvoComboBox* m_comboMaritalStatus = nullptr;

  TKuvoListView* m_listViewDependents = nullptr;
  QPushButton* m_buttonShowDependent = nullptr;
  QPushButton* m_buttonAddDependent = nullptr;
  TFrameAttachments* m_frameAttachments = nullptr;

  TKuvoListView* m_listViewVisits = nullptr;
  QMenu* m_popupVisits = nullptr;
  QAction* m_menuShowDeletedVisits = nullptr;
  QTimer* m_timerSelectVisit;
  QPushButton* m_buttonShowVisit = nullptr;
  QPushButton* m_buttonAddVisit = nullptr;
  QPushButton* m_buttonUndo = nullptr;
  QPushButton* m_buttonDeleteClient = nullptr;
  QPushButton* m_buttonPrint = nullptr;
  QPushButton* m_buttonInvoice = nullptr;
};

// The visit sort key a column of the visit list chooses.
TVisitSortType VisitSortOfColumn(int column);
