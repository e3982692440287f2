/*
 * Builds the main menu bar and one QAction per TMainAction, and decides which of them can be used.
 * Each action starts disabled and does nothing until Provide stores its handler and marks it
 * provided; triggered runs the stored handler through Guarded. UpdateForPage recomputes
 * availability for the shown page, and Provide reruns it with the remembered page, so handlers and
 * page changes may arrive in either order. SetAvailable combines the page's rule with the provided
 * flag.
 */
#include "ui/main/MainActions.h"

#include "foundation/Guarded.h"
#include "invoicing/Invoice.h"
#include "ui/main/PageNumber.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include <algorithm>

TMainActions::TMainActions(QMainWindow& window) : QObject(&window) {
  QMenuBar* bar = window.menuBar();
  bar->setObjectName(QStringLiteral("MainMenu1"));

  // Creates a top-level menu, or a submenu when parent is given, and records it in m_menus so
  // UpdateForPage can enable or disable it by id.
  auto menu = [&](TMainMenu id, const QString& title, const char* objectName,
                  QMenu* parent = nullptr) {
    QMenu* created = parent ? parent->addMenu(title) : bar->addMenu(title);
    created->setObjectName(QString::fromLatin1(objectName));
    m_menus[id] = created;
    return created;
  };

  QMenu* functions = menu(mmFunctions, tr("Toiminnot"), "MenuItemFunctions");
  functions->addAction(Add(maBack, tr("Takaisin"), "ActionBack"));
  functions->addSeparator();
  functions->addAction(Add(maFrontPage, tr("Etusivu"), "ActionFrontPage"));
  functions->addAction(Add(maClients, tr("Asiakkaat"), "ActionClients"));
  functions->addAction(Add(maInvoices, tr("Laskut"), "ActionInvoices"));
  functions->addAction(
      Add(maPaymentBatch, tr("Laskujen merkintä saaduiksi..."), "ActionPaymentBatch"));
  functions->addAction(Add(maPrintouts, tr("Tulosteet"), "ActionPrintouts"));
  functions->addSeparator();
  functions->addAction(Add(maSettings, tr("Asetukset"), "ActionSettings"));
  functions->addAction(Add(maCreateBackup, tr("Luo varmuuskopio..."), "ActionCreateBackup"));
  functions->addAction(Add(maRestoreBackup, tr("Palauta varmuuskopio..."), "ActionRestoreBackup"));
  functions->addAction(Add(maChangePassword, tr("Vaihda salasana..."), "ActionChangePassword"));
  QMenu* language =
      menu(mmLanguage, QStringLiteral("Kieli / Language"), "MenuItemLanguage", functions);
  language->addAction(Add(maFinnish, QStringLiteral("Suomi"), "MenuItemFinnish"));
  language->addAction(Add(maEnglish, QStringLiteral("English"), "MenuItemEnglish"));
  functions->addSeparator();
  functions->addAction(Add(maQuit, tr("Lopeta"), "ActionQuit"));
  m_actions[maQuit]->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
  // The quit and about roles let Qt place these items where the platform expects them.
  m_actions[maQuit]->setMenuRole(QAction::QuitRole);

  QMenu* edit = menu(mmEdit, tr("Muokkaa"), "MenuItemEdit");
  edit->addAction(Add(maUndo, tr("Peru muutokset"), "ActionUndo"));

  QMenu* client = menu(mmClient, tr("Asiakas"), "MenuItemClient");
  client->addAction(Add(maPrintClientList, tr("Tulosta asiakaslista..."), "ActionPrintClientList"));
  client->addAction(Add(maPrintClient, tr("Tulosta asiakastiedot..."), "ActionPrintClient"));
  client->addAction(
      Add(maOpenVisitInNewWindow, tr("Avaa käynti uuteen ikkunaan"), "ActionOpenVisitInNewWindow"));
  client->addAction(Add(maInvoiceVisits, tr("Tee lasku käynneistä"), "ActionInvoiceVisits"));
  client->addAction(Add(maEmailInvoice, tr("Lasku sähköpostilla..."), "ActionEmailInvoice"));
  client->addAction(Add(maShowClientInvoices, tr("Näytä laskut"), "ActionShowClientInvoices"));
  client->addAction(Add(maShowClientChanges, tr("Näytä muutokset..."), "ActionShowClientChanges"));

  QMenu* visit = menu(mmVisit, tr("Käynti"), "MenuItemVisit");
  visit->addAction(Add(maShowVisitChanges, tr("Näytä muutokset..."), "ActionShowVisitChanges"));

  QMenu* invoice = menu(mmInvoice, tr("Lasku"), "MenuItemInvoice");
  invoice->addAction(
      Add(maShowInvoiceClient, tr("Näytä asiakastiedot"), "ActionShowInvoiceClient"));
  invoice->addAction(Add(maPrintInvoice, tr("Tulosta..."), "ActionPrintInvoice"));
  invoice->addAction(
      Add(maSendInvoiceEmail, tr("Lähetä sähköpostilla..."), "ActionSendInvoiceEmail"));
  QMenu* status = menu(mmInvoiceStatus, tr("Tila"), "MenuItemInvoiceStatus", invoice);
  // Items follow kInvoiceStatusMenuOrder, while the action id and object name come from the status
  // index: i = 2 gives maInvoiceStatusFirstReminder and "ActionInvoiceStatus2". Each index must
  // stay within the seven status actions.
  for (const int i : kInvoiceStatusMenuOrder) {
    const auto action = static_cast<TMainAction>(maInvoiceStatusUnsent + i);
    const QByteArray name = "ActionInvoiceStatus" + QByteArray::number(i);
    status->addAction(Add(action, InvoiceStatusText(i), name.constData()));
  }
  invoice->addAction(
      Add(maShowInvoiceChanges, tr("Näytä muutokset..."), "ActionShowInvoiceChanges"));

  QMenu* help = menu(mmHelp, tr("Apua"), "MenuItemHelp");
  help->addAction(Add(maAbout, tr("Tiedot..."), "MenuItemAbout"));
  m_actions[maAbout]->setMenuRole(QAction::AboutRole);

  // With no handler provided yet, this leaves every action disabled and records the starting page.
  UpdateForPage(pnNone);
}

