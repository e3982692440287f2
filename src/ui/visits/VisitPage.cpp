/*
 * Forwards the main window's page calls to one visit editor, which sits in a scrolling area, and
 * keeps guarded pointers to the separate visit windows it opened. The editor's pen colour comes
 * from local settings when the page is built, is handed to each new window, and is written back
 * when the page is released. Release handles the windows before the page's own editor. Copying
 * holds an acquisition of the session's record for the length of the copy.
 */
#include "ui/visits/VisitPage.h"

#include "foundation/Guarded.h"
#include "records/Visit.h"
#include "session/Session.h"
#include "storage/LocalSettings.h"
#include "storage/Practice.h"
#include "ui/visits/BodyCharts.h"
#include "ui/visits/FormCopyVisitFields.h"
#include "ui/visits/VisitForm.h"
#include "ui/visits/VisitFrame.h"

#include <QScopeGuard>
#include <QVBoxLayout>

TVisitPage::TVisitPage(const TPageContext& context, QWidget* parent)
    : TPagePanel(parent),
      m_context(context),
      m_frame(new TVisitFrame(context.practice, context.session, false)) {
  setObjectName(QStringLiteral("VisitFrame1"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(ScrollingVisitFrame(m_frame, this));
  m_frame->SetDrawColor(DrawColorFromSetting(m_context.practice.LocalSettings().GetValue(
      LocalKey::VisitDrawColor, LocalDefault::VisitDrawColor)));
  // The title is refreshed only while this page is the current one, so a save or delete here does
  // not retitle another page.
  connect(m_frame, &TVisitFrame::TitleChanged, this, Guarded([this] {
            if (m_context.host.CurrentPage() == pnVisit) {
              m_context.host.RefreshTitle();
            }
          }));
  // The action is shared by the main window, so it does nothing unless the visit page is the one
  // shown.
  m_context.host.ProvideAction(maShowVisitChanges, [this] {
    if (m_context.host.CurrentPage() == pnVisit) {
      m_frame->ButtonShowChangesClick();
    }
  });
}

void TVisitPage::Leave(TPageNumber) {
  m_frame->Save();
}

QWidget* TVisitPage::FocusControl(TPageNumber) const {
  return m_frame->FocusControl();
}

QString TVisitPage::Title(TPageNumber) const {
  return m_frame->Title();
}

QTabWidget* TVisitPage::CtrlTabTabs() const {
  return m_frame->VisibleTabs();
}

void TVisitPage::Undo(TPageNumber) {
  m_frame->ButtonUndoClick();
}

void TVisitPage::Release() {
  // The colour is stored however the closing of the windows goes.
  const auto storeColour = qScopeGuard([this] {
    m_context.practice.LocalSettings().SetValue(LocalKey::VisitDrawColor,
                                                DrawColorToSetting(m_frame->DrawColor()));
  });
  // Windows already destroyed elsewhere are left out by VisitWindows, so only live ones are closed
  // and deleted here.
  for (TVisitForm* window : VisitWindows()) {
    window->close();
    delete window;
  }
  m_windows.clear();
  // The page's own editor lets go of its visit last, after every window has let go of its own.
  m_frame->Release();
}

void TVisitPage::OpenVisit(int visitId) {
  m_frame->OpenVisit(visitId);
  m_context.host.ShowPage(pnVisit, true);
  m_context.host.RefreshTitle();
}

TVisitForm* TVisitPage::OpenVisitInWindow(int visitId) {
  auto* window = new TVisitForm(m_context.practice, m_context.session);
  // A new window starts with the pen colour the page's editor has now.
  window->Frame()->SetDrawColor(m_frame->DrawColor());
  try {
    window->OpenVisit(visitId);
  } catch (...) {
    // A window whose visit failed to open is deleted before the error goes on, so it is never
    // listed or shown.
    delete window;
    throw;
  }
  m_windows.append(window);
  window->show();
  return window;
}

int TVisitPage::CopyVisit(int visitId) {
  TVisitFieldSet fields;
  bool copyDescription = false;
  if (!TFormCopyVisitFields::Choose(window(), m_context.practice.LocalSettings(), fields,
                                    copyDescription)) {
    return 0;
  }
  // The copy is made of the visit as its editors hold it.
  TSession& session = m_context.session;
  TVisit& visit = session.AcquireVisit(visitId);
  // The acquisition is released whether the copy succeeds or throws.
  const auto release = qScopeGuard([&session, &visit] { session.ReleaseVisit(visit); });
  return session.CopyVisit(visit, fields, copyDescription)->ID();
}

QList<TVisitForm*> TVisitPage::VisitWindows() const {
  QList<TVisitForm*> windows;
  // A QPointer reads as null once its window is deleted, so a closed window drops out of the list.
  for (const QPointer<TVisitForm>& window : m_windows) {
    if (window) {
      windows.append(window);
    }
  }
  return windows;
}
