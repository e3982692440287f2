#pragma once

#include "ui/main/PageHost.h"
#include "ui/main/PagePanel.h"

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class TKuvoDatabase;
class TStatistics;

// Page 1 (PanelFrontPage): a panel kept in the middle of the page
// (PanelFrontPageCenter) with the logo, the five practice figures, the
// backup button with the reminder of the last backup, and the hint about
// where to keep backups. When the page is smaller than the panel, it
// scrolls instead of cutting the panel off.
//
// "Asiakkaita" and "Avoimia laskuja" are links (underlined, in the link
// colour, with a hand); the window answers their clicks and the backup
// button's.
class TFrontPage : public TPagePanel {
  Q_OBJECT

public:
  explicit TFrontPage(const TPageContext& context, QWidget* parent = nullptr);
  ~TFrontPage() override;

  // The figures, read again every time the page is shown.
  void Enter(TPageNumber page) override;
  // Fills the five figure fields.
  void ShowFigures(const TStatistics& statistics);
  // The reminder of the last backup (or that there is none), red when it
  // is overdue; at start and after every backup.
  void ShowBackupReminder();
  bool ReminderOverdue() const { return m_overdue; }

signals:
  void ClientCountClicked();
  void InvoiceCountClicked();
  void BackupClicked();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  TKuvoDatabase& m_database;
  std::unique_ptr<TStatistics> m_statistics;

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
  bool m_overdue = false;
};
