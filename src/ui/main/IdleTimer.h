#pragma once

#include <QTimer>

#include <functional>
#include <memory>

// A periodic timer for saving the record being edited (IdleTimerSaveClient,
// IdleTimerSaveInvoice, and the visit editors' timers). Its work may let the
// event loop run (ShowStatus repaints the status line), so a tick can
// arrive while the previous tick's work is still busy; such a tick is
// ignored. When the work of a timer tick throws, the error box "Virhe"
// shows the exception; ticks under the same guard are ignored until the box
// is closed, and the next tick after it tries again.
class TIdleTimer : public QTimer {
  Q_OBJECT

public:
  TIdleTimer(const QString& name, int intervalMs, std::function<void()> work,
             QObject* parent = nullptr);

  // Makes several timers share one busy mark (the visit editors run one
  // autosave at a time between them). Each timer has its own by default.
  void ShareGuard(std::shared_ptr<bool> busy) { m_busy = std::move(busy); }
  std::shared_ptr<bool> Guard() const { return m_busy; }

  bool Busy() const { return *m_busy; }

  // One tick: runs the work unless a tick's work is already running.
  // Returns whether the work ran. An exception of the work goes on to the
  // caller, and the busy mark is cleared on the way out.
  bool Tick();

private:
  // The timer's own tick, which shows a failure in the error box.
  void Timeout();

  std::function<void()> m_work;
  std::shared_ptr<bool> m_busy = std::make_shared<bool>(false);
};
