/*
 * Builds the front page: a fixed-width white card, centred in a scroll area, with the logo, counts
 * and dates from TStatistics, and the backup button with its reminder. Enter refreshes the
 * statistics and writes the figures into read-only fields. Two count captions are drawn as links,
 * and the event filter turns left clicks on them into signals. ShowBackupReminder sets the
 * reminder text and its colour and keeps m_overdue.
 */
#include "ui/frontpage/FrontPage.h"

#include "foundation/Clock.h"
#include "foundation/DateTime.h"
#include "printouts/Statistics.h"
#include "storage/Backup.h"
#include "storage/Practice.h"
#include "ui/main/KuvoIcons.h"
#include "ui/main/KuvoStyle.h"

#include <QApplication>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// The reminder's fixed size keeps the backup row from moving when its text changes length.
constexpr QSize kReminderSize{416, 36};
constexpr QSize kLogoSize{60, 60};
constexpr int kFigureWidth = 124;
// The card never grows or shrinks. A window narrower than this plus the 16-pixel margins scrolls
// sideways.
constexpr int kCenterWidth = 640;

// A read-only figure field, right-aligned and bold on the alternate base colour. Its fixed width
// lines up the values of both columns, and click focus still allows copying.
QLineEdit* FigureEdit(QWidget* parent, const char* name) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QString::fromLatin1(name));
  edit->setReadOnly(true);
  edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  edit->setFixedWidth(kFigureWidth);
  edit->setMinimumHeight(28);
  edit->setFocusPolicy(Qt::ClickFocus);
  QPalette palette = edit->palette();
  palette.setColor(QPalette::Base, palette.color(QPalette::AlternateBase));
  edit->setPalette(palette);
  QFont font = edit->font();
  font.setBold(true);
  edit->setFont(font);
  return edit;
}

QLabel* FigureLabel(const QString& text, QWidget* parent, const char* name = nullptr) {
  auto* label = new QLabel(text, parent);
  // Only labels that other code looks up get a name.
  if (name) {
    label->setObjectName(QString::fromLatin1(name));
  }
  return label;
}

QFrame* Rule(QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setFrameShape(QFrame::HLine);
  line->setFixedHeight(1);
  // border none keeps the frame from drawing its own edge, so the 1-pixel line is just the border
  // colour.
  line->setStyleSheet(
      QStringLiteral("background: %1; border: none;").arg(KuvoStyle::Border().name()));
  return line;
}

// An unset date leaves the field empty rather than showing a placeholder date.
QString DateOrEmpty(TDateTime date) {
  return IsDateSet(date) ? DateToText(date) : QString();
}

// Underline, the palette's link colour and a hand cursor make the label look clickable; the clicks
// themselves come through eventFilter.
void DrawAsLink(QLabel* label) {
  QFont font = label->font();
  font.setUnderline(true);
  label->setFont(font);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, QApplication::palette().color(QPalette::Link));
  label->setPalette(palette);
  label->setCursor(Qt::PointingHandCursor);
}

}  // namespace

