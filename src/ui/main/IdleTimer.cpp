#include "ui/main/IdleTimer.h"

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
  connect(this, &QTimer::timeout, this, [this] { Tick(); });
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
