/*
 * Builds the pictures field: a fixed-width column of controls, then one panel per body chart, each
 * holding its drawing area, a hairline frame and a clear button. The pen colour and the draw or
 * erase mode are pushed to every area at once. The check marks report only the user's clicks;
 * SetChosen changes them silently. Arrange places only the chosen panels and sets the panel's
 * fixed size, so the owner calls it again after the choice changes, with FitsSideBySide deciding
 * the direction.
 */
#include "ui/visits/VisitPictures.h"

#include "foundation/Guarded.h"
#include "foundation/Messages.h"
#include "ui/main/KuvoStyle.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The controls column is this wide, and the first chart panel starts kControlsWidth + kGap from
// the left edge.
constexpr int kControlsWidth = 150;
constexpr int kGap = 8;
constexpr int kTop = 4;
// This is the vertical space between a picture's frame and its "Tyhjennä" button.
constexpr int kButtonGap = 6;

// Both tables are indexed by TBodyChart. The names become object names, and the captions are keys
// given to Msg.
const char* const kCheckNames[kBodyChartCount] = {"CheckBoxBodyImage1", "CheckBoxBodyImage2",
                                                  "CheckBoxBodyImage3"};
const char* const kCheckCaptions[kBodyChartCount] = {"rsbodyimage1", "rsbodyimage2",
                                                     "rsbodyimageblank"};

// A small square of the pen colour for the colour button.
QIcon ColourSwatch(const QColor& colour) {
  QPixmap pixmap(14, 14);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(KuvoStyle::Border().darker(140), 1));
  painter.setBrush(colour);
  // Offsetting by half a pixel puts the 1-pixel pen on pixel centres, so the 13×13 square fills
  // the 14×14 pixmap with a crisp edge.
  painter.drawRoundedRect(QRectF(0.5, 0.5, 13, 13), 3, 3);
  return QIcon(pixmap);
}

}  // namespace

TVisitPictures::TVisitPictures(QWidget* parent)
    : TKuvoPanel(parent),
      m_controls(new TKuvoPanel(this)),
      m_buttonDrawColor(new TKuvoButton(tr("Piirtoväri"), m_controls)),
      m_radioDraw(new QRadioButton(tr("Piirrä"), m_controls)),
      m_radioErase(new QRadioButton(tr("Pyyhi"), m_controls)) {
  setObjectName(QStringLiteral("PanelImages"));
  m_controls->setObjectName(QStringLiteral("PanelDrawingControls"));

  auto* group = new TKuvoGroupBox(Msg("rsimages"), m_controls);
  group->setObjectName(QStringLiteral("CheckGroupImages"));
  auto* groupLayout = new QVBoxLayout(group);
  groupLayout->setSpacing(4);
  for (int i = 0; i < kBodyChartCount; ++i) {
    auto* check = new QCheckBox(Msg(kCheckCaptions[i]), group);
    check->setObjectName(QString::fromLatin1(kCheckNames[i]));
    // clicked fires only on user action and not on setChecked, so filling the marks from settings
    // never emits ChoiceChanged.
    connect(check, &QCheckBox::clicked, this, &TVisitPictures::ChoiceChanged);
    groupLayout->addWidget(check);
    m_checks[i] = check;
  }

  m_buttonDrawColor->setObjectName(QStringLiteral("ButtonDrawColor"));
  m_buttonDrawColor->setAutoDefault(false);
  m_buttonDrawColor->setIcon(ColourSwatch(m_penColor));
  connect(m_buttonDrawColor, &QPushButton::clicked, this, &TVisitPictures::DrawColorClicked);

  m_radioDraw->setObjectName(QStringLiteral("RadioButtonDraw"));
  m_radioErase->setObjectName(QStringLiteral("RadioButtonErase"));
  m_radioDraw->setChecked(true);
  auto* modes = new QButtonGroup(this);
  modes->addButton(m_radioDraw);
  modes->addButton(m_radioErase);
  // toggled fires on both checking and unchecking "Pyyhi", so this one handler also returns every
  // area to drawing when "Piirrä" is chosen.
  connect(m_radioErase, &QRadioButton::toggled, this, Guarded([this](bool erase) {
            for (TBodyChartArea* area : m_areas) {
              area->SetMode(erase ? TBodyChartArea::dmErase : TBodyChartArea::dmDraw);
            }
          }));

  auto* controlsLayout = new QVBoxLayout(m_controls);
  controlsLayout->setContentsMargins(0, 0, 0, 0);
  controlsLayout->setSpacing(8);
  controlsLayout->addWidget(group);
  controlsLayout->addWidget(m_buttonDrawColor);
  controlsLayout->addWidget(m_radioDraw);
  controlsLayout->addWidget(m_radioErase);
  controlsLayout->addStretch();
  m_controls->setFixedWidth(kControlsWidth);
  // The column's height is fixed at its layout's preferred height, and Arrange uses that height as
  // the least bottom of the panel.
  m_controls->setFixedHeight(controlsLayout->sizeHint().height());

  for (int i = 0; i < kBodyChartCount; ++i) {
    const auto chart = static_cast<TBodyChart>(i);
    auto* panel = new TKuvoPanel(this);
    panel->setObjectName(QStringLiteral("PanelBodyImage%1").arg(i + 1));
    auto* area = new TBodyChartArea(chart, panel);
    area->setObjectName(QStringLiteral("ImageBody%1").arg(i + 1));
    // A hairline round the picture, which is white at its edges.
    auto* frame = new QFrame(panel);
    frame->setObjectName(QStringLiteral("FrameBodyImage%1").arg(i + 1));
    frame->setStyleSheet(QStringLiteral("#%1 { border: 1px solid %2; border-radius: 2px; }")
                             .arg(frame->objectName(), KuvoStyle::Border().name()));
    // The frame is 2 pixels larger than the area, and the area sits at (1,1), so a 200×300 area
    // gets a 202×302 frame with a 1-pixel border on each side.
    frame->setGeometry(0, 0, area->width() + 2, area->height() + 2);
    // The frame lies above the area but lets mouse events through, so strokes still reach the
    // area.
    frame->setAttribute(Qt::WA_TransparentForMouseEvents);
    area->move(1, 1);
    frame->raise();
    auto* clear = new TKuvoButton(tr("Tyhjennä"), panel);
    clear->setObjectName(QStringLiteral("ButtonClearImage%1").arg(i + 1));
    clear->setAutoDefault(false);
    clear->adjustSize();
    // Below a 300-pixel-high area, for example, the button's top is at 300 + 2 + 6 = 308.
    clear->move(1, area->height() + 2 + kButtonGap);
    connect(clear, &QPushButton::clicked, area, Guarded([area] { area->ClearDrawing(); }));
    panel->setFixedSize(area->width() + 2, clear->y() + clear->height());
    m_chartPanels[i] = panel;
    m_areas[i] = area;
    m_clearButtons[i] = clear;
  }
  Arrange(true);
}

