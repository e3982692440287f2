#include "ui/main/IdleTimer.h"

#include "ui/main/KuvoApplication.h"

namespace {

class TBusyMark {
public:
  explicit TBusyMark(bool& busy) : m_busy(busy) { m_busy = true; }
  ~TBusyMark() { m_busy = false; }
  TBusyMark(const TBusyMark&) = delete;
  TBusyMark& operator=(const TBusyMark&) = delete;

private:
  bool& m_busy;
};

}  // namespace

TIdleTimer::TIdleTimer(const QString& name, int intervalMs, std::function<void()> work,
                       QObject* parent)
    : QTimer(parent), m_work(std::move(work)) {
  setObjectName(name);
  setInterval(intervalMs);
  connect(this, &QTimer::timeout, this, &TIdleTimer::Timeout);
}

void TIdleTimer::Timeout() {
  try {
    Tick();
  } catch (...) {
    // The error box runs an event loop of its own: until the user has
    // closed it, no tick under this guard starts the failing save (and a
    // box over this one) again.
    const std::shared_ptr<bool> busy = m_busy;
    TBusyMark mark(*busy);
    ShowUnhandledException(std::current_exception());
  }
}

bool TIdleTimer::Tick() {
  if (*m_busy) {
    return false;
  }
  const std::shared_ptr<bool> busy = m_busy;  // the guard outlives a ShareGuard during the work
  TBusyMark mark(*busy);
  m_work();
  return true;
}
