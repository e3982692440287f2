#pragma once

#include "ui/main/PageHost.h"
#include "ui/main/PagePanel.h"

#include <QList>

#include <utility>

class QSpinBox;
class QTabWidget;
class TEmailSettingsTab;
class TKuvoEdit;
class TKuvoPanel;
class TSettingBinder;
class TSettingFields;
class TVisitTypesFrame;

// Page 11 (PanelSettings): the practice's settings on six tabs
// (PageControlSettings): company details, bank accounts, visit types with
// their default fees, the heights of the visit's text fields, invoice terms
// with the payment file format, and e-mail texts with this machine's
// sending method. There is no OK button: every field is stored when the user
// finishes editing it, the practice settings in the database and the
// machine's own (the mail account, the field heights) in the settings file,
// which the window writes when the page is left.
//
// Each time the page is shown it reads every setting again; the readers'
// defaults stand in for missing keys (a payment period of 0 days, 9,5 %
// interest on arrears, port 25, STARTTLS when available ...).
class TSettingsPage : public TPagePanel {
  Q_OBJECT

public:
  explicit TSettingsPage(const TPageContext& context, QWidget* parent = nullptr);
  ~TSettingsPage() override;

  // Selects the first tab.
  void Initialize() override;
  // Fills every field from its store.
  void Enter(TPageNumber page) override;
  // Stores the fields changed but not yet stored.
  void Leave(TPageNumber page) override;
  void Release() override;
  // The company name field.
  QWidget* FocusControl(TPageNumber page) const override;

  // Reads every setting into its field, refills the visit type list and
  // builds the field height rows the first time; sets the settings-loaded
  // flag.
  void Fill();
  bool SettingsLoaded() const;

  // Stores a field height of the visit editor and writes the settings file
  // at once, so that the visit editor uses it at its next layout.
  void VisitFieldHeightChange(int field, int lines);

  // The number field of a visit field's height, or nullptr (rows exist once
  // the page has been shown).
  QSpinBox* VisitFieldHeightEdit(int field) const;

private:
  QWidget* CompanyTab();
  QWidget* BankTab();
  QWidget* VisitFieldSizesTab();
  QWidget* InvoiceTab();
  void BuildVisitFieldSizeRows();
  void FillVisitFieldSizes();
  void PageControlSettingsChange(int index);

  TPractice& m_practice;
  TSettingFields* m_fields;
  TSettingBinder* m_binder;
  QTabWidget* m_pageControl;
  TKuvoEdit* m_editCompanyName = nullptr;
  TVisitTypesFrame* m_visitTypes = nullptr;
  TKuvoPanel* m_fieldSizesPanel = nullptr;
  QList<std::pair<int, QSpinBox*>> m_fieldHeights;
  bool m_fillingHeights = false;
  TEmailSettingsTab* m_emailTab = nullptr;
};