bool TVisitPictures::Chosen(TBodyChart chart) const {
  return m_checks[chart]->isChecked();
}

void TVisitPictures::SetChosen(const std::array<bool, kBodyChartCount>& chosen) {
  for (int i = 0; i < kBodyChartCount; ++i) {
    // The blocker silences the check's signals, including toggled, while its mark is set.
    const QSignalBlocker blocker(m_checks[i]);
    m_checks[i]->setChecked(chosen[i]);
  }
}

void TVisitPictures::SetPenColor(const QColor& colour) {
  m_penColor = colour;
  m_buttonDrawColor->setIcon(ColourSwatch(colour));
  for (TBodyChartArea* area : m_areas) {
    area->SetPenColor(colour);
  }
}

bool TVisitPictures::StrokeInProgress() const {
  return std::any_of(m_areas.begin(), m_areas.end(),
                     [](const TBodyChartArea* area) { return area->StrokeInProgress(); });
}

bool TVisitPictures::FitsSideBySide(int visibleWidth) const {
  // With two chosen panels 202 pixels wide, right is 158 + 210 + 210 = 578, so they fit only if
  // the visible width is more than 578.
  int right = kControlsWidth + kGap;
  for (int i = 0; i < kBodyChartCount; ++i) {
    if (Chosen(static_cast<TBodyChart>(i))) {
      right += ChartPanel(static_cast<TBodyChart>(i))->width() + kGap;
    }
  }
  return right < visibleWidth;
}

void TVisitPictures::Arrange(bool sideBySide) {
  m_sideBySide = sideBySide;
  m_controls->move(0, kTop);
  const int left = kControlsWidth + kGap;
  int x = left;
  int y = kTop;
  // Starting from the controls column keeps the panel at least as wide and tall as that column,
  // even when no picture is chosen.
  int right = m_controls->width();
  int bottom = m_controls->y() + m_controls->height();
  for (int i = 0; i < kBodyChartCount; ++i) {
    QWidget* panel = ChartPanel(static_cast<TBodyChart>(i));
    // Hidden panels take no space, so the chosen ones close up in check order.
    if (!Chosen(static_cast<TBodyChart>(i))) {
      panel->hide();
      continue;
    }
    panel->move(x, y);
    panel->show();
    right = std::max(right, x + panel->width());
    bottom = std::max(bottom, y + panel->height());
    // Side by side, only x advances; stacked, x stays at left and y advances by each panel's
    // height plus kGap.
    if (sideBySide) {
      x += panel->width() + kGap;
    } else {
      y += panel->height() + kGap;
    }
  }
  // For two stacked panels 330 pixels high, the second starts at y = 4 + 330 + 8 = 342, so bottom
  // is 672 and the fixed height is 680.
  setFixedSize(right, bottom + kGap);
}