QAction* TMainActions::Add(TMainAction action, const QString& text, const char* objectName) {
  auto* created = new QAction(text, this);
  created->setObjectName(QString::fromLatin1(objectName));
  created->setEnabled(false);
  m_actions[action] = created;
  // Every menu command is guarded here, once for all.
  connect(created, &QAction::triggered, this, Guarded([this, action] {
            // Checked again when triggered, so the slot does nothing for an action without a
            // handler even if something outside enabled it.
            if (m_provided[action] && m_handlers[action]) {
              m_handlers[action]();
            }
          }));
  return created;
}

void TMainActions::Provide(TMainAction action, std::function<void()> handler) {
  m_handlers[action] = std::move(handler);
  m_provided[action] = true;
  // Rerun with the remembered page, so an action provided after its page was shown becomes
  // available if the page allows it.
  UpdateForPage(m_page);
}

void TMainActions::SetAvailable(TMainAction action, bool enabled) {
  m_actions[action]->setEnabled(enabled && m_provided[action]);
}

void TMainActions::UpdateForPage(int page) {
  m_page = page;
  const auto on = [page](std::initializer_list<int> pages) {
    return std::find(pages.begin(), pages.end(), page) != pages.end();
  };
  // Every action is first reset to available (if provided), then the page rules narrow the set, so
  // an item disabled for one page comes back on the next.
  for (int i = 0; i < maActionCount; ++i) {
    SetAvailable(static_cast<TMainAction>(i), true);
  }
  // On pnVisit, for example, Undo is enabled while the "Asiakas" menu is disabled; items inside a
  // disabled menu keep their own state.
  SetAvailable(maUndo, on({pnClientData, pnClientInvoice, pnVisit, pnInvoiceData}));
  // The menus themselves are disabled (not only their items), so that
  // enabling the window again after a backup keeps them so.
  m_menus[mmClient]->setEnabled(on({pnClientList, pnClientData}));
  SetAvailable(maPrintClientList, page == pnClientList);
  for (TMainAction action : {maPrintClient, maOpenVisitInNewWindow, maShowClientChanges}) {
    SetAvailable(action, page == pnClientData);
  }
  m_menus[mmVisit]->setEnabled(page == pnVisit);
  // The "Lasku" menu also covers its "Tila" submenu; "Toiminnot", "Muokkaa" and "Apua" are never
  // disabled here.
  m_menus[mmInvoice]->setEnabled(on({pnClientInvoice, pnInvoiceList, pnInvoiceData}));
}
