/*
 * Shows a prepared report in a modal window and connects a toolbar to the page view: page buttons
 * and a page spin box, a zoom combo box, a search field, print, save and close. The view reports
 * page and zoom changes through signals. UpdatePageControls and UpdateZoomControl then set the
 * toolbar to match, blocking the controls' own signals so the change does not come back as a new
 * request. The search walks the prepared pages' text items and hands the matches to the view as
 * highlights. Saving picks an export filter and writes the prepared report to a file.
 */
#include "reportdesigner/ReportPreview.h"

#include "foundation/Guarded.h"
#include "foundation/KuvoError.h"
#include "foundation/UserInteraction.h"
#include "reportdesigner/ReportPrinting.h"
#include "reportdesigner/ToolBar.h"
#include "reportengine/Report.h"
#include "reportengine/ReportExport.h"
#include "reportengine/ReportFonts.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QShortcut>
#include <QSpinBox>
#include <QStandardPaths>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <map>

namespace {

// Zoom choices: a mode, or a percentage.
struct TZoomChoice {
  // zmPercent entries use percent; the fit modes ignore it and carry 0.
  TReportPreviewView::TZoomMode mode;
  double percent;
};

// The order must match the combo box items added in BuildToolBar: the two fit modes first, then
// the percentages. ZoomChosen uses the combo index directly as an index into this array, so index
// 2 gives 50 %.
constexpr TZoomChoice kZoomChoices[] = {
    {TReportPreviewView::zmFitWidth, 0},  {TReportPreviewView::zmWholePage, 0},
    {TReportPreviewView::zmPercent, 50},  {TReportPreviewView::zmPercent, 75},
    {TReportPreviewView::zmPercent, 100}, {TReportPreviewView::zmPercent, 150},
    {TReportPreviewView::zmPercent, 200},
};

// A tool with the program's drawing of the name; a tool without a caption
// shows the stand-in text when there is no drawing.
QToolButton* ToolButton(QToolBar* bar, const char* icon, const QString& caption, const QString& tip,
                        const QString& standIn = QString()) {
  auto* button = new QToolButton(bar);
  button->setIcon(ToolIcon(QString::fromLatin1(icon)));
  const QString text = caption.isEmpty() && button->icon().isNull() ? standIn : caption;
  button->setText(text);
  button->setToolTip(tip);
  button->setToolButtonStyle(text.isEmpty() ? Qt::ToolButtonIconOnly
                                            : Qt::ToolButtonTextBesideIcon);
  button->setAutoRaise(true);
  bar->addWidget(button);
  return button;
}

}  // namespace

TReportPreview::TReportPreview(const TPreparedReport& report, QWidget* parent)
    : QDialog(parent), m_report(report) {
  // With an empty title the caption is just "Esikatselu"; otherwise the title follows after a
  // dash.
  setWindowTitle(report.title.isEmpty() ? tr("Esikatselu")
                                        : tr("Esikatselu") + QStringLiteral(" – ") + report.title);
  setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // The view must exist before BuildToolBar, which connects toolbar buttons to m_view.
  // BuildToolBar adds the bar to the layout first, so the bar sits above the view, which takes all
  // the stretch.
  m_view = new TReportPreviewView(this);
  BuildToolBar();
  layout->addWidget(m_view, 1);
  connect(m_view, &TReportPreviewView::CurrentPageChanged, this,
          Guarded([this](int page) { UpdatePageControls(page); }));
  connect(m_view, &TReportPreviewView::ZoomChanged, this, Guarded([this] { UpdateZoomControl(); }));
  // SetReport emits CurrentPageChanged(0), which already runs UpdatePageControls through the
  // connection above.
  m_view->SetReport(&report);
  UpdatePageControls(0);

  const QRect screen = ScreenArea(parent);
  // Width is at most 1100 px or 90 % of the screen's width, whichever is smaller. Height is 90 %
  // of the screen's height. On a 1920×1080 area this gives 1100×972.
  resize(std::min(1100, screen.width() * 9 / 10), screen.height() * 9 / 10);
  m_view->setFocus();
}

TReportPreview::~TReportPreview() = default;