TFrontPage::TFrontPage(const TPageContext& context, QWidget* parent)
    : TPagePanel(parent),
      m_database(context.practice.Database()),
      m_statistics(std::make_unique<TStatistics>(m_database)),
      m_scroll(new QScrollArea(this)),
      m_center(new QFrame),
      m_labelClientCount(FigureLabel(tr("Asiakkaita"), m_center, "LabelFrontPageClientCount")),
      m_labelInvoiceCount(
          FigureLabel(tr("Avoimia laskuja"), m_center, "LabelFrontPageInvoiceCount")),
      m_editClientCount(FigureEdit(m_center, "EditFrontPageClientCount")),
      m_editLastClient(FigureEdit(m_center, "EditFrontPageLastClientAdded")),
      m_editVisitCount(FigureEdit(m_center, "EditFrontPageVisitCount")),
      m_editLastVisit(FigureEdit(m_center, "EditFrontPageLastVisit")),
      m_editInvoiceCount(FigureEdit(m_center, "EditFrontPageInvoiceCount")),
      m_buttonBackup(new QPushButton(tr("Luo varmuuskopio..."), m_center)),
      m_labelReminder(new QLabel(m_center)) {
  setObjectName(QStringLiteral("PanelFrontPage"));
  m_center->setObjectName(QStringLiteral("PanelFrontPageCenter"));
  // The object-name selector limits the white background, border and rounding to the card, so its
  // child widgets do not inherit them.
  m_center->setStyleSheet(
      QStringLiteral("#PanelFrontPageCenter { background: white; border: 1px solid %1; "
                     "border-radius: 10px; }")
          .arg(KuvoStyle::Border().name()));

  // The logo and the program's name.
  auto* logo = new QLabel(m_center);
  logo->setObjectName(QStringLiteral("ImageLogo"));
  logo->setPixmap(KuvoPicture(QStringLiteral("logo"), kLogoSize, devicePixelRatioF()));
  logo->setFixedSize(kLogoSize);
  auto* name = new QLabel(QStringLiteral("Kuvo"), m_center);
  name->setObjectName(QStringLiteral("LabelProgramName"));
  QFont nameFont = name->font();
  nameFont.setPointSizeF(nameFont.pointSizeF() * 2.2);
  nameFont.setBold(true);
  name->setFont(nameFont);
  QPalette namePalette = name->palette();
  namePalette.setColor(QPalette::WindowText, KuvoStyle::Accent().darker(115));
  name->setPalette(namePalette);
  auto* tagline = new QLabel(
      tr("Asiakas-, käynti- ja laskutusrekisteri terveysalan yksityisvastaanotolle."), m_center);
  tagline->setForegroundRole(QPalette::PlaceholderText);
  auto* titles = new QVBoxLayout;
  titles->setSpacing(0);
  // The stretches above and below centre the name and tagline vertically against the 60-pixel
  // logo.
  titles->addStretch();
  titles->addWidget(name);
  titles->addWidget(tagline);
  titles->addStretch();
  auto* header = new QHBoxLayout;
  header->setSpacing(16);
  header->addWidget(logo);
  header->addLayout(titles, 1);

  // The figures, in two columns.
  auto* figures = new QGridLayout;
  figures->setHorizontalSpacing(12);
  figures->setVerticalSpacing(10);
  figures->addWidget(m_labelClientCount, 0, 0);
  figures->addWidget(m_editClientCount, 0, 1);
  figures->addWidget(FigureLabel(tr("Viimeisin lisäys"), m_center), 1, 0);
  figures->addWidget(m_editLastClient, 1, 1);
  figures->addWidget(m_labelInvoiceCount, 2, 0);
  figures->addWidget(m_editInvoiceCount, 2, 1);
  figures->addWidget(FigureLabel(tr("Käyntejä"), m_center), 0, 3);
  figures->addWidget(m_editVisitCount, 0, 4);
  figures->addWidget(FigureLabel(tr("Viimeisin käynti"), m_center), 1, 3);
  figures->addWidget(m_editLastVisit, 1, 4);
  figures->setColumnMinimumWidth(2, 24);
  figures->setColumnStretch(2, 1);

  // The backup and its reminder.
  m_buttonBackup->setObjectName(QStringLiteral("ButtonBackup"));
  m_buttonBackup->setMinimumHeight(34);
  const QColor accent = KuvoStyle::Accent();
  // %1 is the accent colour, %2 a darker shade for the border and pressed state, %3 a lighter
  // hover shade, %4 a much darker focus border, and %5 the border colour for the disabled state.
  m_buttonBackup->setStyleSheet(
      QStringLiteral("#ButtonBackup { background: %1; color: white; border: 1px solid %2;"
                     "  border-radius: 5px; padding: 6px 16px; }"
                     "#ButtonBackup:hover { background: %3; }"
                     "#ButtonBackup:pressed { background: %2; }"
                     "#ButtonBackup:focus { border: 1px solid %4; }"
                     "#ButtonBackup:disabled { background: %5; border-color: %5; }")
          .arg(accent.name(), accent.darker(125).name(), accent.lighter(112).name(),
               accent.darker(170).name(), KuvoStyle::Border().name()));
  // Never narrower than its caption, and fixed in height.
  m_buttonBackup->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
  m_labelReminder->setObjectName(QStringLiteral("LabelLastBackupDatePlaceholder"));
  m_labelReminder->setWordWrap(true);
  m_labelReminder->setFixedSize(kReminderSize);
  m_labelReminder->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  auto* backup = new QHBoxLayout;
  backup->setSpacing(14);
  backup->addWidget(m_buttonBackup, 0, Qt::AlignVCenter);
  backup->addWidget(m_labelReminder, 1);
  auto* hint = new QLabel(tr("Varmuuskopio kannattaa tallentaa muistitikulle tai muulle "
                             "ulkoisella tallennusvälineellä."),
                          m_center);
  hint->setObjectName(QStringLiteral("LabelBackupHint"));
  hint->setWordWrap(true);
  hint->setForegroundRole(QPalette::PlaceholderText);

  auto* layout = new QVBoxLayout(m_center);
  layout->setContentsMargins(28, 24, 28, 24);
  layout->setSpacing(16);
  layout->addLayout(header);
  layout->addWidget(Rule(m_center));
  layout->addLayout(figures);
  layout->addWidget(Rule(m_center));
  layout->addLayout(backup);
  layout->addWidget(hint);

  m_center->setFixedWidth(kCenterWidth);
  m_center->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  auto* shadow = new QGraphicsDropShadowEffect(m_center);
  shadow->setBlurRadius(28);
  shadow->setOffset(0, 3);
  shadow->setColor(QColor(0x1f, 0x2d, 0x38, 38));
  m_center->setGraphicsEffect(shadow);

  // Centred in the page while it fits, scrolled when it does not.
  auto* area = new QWidget;
  area->setObjectName(QStringLiteral("PanelFrontPageArea"));
  auto* centring = new QGridLayout(area);
  centring->setContentsMargins(16, 16, 16, 16);
  centring->addWidget(m_center, 1, 1);
  centring->setRowStretch(0, 1);
  centring->setRowStretch(2, 1);
  centring->setColumnStretch(0, 1);
  centring->setColumnStretch(2, 1);
  m_scroll->setObjectName(QStringLiteral("ScrollBoxFrontPage"));
  m_scroll->setFrameShape(QFrame::NoFrame);
  m_scroll->setWidgetResizable(true);
  // Neither the viewport nor the area paints a background, so the page's own background shows
  // around the card.
  m_scroll->viewport()->setAutoFillBackground(false);
  area->setAutoFillBackground(false);
  m_scroll->setWidget(area);
  auto* pageLayout = new QVBoxLayout(this);
  pageLayout->setContentsMargins(0, 0, 0, 0);
  pageLayout->addWidget(m_scroll);

  for (QLabel* link : {m_labelClientCount, m_labelInvoiceCount}) {
    DrawAsLink(link);
    // The page filters the labels' events; eventFilter turns their left clicks into signals.
    link->installEventFilter(this);
  }
  connect(m_buttonBackup, &QPushButton::clicked, this, &TFrontPage::BackupClicked);
}

