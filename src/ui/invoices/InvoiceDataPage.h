#pragma once

#include "ui/main/PageHost.h"
#include "ui/main/PagePanel.h"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QComboBox;
class QGridLayout;
class QPushButton;
class TInvoice;
class TKuvoButton;
class TKuvoComboBox;
class TKuvoDateEdit;
class TKuvoEdit;
class TKuvoListView;
class TKuvoMemo;
class TKuvoScrollBox;
class TReport;

// Pages 10 and 5 (PanelInvoiceData): the invoice the main window shows,
// with its billing address, the addressed client, the invoice's numbers,
// total, status, due date and overdue fees, and its visits. Page 10 is
// reached from the invoice list, page 5 from the client side; they differ
// only in the breadcrumbs and where "back" leads.
//
// Edits go straight into the session's shown TInvoice (its setters mark it
// modified) and the window's periodic save writes them; while the page is
// being filled from the record the change handlers do nothing. The status
// selector and the printing and e-mailing of an unsent invoice save at
// once.
//
// The page serves the requests to open an invoice and the "Muokkaa" menu's
// "Peru muutokset" on its two pages.
class TInvoiceDataPage : public TPagePanel {
  Q_OBJECT

public:
  // Shows a prepared report (preview, print, export) and answers false
  // when it could not be prepared; saveName is the file name its save
  // offers. The program's own is the preview window; tests put their own
  // in place.
  using TPreviewer = std::function<bool(TReport& report, QWidget* parent, const QString& saveName)>;
  // Shows the invoice's change history.
  using THistoryViewer = std::function<void(TInvoice& invoice, QWidget* parent)>;

  // Delay between a double click (or Enter) on a visit and opening it, so
  // that the click completes first.
  static constexpr int kOpenVisitDelayMs = 100;

  explicit TInvoiceDataPage(const TPageContext& context, QWidget* parent = nullptr);

  void Enter(TPageNumber page) override;
  void Refresh(TPageNumber page) override;
  // "Peru muutokset" of the "Muokkaa" menu.
  void Undo(TPageNumber page) override;
  // "Laskun tiedot - " and the name of the client the invoice is
  // addressed to, with "(poistettu)" for a deleted invoice; empty when no
  // invoice is shown.
  QString Title(TPageNumber page) const override;

  // Makes the invoice the session's shown one and fills the page from it,
  // without switching pages. The invoice shown before is saved when
  // modified ("Tallentaa...") and released.
  void ShowInvoice(std::unique_ptr<TInvoice> invoice);
  // The same for an invoice by its ID; the record the session already
  // shows under that ID is kept as it is (a new invoice not yet saved).
  void ShowInvoice(int invoiceId);
  // Fills every field from the shown invoice (empty and disabled when no
  // invoice is shown), then the visit list and the total.
  void DisplayInvoice();
  // Rebuilds the visit list and "Loppusumma".
  void FillVisitList();
  // True while the page is being filled from the record.
  bool Filling() const { return m_filling; }

  // --- Commands ------------------------------------------------------------
  // "Tulosta...": the template chooser, the printout of the shown invoice,
  // and an unsent invoice becomes sent and is saved (also when the
  // preview is closed without printing). True when the printout was shown.
  bool ButtonPrintInvoiceClick();
  // "Sähköposti...": the invoice e-mail; true when the message went.
  bool ButtonEmailInvoiceClick();
  // "Poista lasku": marks it deleted and goes back; no question is asked.
  void ButtonDeleteInvoiceClick();
  // "Peru muutokset" (the button and the "Muokkaa" menu): back to the
  // values the invoice had when it was loaded; the next save writes them.
  void UndoInvoiceChanges();
  // The "Tila" menu items: the status is set and the page shown again;
  // the periodic save writes it.
  void SetInvoiceStatus(int status);
  // "Laske": the overdue fees as of today into their field, which stores
  // them.
  void ButtonCalculateOverdueFeesClick();
  // "Vaihda": asks for the new invoice number.
  void ButtonChangeInvoiceNumberClick();
  // "Näytä asiakastiedot": the addressed client on the client page.
  void ShowInvoiceClient();
  // "Näytä muutokset...": the change history, on page 10 only.
  void ShowInvoiceChanges();
  // Opens the selected visit on the visit page kOpenVisitDelayMs later.
  void OpenSelectedVisit();