void TReportPreview::BuildToolBar() {
  auto* bar = new TKuvoToolBar(this);
  static_cast<QVBoxLayout*>(layout())->addWidget(bar);

  QToolButton* print =
      ToolButton(bar, "printouts", tr("Tulosta..."), tr("Tulosta tulostimelle (Ctrl+P)"));
  connect(print, &QToolButton::clicked, this, Guarded([this] { Print(); }));
  QToolButton* save = ToolButton(bar, "save", tr("Tallenna..."),
                                 tr("Tallenna tiedostoon: PDF, teksti, HTML tai CSV (Ctrl+S)"));
  connect(save, &QToolButton::clicked, this, Guarded([this] { Save(); }));
  bar->addSeparator();

  m_firstButton =
      ToolButton(bar, "first", QString(), tr("Ensimmäinen sivu (Home)"), QStringLiteral("|<"));
  m_previousButton =
      ToolButton(bar, "previous", QString(), tr("Edellinen sivu (Page Up)"), QStringLiteral("<"));
  auto* pageLabel = new QLabel(tr("Sivu"), bar);
  pageLabel->setContentsMargins(6, 0, 4, 0);
  bar->addWidget(pageLabel);
  m_pageBox = new QSpinBox(bar);
  // The lower bound stays at 1 so the range is valid even for a report with no pages.
  m_pageBox->setRange(1, std::max(1, m_report.PageCount()));
  m_pageBox->setToolTip(tr("Siirry sivulle"));
  bar->addWidget(m_pageBox);
  m_pageCount = new QLabel(bar);
  m_pageCount->setContentsMargins(4, 0, 6, 0);
  bar->addWidget(m_pageCount);
  m_nextButton =
      ToolButton(bar, "next", QString(), tr("Seuraava sivu (Page Down)"), QStringLiteral(">"));
  m_lastButton =
      ToolButton(bar, "last", QString(), tr("Viimeinen sivu (End)"), QStringLiteral(">|"));
  connect(m_firstButton, &QToolButton::clicked, this, Guarded([this] { m_view->GoToPage(0); }));
  connect(m_previousButton, &QToolButton::clicked, this,
          Guarded([this] { m_view->GoToPage(m_view->CurrentPage() - 1); }));
  connect(m_nextButton, &QToolButton::clicked, this,
          Guarded([this] { m_view->GoToPage(m_view->CurrentPage() + 1); }));
  connect(m_lastButton, &QToolButton::clicked, this,
          Guarded([this] { m_view->GoToPage(m_view->PageCount() - 1); }));
  // The box shows pages from 1 while the view counts from 0, hence value - 1. When the value
  // already names the current page, GoToPage is skipped so the view is not scrolled back to the
  // page's top.
  connect(m_pageBox, &QSpinBox::valueChanged, this, Guarded([this](int value) {
            if (value - 1 != m_view->CurrentPage()) {
              m_view->GoToPage(value - 1);
            }
          }));
  bar->addSeparator();

  QToolButton* zoomOut =
      ToolButton(bar, "zoom-out", QString(), tr("Pienennä (Ctrl+-)"), QStringLiteral("−"));
  m_zoomBox = new QComboBox(bar);
  m_zoomBox->setToolTip(tr("Suurennus"));
  m_zoomBox->addItem(tr("Sivun leveys"));
  m_zoomBox->addItem(tr("Koko sivu"));
  for (const auto& choice : kZoomChoices) {
    if (choice.mode == TReportPreviewView::zmPercent) {
      m_zoomBox->addItem(QStringLiteral("%1 %").arg(choice.percent));
    }
  }
  // Room for twelve characters keeps the box wide enough for "Sivun leveys" and for a zoom text
  // shown only as a placeholder.
  m_zoomBox->setMinimumContentsLength(12);
  bar->addWidget(m_zoomBox);
  QToolButton* zoomIn =
      ToolButton(bar, "zoom-in", QString(), tr("Suurenna (Ctrl++)"), QStringLiteral("+"));
  connect(zoomOut, &QToolButton::clicked, this, Guarded([this] { m_view->ZoomBy(0.8); }));
  connect(zoomIn, &QToolButton::clicked, this, Guarded([this] { m_view->ZoomBy(1.25); }));
  connect(m_zoomBox, &QComboBox::activated, this,
          Guarded([this](int index) { ZoomChosen(index); }));
  bar->addSeparator();

  m_searchEdit = new QLineEdit(bar);
  m_searchEdit->setPlaceholderText(tr("Etsi tekstiä"));
  m_searchEdit->setClearButtonEnabled(true);
  m_searchEdit->setMaximumWidth(200);
  m_searchEdit->setToolTip(tr("Etsi tekstiä (Ctrl+F); Enter näyttää seuraavan osuman"));
  bar->addWidget(m_searchEdit);
  QToolButton* findPrevious = ToolButton(bar, "find-previous", QString(),
                                         tr("Edellinen osuma (Shift+F3)"), QStringLiteral("▲"));
  QToolButton* findNext =
      ToolButton(bar, "find-next", QString(), tr("Seuraava osuma (F3)"), QStringLiteral("▼"));
  m_searchResult = new QLabel(bar);
  m_searchResult->setContentsMargins(6, 0, 6, 0);
  bar->addWidget(m_searchResult);
  connect(m_searchEdit, &QLineEdit::textChanged, this, Guarded([this] { SearchChanged(); }));
  connect(m_searchEdit, &QLineEdit::returnPressed, this, Guarded([this] { FindNext(); }));
  connect(findNext, &QToolButton::clicked, this, Guarded([this] { FindNext(); }));
  connect(findPrevious, &QToolButton::clicked, this, Guarded([this] { FindPrevious(); }));

  auto* spacer = new QWidget(bar);
  spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  bar->addWidget(spacer);
  QToolButton* close = ToolButton(bar, "close", tr("Sulje"), tr("Sulje esikatselu (Esc)"));
  // Close accepts the dialog, while Esc goes through QDialog's reject; Preview ignores the result
  // either way.
  connect(close, &QToolButton::clicked, this, &QDialog::accept);

  const auto shortcut = [this](const QKeySequence& keys, auto slot) {
    auto* action = new QShortcut(keys, this);
    connect(action, &QShortcut::activated, this, Guarded(slot));
  };
  shortcut(QKeySequence::Print, [this] { Print(); });
  shortcut(QKeySequence::Save, [this] { Save(); });
  shortcut(QKeySequence::Find, [this] {
    m_searchEdit->setFocus();
    m_searchEdit->selectAll();
  });
  shortcut(QKeySequence::FindNext, [this] { FindNext(); });
  shortcut(QKeySequence::FindPrevious, [this] { FindPrevious(); });
  shortcut(QKeySequence::ZoomIn, [this] { m_view->ZoomBy(1.25); });
  // An extra binding for Ctrl with the plus key, next to the platform's standard ZoomIn sequence.
  shortcut(QKeySequence(Qt::CTRL | Qt::Key_Plus), [this] { m_view->ZoomBy(1.25); });
  shortcut(QKeySequence::ZoomOut, [this] { m_view->ZoomBy(0.8); });
  // Sets the combo box to the view's starting zoom mode.
  UpdateZoomControl();
}

