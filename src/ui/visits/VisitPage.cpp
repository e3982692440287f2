#include "ui/visits/VisitPage.h"

#include "records/Visit.h"
#include "storage/LocalSettings.h"
#include "ui/MainForm.h"
#include "ui/clients/GuardedCall.h"
#include "ui/visits/BodyCharts.h"
#include "ui/visits/FormCopyVisitFields.h"
#include "ui/visits/VisitForm.h"
#include "ui/visits/VisitFrame.h"

#include <QVBoxLayout>

TVisitPage::TVisitPage(TFormMain& main, QWidget* parent)
    : TPagePanel(parent), m_main(main), m_frame(new TVisitFrame(main, false)) {
  setObjectName(QStringLiteral("VisitFrame1"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(ScrollingVisitFrame(m_frame, this));
  WatchSaves(m_frame);
  connect(m_frame, &TVisitFrame::TitleChanged, this, [this] {
    if (m_main.CurrentPage() == pnVisit) {
      m_main.RefreshTitle();
    }
  });
}

void TVisitPage::Initialize() {
  m_frame->SetDrawColor(DrawColorFromSetting(m_main.VisitDrawColor()));
  TPageRequests& requests = m_main.Requests();
  requests.openVisit = [this](int visitId) { OpenVisit(visitId); };
  requests.openVisitInWindow = [this](int visitId) { OpenVisitInWindow(visitId); };
  requests.copyVisit = [this](int visitId) { return CopyVisit(visitId); };
  requests.saveVisits = [this] {
    m_frame->Save();
    for (TVisitForm* window : VisitWindows()) {
      window->Frame()->Save();
    }
  };
  m_main.ProvideAction(maShowVisitChanges, [this] {
    if (m_main.CurrentPage() == pnVisit) {
      GuardedCall([this] { m_frame->ButtonShowChangesClick(); });
    }
  });
}

void TVisitPage::Leave(TPageNumber page) {
  Q_UNUSED(page);
  m_frame->Save();
}

QWidget* TVisitPage::FocusControl(TPageNumber page) const {
  Q_UNUSED(page);
  return m_frame->FocusControl();
}

QString TVisitPage::Title(TPageNumber page) const {
  Q_UNUSED(page);
  return m_frame->Title();
}

QTabWidget* TVisitPage::CtrlTabTabs() const {
  return m_frame->VisibleTabs();
}

void TVisitPage::Undo(TPageNumber page) {
  Q_UNUSED(page);
  GuardedCall([this] { m_frame->ButtonUndoClick(); });
}

void TVisitPage::Release() {
  for (TVisitForm* window : VisitWindows()) {
    window->close();
    delete window;
  }
  m_windows.clear();
  m_frame->Release();
}

void TVisitPage::OpenVisit(int visitId) {
  m_frame->OpenVisit(TVisit::Load(*m_main.Database(), visitId));
  m_main.ShowPage(pnVisit, true);
  m_main.RefreshTitle();
}

TVisitForm* TVisitPage::OpenVisitInWindow(int visitId) {
  std::unique_ptr<TVisit> visit = TVisit::Load(*m_main.Database(), visitId);
  auto* window = new TVisitForm(m_main);
  window->Frame()->SetDrawColor(m_frame->DrawColor());
  try {
    window->OpenVisit(std::move(visit));
  } catch (...) {
    delete window;
    throw;
  }
  m_windows.append(window);
  WatchSaves(window->Frame());
  window->show();
  return window;
}

int TVisitPage::CopyVisit(int visitId) {
  const std::unique_ptr<TVisit> visit = TVisit::Load(*m_main.Database(), visitId);
  TVisitFieldSet fields;
  bool copyDescription = false;
  if (!TFormCopyVisitFields::Choose(window(), m_main.LocalSettings(), fields, copyDescription)) {
    return 0;
  }
  const std::unique_ptr<TVisit> copy = visit->CopySelectedFields(fields, copyDescription);
  copy->Save();
  return copy->ID();
}

QList<TVisitForm*> TVisitPage::VisitWindows() const {
  QList<TVisitForm*> windows;
  for (const QPointer<TVisitForm>& window : m_windows) {
    if (window) {
      windows.append(window);
    }
  }
  return windows;
}

void TVisitPage::WatchSaves(TVisitFrame* frame) {
  connect(frame, &TVisitFrame::VisitSaved, this, [this, frame](int visitId) {
    GuardedCall([this, frame, visitId] {
      QList<TVisitFrame*> others{m_frame};
      for (TVisitForm* window : VisitWindows()) {
        others.append(window->Frame());
      }
      for (TVisitFrame* other : others) {
        if (other != frame) {
          other->ReloadIfUnchanged(visitId);
        }
      }
    });
  });
}
