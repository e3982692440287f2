#include "ui/main/IdleTimer.h"

#include "foundation/Guarded.h"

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
  if (*m_busy) {
    return;
  }
  // The busy mark is held until an error box over a failed tick has been
  // closed: the box runs an event loop of its own, and until the user has
  // closed it no tick under this guard starts the failing save (and a box
  // over this one) again.
  const std::shared_ptr<bool> busy = m_busy;
  TBusyMark mark(*busy);
  GuardedCall(m_work);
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