QRect TReportPreview::ScreenArea(QWidget* parent) {
  if (parent != nullptr && parent->screen() != nullptr) {
    return parent->screen()->availableGeometry();
  }
  if (QApplication::primaryScreen() != nullptr) {
    return QApplication::primaryScreen()->availableGeometry();
  }
  // Used only when there is neither a parent screen nor a primary screen.
  return QRect(0, 0, 1280, 800);
}

// The preview is a local dialog and the prepared report belongs to report, so the report outlives
// the window as the constructor requires. A failed Prepare returns false before any window is
// created.
bool TReportPreview::Preview(TReport& report, QWidget* parent, const QString& saveName) {
  if (!report.Prepare()) {
    return false;
  }
  TReportPreview preview(report.Prepared(), parent);
  preview.SetSaveName(saveName);
  preview.exec();
  return true;
}

void TReportPreview::SetSaveName(const QString& name) {
  m_saveName = name;
}

QString TReportPreview::SavePath() const {
  QString name = m_saveName.trimmed();
  if (name.isEmpty()) {
    name = m_report.title.trimmed();
  }
  // Both kinds of slash become "_" so the name cannot point into another folder. "A/B" becomes
  // "A_B.pdf".
  name.replace(QLatin1Char('/'), QLatin1Char('_'));
  name.replace(QLatin1Char('\\'), QLatin1Char('_'));
  // "." and ".." would name folders rather than files, so they fall back to "Tuloste" like an
  // empty name does.
  if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) {
    name = tr("Tuloste");
  }
  QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
    folder = QDir::homePath();
  }
  return QDir(folder).filePath(name + QStringLiteral(".pdf"));
}

