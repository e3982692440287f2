/*
 * Builds the template chooser dialog and runs it. ChooseTemplate fills the one-column list with
 * the kind's names and selects the remembered position. It then runs the dialog modally and stores
 * the selected position back under the kind's key. ReportSelectionForm keeps a single dialog
 * behind a QPointer, so a new one is made only when none exists or the last one was deleted. The
 * free ChooseTemplate forwards to the dialog it is given.
 */
#include "ui/printouts/FormReportSelection.h"

#include "printouts/Reports.h"
#include "storage/LocalSettings.h"
#include "ui/DialogPlacement.h"
#include "ui/lists/KuvoListView.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kWidth = 400;
constexpr int kHeight = 300;
// Fixed height of the button strip under the list.
constexpr int kBottomPanelHeight = 39;

}  // namespace

TFormReportSelection::TFormReportSelection(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_listBoxReports(new TKuvoListView(this)),
      m_panelBottom(new QWidget(this)),
      m_button1(new QPushButton(tr("OK"), m_panelBottom)),
      m_button2(new QPushButton(tr("Peruuta"), m_panelBottom)) {
  setObjectName(QStringLiteral("FormReportSelection"));
  setWindowTitle(tr("Tulostusmallin valinta"));
  resize(kWidth, kHeight);
  m_listBoxReports->setObjectName(QStringLiteral("ListBoxReports"));
  // One column of names, without a title.
  m_listBoxReports->SetColumns({TListColumn(QString())}, false);
  m_listBoxReports->setHeaderHidden(true);
  m_panelBottom->setObjectName(QStringLiteral("Panel1"));
  m_panelBottom->setFixedHeight(kBottomPanelHeight);
  m_button1->setObjectName(QStringLiteral("Button1"));
  m_button2->setObjectName(QStringLiteral("Button2"));
  // OK is the default button, so Enter on the buttons accepts.
  m_button1->setDefault(true);

  auto* buttons = new QHBoxLayout(m_panelBottom);
  buttons->setContentsMargins(8, 0, 8, 0);
  buttons->addStretch();
  buttons->addWidget(m_button1);
  buttons->addWidget(m_button2);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // The list takes all the height above the fixed button strip.
  layout->addWidget(m_listBoxReports, 1);
  layout->addWidget(m_panelBottom);

  connect(m_button1, &QPushButton::clicked, this, &QDialog::accept);
  connect(m_button2, &QPushButton::clicked, this, &QDialog::reject);
  // A double click on a template (or Enter) chooses it.
  connect(m_listBoxReports, &TKuvoListView::RowActivated, this, &QDialog::accept);
}

void TFormReportSelection::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Set after the base show, so the list holds the focus and the arrow keys move the selection at
  // once.
  m_listBoxReports->setFocus(Qt::OtherFocusReason);
}

std::optional<int> TFormReportSelection::ChooseTemplate(const TReports& reports,
                                                        TKuvoLocalSettings& settings,
                                                        const QString& kind) {
  // Filled on every call, so the reused dialog shows the current kind's templates.
  m_listBoxReports->SetRows(TListRows::Positions(reports.ListNames(kind)), false);
  const QString key = SelectedReportKey(kind);
  const int remembered = settings.GetValue(key, LocalDefault::SelectedReport);
  // A remembered position out of range falls back to 0: with 3 templates, a remembered 5 or -1
  // selects row 0.
  const int row = remembered >= 0 && remembered < m_listBoxReports->RowCount() ? remembered : 0;
  m_listBoxReports->SelectRow(row);

  // Centred on every call, since the owner window may have moved between uses.
  CentreOnOwner(*this);
  const bool ok = exec() == QDialog::Accepted;

  // No selection (-1) is stored as 0, and the store comes before the Cancel check, so Cancel also
  // remembers the position.
  const int position = std::max(m_listBoxReports->SelectedRow(), 0);
  settings.SetValue(key, position);
  if (!ok) {
    return std::nullopt;
  }
  return position;
}

TFormReportSelection& ReportSelectionForm() {
  // QPointer becomes null when the dialog is deleted, which makes the next call build a new one.
  static QPointer<TFormReportSelection> form;
  if (!form) {
    // Parented to whichever window is active at the first call; later calls reuse the dialog with
    // that parent.
    form = new TFormReportSelection(QApplication::activeWindow());
  }
  return *form;
}

std::optional<int> ChooseTemplate(const TReports& reports, TKuvoLocalSettings& settings,
                                  const QString& kind, TFormReportSelection& form) {
  return form.ChooseTemplate(reports, settings, kind);
}