TFrontPage::~TFrontPage() = default;

void TFrontPage::Enter(TPageNumber) {
  // The page number is not used: each entry reloads the statistics before showing them.
  m_statistics->Refresh();
  ShowFigures(*m_statistics);
}

void TFrontPage::ShowFigures(const TStatistics& statistics) {
  // The default locale formats the counts, for example with its own digit grouping.
  const QLocale locale;
  m_editClientCount->setText(locale.toString(statistics.ClientCount()));
  m_editLastClient->setText(DateOrEmpty(statistics.LastClientAdded()));
  m_editVisitCount->setText(locale.toString(statistics.VisitCount()));
  m_editLastVisit->setText(DateOrEmpty(statistics.LastVisit()));
  m_editInvoiceCount->setText(locale.toString(statistics.OpenInvoiceCount()));
}

void TFrontPage::ShowBackupReminder() {
  // Worked out from the last backup date, the database's creation date and today; the result
  // carries both the text and whether the backup is overdue.
  const TBackupReminder reminder =
      BackupReminder(m_database.LastBackupDate(), m_database.CreationDate(), KuvoClock::Today());
  m_overdue = reminder.overdue;
  m_labelReminder->setText(reminder.text);
  QPalette palette = m_labelReminder->palette();
  // The normal colour is set back explicitly, because the label keeps the warning colour from an
  // earlier call.
  palette.setColor(QPalette::WindowText, m_overdue
                                             ? KuvoStyle::Warning()
                                             : QApplication::palette().color(QPalette::WindowText));
  m_labelReminder->setPalette(palette);
}

bool TFrontPage::eventFilter(QObject* watched, QEvent* event) {
  // Acts on the release of the left button only, so a press that is dragged off and released
  // elsewhere does not count.
  if (event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    if (watched == m_labelClientCount) {
      emit ClientCountClicked();
      // Returning true consumes the release; every other event goes on to the base class.
      return true;
    }
    if (watched == m_labelInvoiceCount) {
      emit InvoiceCountClicked();
      return true;
    }
  }
  return TPagePanel::eventFilter(watched, event);
}