QString TReportPreview::SaveDialogFilters() {
  return ReportExportDialogFilters().join(QStringLiteral(";;"));
}

void TReportPreview::UpdatePageControls(int page) {
  const int count = m_report.PageCount();
  // The count is written as "/ 5" after the spin box, so the two read together as "3 / 5".
  m_pageCount->setText(QStringLiteral("/ %1").arg(count));
  {
    // Blocking the box's signals keeps this update from reaching its valueChanged handler and
    // calling GoToPage again.
    const QSignalBlocker blocker(m_pageBox);
    m_pageBox->setValue(page + 1);
  }
  m_firstButton->setEnabled(page > 0);
  m_previousButton->setEnabled(page > 0);
  // With 5 pages, page 4 disables next and last. With 0 pages, page 0 disables all four buttons,
  // because 0 < -1 is false.
  m_nextButton->setEnabled(page < count - 1);
  m_lastButton->setEnabled(page < count - 1);
}

void TReportPreview::UpdateZoomControl() {
  const QSignalBlocker blocker(m_zoomBox);
  switch (m_view->ZoomMode()) {
    case TReportPreviewView::zmFitWidth:
      m_zoomBox->setCurrentIndex(0);
      return;
    case TReportPreviewView::zmWholePage:
      m_zoomBox->setCurrentIndex(1);
      return;
    case TReportPreviewView::zmPercent:
      break;
  }
  // The percentage is rounded to match the combo items' text: 100 % finds "100 %" at index 4.
  const QString text = QStringLiteral("%1 %").arg(qRound(m_view->ZoomPercent()));
  const int index = m_zoomBox->findText(text);
  if (index >= 0) {
    m_zoomBox->setCurrentIndex(index);
  } else {
    m_zoomBox->setEditable(false);
    m_zoomBox->setPlaceholderText(text);
    m_zoomBox->setCurrentIndex(-1);
  }
}

void TReportPreview::ZoomChosen(int index) {
  // An index of -1 (nothing selected) or one past the array is ignored.
  if (index < 0 || index >= static_cast<int>(std::size(kZoomChoices))) {
    return;
  }
  const TZoomChoice& choice = kZoomChoices[index];
  m_view->SetZoom(choice.mode, choice.percent);
}

// Every call starts a new search and forgets the previous hits. The edit's text is synced with its
// signals blocked, so calling Find from code does not start a second search through textChanged.
int TReportPreview::Find(const QString& text) {
  m_hits.clear();
  m_currentHit = -1;
  m_searchedText = text;
  if (m_searchEdit->text() != text) {
    const QSignalBlocker blocker(m_searchEdit);
    m_searchEdit->setText(text);
  }
  if (!text.isEmpty()) {
    // Font metrics are built once per style for each search and reused for all text items that
    // share that style.
    std::map<int, QFontMetricsF> metrics;
    for (int page = 0; page < m_report.PageCount(); ++page) {
      const TPreparedPage& prepared = m_report.pages[static_cast<size_t>(page)];
      for (const auto& item : prepared.items) {
        if (item.kind != pkText) {
          continue;
        }
        // For a text item, ref indexes the page's texts array.
        const QString& line = prepared.texts[static_cast<size_t>(item.ref)];
        qsizetype at = line.indexOf(text, 0, Qt::CaseInsensitive);
        if (at < 0) {
          continue;
        }
        auto found = metrics.find(item.style);
        if (found == metrics.end()) {
          found =
              metrics
                  .emplace(item.style, QFontMetricsF(ReportFont(m_report.styles[item.style].font),
                                                     MeasureDevice()))
                  .first;
        }
        // Each match's rectangle starts at the item's x plus the width of the text before it, and
        // spans the width of the matched text. Both widths are converted with MeasureToUnits and
        // the rectangle keeps the item's y and height. The next search starts after the match, so
        // matches never overlap: "aa" in "aaaa" gives 2 hits.
        while (at >= 0) {
          const double left = MeasureToUnits(found->second.horizontalAdvance(line.left(at)));
          const double width =
              MeasureToUnits(found->second.horizontalAdvance(line.mid(at, text.size())));
          m_hits.push_back({page, QRectF(item.x + left, item.y, width, item.h)});
          at = line.indexOf(text, at + text.size(), Qt::CaseInsensitive);
        }
      }
    }
  }
  // Passing -1 marks no hit as current; when there are hits, ShowHit(0) then makes the first one
  // current and scrolls to it.
  m_view->SetHighlights(m_hits, -1);
  if (!m_hits.empty()) {
    ShowHit(0);
  }
  if (text.isEmpty()) {
    m_searchResult->clear();
  } else if (m_hits.empty()) {
    m_searchResult->setText(tr("Ei löytynyt"));
  }
  return static_cast<int>(m_hits.size());
}