  // Shows a printout with the page's previewer, its save offering
  // saveName (empty: the report's title); when the report cannot be
  // prepared, "Tulosteen muodostaminen epäonnistui" and false.
  bool Preview(TReport& report, const QString& saveName = QString());

  void SetPreviewer(TPreviewer previewer) { m_previewer = std::move(previewer); }
  void SetHistoryViewer(THistoryViewer viewer) { m_historyViewer = std::move(viewer); }

  // --- Controls ------------------------------------------------------------

  // Columns of the visit list.
  enum TVisitColumn {
    vcRow,
    vcID,
    vcDate,
    vcClient,
    vcReason,
    vcPayment,
    vcPaid,
    vcDeleted,
  };

protected:
  // The groups follow the page's width: the two address groups side by
  // side and the details in three columns when there is room, otherwise
  // stacked and in fewer columns (the page scrolls when even that is too
  // wide).
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

private:
  // The most columns of label-value pairs the details take.
  static constexpr int kWideDetails = 3;

  void BuildPage();
  void ArrangeGroups(bool sideBySide, int detailColumns);
  void FitGroups();
  void ConnectFields();
  void ComboBoxInvoiceStatusChange(int index);
  void SetFieldsEnabled(bool enabled);
  // Runs the change handler unless the page is being filled or no invoice
  // is shown.
  void Edit(const std::function<void(TInvoice&)>& change);

  TPractice& m_practice;
  TSession& m_session;
  TPageHost& m_host;
  // The addressed client's name for the title, read once per client.
  mutable int m_titleClientId = 0;
  mutable QString m_titleClientName;
  bool m_filling = false;
  TPreviewer m_previewer;
  THistoryViewer m_historyViewer;

  TKuvoScrollBox* m_scrollBox = nullptr;
  QGridLayout* m_pageGrid = nullptr;
  QGridLayout* m_detailsGrid = nullptr;
  QWidget* m_groupAddress = nullptr;
  QWidget* m_groupClient = nullptr;
  QWidget* m_groupDetails = nullptr;
  QWidget* m_groupVisits = nullptr;
  // The labels and values of the details, in the widest arrangement's
  // order (row by row).
  std::vector<std::pair<QWidget*, QWidget*>> m_detailPairs;
  // 1 side by side, 0 stacked, -1 not yet placed.
  int m_sideBySide = -1;
  int m_detailColumns = 0;
  // The width each arrangement of the details needs; 0 until measured.
  int m_detailsWidth[kWideDetails] = {};
  TKuvoEdit* m_editName = nullptr;
  TKuvoMemo* m_memoAddress = nullptr;
  TKuvoEdit* m_editPhone = nullptr;
  TKuvoEdit* m_editEmail = nullptr;
  TKuvoEdit* m_editClientLastName = nullptr;
  TKuvoEdit* m_editClientFirstNames = nullptr;
  TKuvoMemo* m_memoClientAddress = nullptr;
  TKuvoEdit* m_editClientPhone = nullptr;
  TKuvoEdit* m_editClientEmail = nullptr;
  TKuvoEdit* m_editReferenceNumber = nullptr;
  TKuvoEdit* m_editSum = nullptr;
  TKuvoComboBox* m_comboStatus = nullptr;
  TKuvoDateEdit* m_dateDueDate = nullptr;
  TKuvoEdit* m_editOverdueFees = nullptr;
  TKuvoButton* m_buttonCalculate = nullptr;
  TKuvoEdit* m_editNumber = nullptr;
  TKuvoButton* m_buttonChangeNumber = nullptr;
  TKuvoListView* m_listVisits = nullptr;
  QPushButton* m_buttonUndo = nullptr;
  QPushButton* m_buttonDelete = nullptr;
  QPushButton* m_buttonPrint = nullptr;
  QPushButton* m_buttonEmail = nullptr;
};
