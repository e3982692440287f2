#pragma once

#include "ui/main/PagePanel.h"

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class TStatistics;
struct TBackupReminder;

// Page 1 (PanelFrontPage): a panel kept in the middle of the page
// (PanelFrontPageCenter) with the logo, the five practice figures, the
// backup button with the reminder of the last backup, and the hint about
// where to keep backups. When the page is smaller than the panel, it
// scrolls instead of cutting the panel off.
//
// "Asiakkaita" and "Avoimia laskuja" act as links once a handler is set:
// they are then underlined, drawn in the link colour and show a hand.
class TFrontPage : public TPagePanel {
  Q_OBJECT

public:
  explicit TFrontPage(QWidget* parent = nullptr);

  // Fills the five figure fields.
  void ShowFigures(const TStatistics& statistics);
  // Sets the reminder text, red when it is overdue.
  void ShowReminder(const TBackupReminder& reminder);
  bool ReminderOverdue() const { return m_overdue; }

  // The click handlers of the two link labels; an empty handler makes the
  // label plain text again.
  void SetClientCountLink(std::function<void()> handler);
  void SetInvoiceCountLink(std::function<void()> handler);

  QPushButton* ButtonBackup() const { return m_buttonBackup; }
  QLabel* LabelReminder() const { return m_labelReminder; }
  QWidget* CenterPanel() const { return m_center; }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void SetLink(QLabel* label, std::function<void()>& slot, std::function<void()> handler);

  QScrollArea* m_scroll;
  QWidget* m_center;
  QLabel* m_labelClientCount;
  QLabel* m_labelInvoiceCount;
  QLineEdit* m_editClientCount;
  QLineEdit* m_editLastClient;
  QLineEdit* m_editVisitCount;
  QLineEdit* m_editLastVisit;
  QLineEdit* m_editInvoiceCount;
  QPushButton* m_buttonBackup;
  QLabel* m_labelReminder;
  std::function<void()> m_clientCountHandler;
  std::function<void()> m_invoiceCountHandler;
  bool m_overdue = false;
};