void TReportPreview::ShowHit(int index) {
  m_currentHit = index;
  m_view->SetHighlights(m_hits, index);
  m_view->ShowHighlight(index);
  // The label shows "1 / 3" for the first of three hits; ShowHit leaves the "Ei löytynyt" and
  // empty cases to Find.
  m_searchResult->setText(QStringLiteral("%1 / %2").arg(index + 1).arg(m_hits.size()));
}

void TReportPreview::FindNext() {
  // When the field's text differs from the last searched text, a new search runs and shows its
  // first hit instead of stepping.
  if (m_searchedText != m_searchEdit->text()) {
    Find(m_searchEdit->text());
    return;
  }
  if (!m_hits.empty()) {
    // Steps forward and wraps: with 3 hits, current 2 goes to (2 + 1) % 3 = 0.
    ShowHit((m_currentHit + 1) % static_cast<int>(m_hits.size()));
  }
}

void TReportPreview::FindPrevious() {
  if (m_searchedText != m_searchEdit->text()) {
    Find(m_searchEdit->text());
    return;
  }
  if (!m_hits.empty()) {
    const int count = static_cast<int>(m_hits.size());
    // Adding count before the modulo keeps the index from going negative: with 3 hits, current 0
    // goes to (0 - 1 + 3) % 3 = 2.
    ShowHit((m_currentHit - 1 + count) % count);
  }
}

void TReportPreview::SearchChanged() {
  // Runs on every change to the field, so the highlights follow the text as it is typed.
  Find(m_searchEdit->text());
}

void TReportPreview::Print() {
  // The current page is passed along with the report to the print dialog helper.
  PrintReportWithDialog(m_report, m_view->CurrentPage(), this);
}

void TReportPreview::Save() {
  QString selected;
  const QString fileName = QFileDialog::getSaveFileName(this, tr("Tallenna tiedostoon"), SavePath(),
                                                        SaveDialogFilters(), &selected);
  // An empty name means the user cancelled, and nothing is written.
  if (!fileName.isEmpty()) {
    SaveToFile(fileName, selected);
  }
}

bool TReportPreview::SaveToFile(const QString& fileName, const QString& dialogFilter) {
  // The filter comes from the first source that names one: the dialog's filter text, then the
  // file's extension, then the PDF filter.
  const TReportExportFilter* filter = FindReportExportFilter(dialogFilter);
  if (filter == nullptr) {
    filter = ReportExportFilterForFile(fileName);
  }
  if (filter == nullptr) {
    filter = FindReportExportFilter(QStringLiteral("PDF"));
  }
  QString name = fileName;
  // Only a name with no extension gets one: "raportti" saved with the PDF filter gets the filter
  // mask without its first character appended.
  if (QFileInfo(name).suffix().isEmpty()) {
    name += filter->Mask().mid(1);
  }
  try {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    filter->Export(m_report, name);
    QApplication::restoreOverrideCursor();
  } catch (const EKuvoError& error) {
    // The wait cursor is removed before the message box so the user does not see it there; on
    // failure the message is shown and false is returned.
    QApplication::restoreOverrideCursor();
    ShowMessage(error.Message());
    return false;
  }
  return true;
}
