#pragma once

#include <QObject>

#include <array>
#include <functional>

class QAction;
class QMainWindow;
class QMenu;

// The actions of the main window: the navigation buttons and every item of
// the main menu.
enum TMainAction {
  // "Toiminnot"
  maBack,
  maFrontPage,
  maClients,
  maInvoices,
  maPaymentBatch,
  maPrintouts,
  maSettings,
  maCreateBackup,
  maRestoreBackup,
  maChangePassword,
  maFinnish,
  maEnglish,
  maQuit,
  // "Muokkaa"
  maUndo,
  // "Asiakas"
  maPrintClientList,
  maPrintClient,
  maOpenVisitInNewWindow,
  maInvoiceVisits,
  maEmailInvoice,
  maShowClientInvoices,
  maShowClientChanges,
  // "Käynti"
  maShowVisitChanges,
  // "Lasku"
  maShowInvoiceClient,
  maPrintInvoice,
  maSendInvoiceEmail,
  maInvoiceStatusUnsent,  // "Tila": the seven states in status order
  maInvoiceStatusSent,
  maInvoiceStatusFirstReminder,
  maInvoiceStatusSecondReminder,
  maInvoiceStatusInCollection,
  maInvoiceStatusPaid,
  maInvoiceStatusAnnulled,
  maShowInvoiceChanges,
  // "Apua"
  maAbout,
  maActionCount
};

// The menus of the main menu bar.
enum TMainMenu {
  mmFunctions,
  mmEdit,
  mmClient,
  mmVisit,
  mmInvoice,
  mmInvoiceStatus,
  mmLanguage,
  mmHelp,
  mmMenuCount
};

// Creates the actions and the main menu bar of a window.
//
// A handler runs guarded: an exception it raises is shown in the error box
// "Virhe" (Guarded.h). An action does something only once a handler has been provided for it
// (Provide); until then it stays disabled, so a menu item whose page has not
// been built yet is visibly unavailable. UpdateForPage enables the
// page-dependent menus and items for the page shown.
class TMainActions : public QObject {
  Q_OBJECT

public:
  explicit TMainActions(QMainWindow& window);

  QAction* Action(TMainAction action) const { return m_actions[action]; }
  QMenu* Menu(TMainMenu menu) const { return m_menus[menu]; }

  // Runs the handler when the action is triggered and makes the action
  // available. One handler per action.
  void Provide(TMainAction action, std::function<void()> handler);
  bool Provided(TMainAction action) const { return m_provided[action]; }

  // Enables the menus and items for the page: "Peru muutokset" on pages 4,
  // 5, 6 and 10; the "Asiakas" menu on pages 3 and 4, in it "Tulosta
  // asiakaslista..." only on 3 and "Tulosta asiakastiedot...", "Avaa käynti
  // uuteen ikkunaan" and "Näytä muutokset..." only on 4; the "Käynti" menu
  // on 6; the "Lasku" menu on 5, 9 and 10. Items without a handler stay
  // disabled.
  void UpdateForPage(int page);

private:
  QAction* Add(TMainAction action, const QString& text, const char* objectName);
  void SetAvailable(TMainAction action, bool enabled);

  std::array<QAction*, maActionCount> m_actions{};
  std::array<bool, maActionCount> m_provided{};
  std::array<QMenu*, mmMenuCount> m_menus{};
  std::array<std::function<void()>, maActionCount> m_handlers;
  int m_page = 0;
};
