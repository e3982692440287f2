#include "reportengine/ReportLayout.h"

#include "foundation/Clock.h"
#include "reportengine/ReportBarcode.h"
#include "reportengine/ReportExpression.h"
#include "reportengine/ReportFonts.h"
#include "reportengine/ReportTexts.h"

#include <QFontMetricsF>
#include <QRegularExpression>
#include <QSet>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <unordered_map>

EReportLayoutError::~EReportLayoutError() = default;

namespace {

// The least room a page must leave for data between its header and footer.
constexpr int kMinBodyHeight = 100;
// Problems listed once each, and not without end.
constexpr int kMaxProblems = 100;

int Ceil(double value) { return static_cast<int>(std::ceil(value - 1e-6)); }
int Round(double value) { return static_cast<int>(std::lround(value)); }

// Where a line of text starts in its box, given the room left over.
double AlignOffset(THorzAlign align, double free) {
  return align == haLeft ? 0.0 : align == haCenter ? free / 2.0 : free;
}

// A text object's font at one size: the style it prints with and the
// metrics it is measured with.
struct TTextFace {
  QFont font;
  std::unique_ptr<QFontMetricsF> metrics;
  int style = -1;
  double size = 0.0;        // points
  double lineHeight = 0.0;  // model units
  double ascent = 0.0;      // model units
};

// What never changes between outputs of one object: its compiled text and
// the styles and font it prints with (texts and barcodes: at its own size).
struct TObjectPrep {
  TReportTextTemplate text;
  const TTextFace* face = nullptr;
  int fillStyle = -1;
  int frameStyle = -1;
  int lineStyle = -1;
};

struct TTextLine {
  QString text;
  double width = 0.0;  // model units
  // A line printed smaller than its object to fit the box's width, on the
  // object's line pitch and baseline (so that the lines of neighbouring
  // columns stay level); nullptr: the object's face.
  const TTextFace* face = nullptr;
};

// Shrinking texts try sizes this far apart (points).
constexpr double kShrinkStep = 0.25;
// Measured lengths that differ by less than this (model units) are equal.
constexpr double kFitTolerance = 0.05;
const QChar kEllipsis(0x2026);

// One object of one band instance, measured.
struct TObjectInstance {
  const TReportObject* def = nullptr;
  const TObjectPrep* prep = nullptr;
  // Texts: the face the text prints with (smaller than the object's own
  // when it shrank to fit).
  const TTextFace* face = nullptr;
  std::uint16_t index = 0;
  bool visible = true;
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
  int designTop = 0;
  int designBottom = 0;
  std::vector<TTextLine> lines;
  // A part of a text split over pages starts at its first line.
  bool continued = false;
  bool hasPlaceholder = false;
  int image = -1;
  int barcode = -1;
  // A barcode that could not be made prints this instead.
  QString failure;

  int Top() const { return std::min(y, y + h); }
  int Bottom() const { return std::max(y, y + h); }
  double ContentHeight(size_t lineCount) const {
    return static_cast<double>(lineCount) * face->lineHeight + 2.0 * def->padding;
  }
  double TextOffset() const {
    if (continued || def->valign == vaTop) {
      return 0.0;
    }
    const double free = h - ContentHeight(lines.size());
    if (free <= 0) {
      return 0.0;
    }
    return def->valign == vaCenter ? free / 2.0 : free;
  }
  double LineTop(size_t line) const {
    return y + def->padding + TextOffset() + static_cast<double>(line) * face->lineHeight;
  }
};

struct TBandInstance {
  const TReportBand* band = nullptr;
  std::uint32_t row = 0;
  int height = 0;
  std::vector<TObjectInstance> objects;

  bool HasVisibleObjects() const {
    return std::any_of(objects.begin(), objects.end(),
                       [](const TObjectInstance& object) { return object.visible; });
  }
};

// The page-count marks left in texts until the last page is known.
struct TFixup {
  size_t page = 0;
  size_t item = 0;
  int boxLeft = 0;
  int boxWidth = 0;
  THorzAlign align = haLeft;
  int style = 0;
};

class TLayoutEngine;

// Names for expressions: the engine's own first, then the program's, each
// asked once per band instance.
class TLayoutValues : public TReportValueSource {
public:
  explicit TLayoutValues(TLayoutEngine& engine) : m_engine(engine) {}
  TReportValue Lookup(const QString& name, bool direct) override;
  void Reset() { m_cache.clear(); }

private:
  TLayoutEngine& m_engine;
  QHash<QString, TReportValue> m_cache;
};

class TLayoutEngine {
public:
  TLayoutEngine(const TReportLayoutInput& input, TPreparedReport& output, QStringList& problems)
      : m_in(input),
        m_def(input.definition),
        m_out(output),
        m_problems(problems),
        m_values(*this),
        m_today(KuvoClock::Today()) {}

  void Run();

  // Engine variables, for TLayoutValues.
  bool EngineValue(const QString& name, bool direct, TReportValue& value) const;
  void ProgramValue(const QString& name, TReportValue& value) const {
    if (m_in.values) {
      m_in.values(name, value);
    }
  }

private:
  // Preparation.
  void Prepare();
  void PrepareObject(const TReportObject& object);
  const TTextFace* Face(const TReportObject& object, double size);
  int TextStyle(const TReportFontSpec& font, const QColor& color, double ascent);
  int LineStyle(const QColor& color, int width);
  int AddStyle(const QString& key, const TPreparedStyle& style);
  void Problem(const QString& text);

  // Data.
  void RunData(const TReportBand& band);
  TBandInstance Evaluate(const TReportBand& band);
  void Measure(TObjectInstance& object, const QString& text);
  std::vector<TTextLine> Wrap(const TReportObject& def, const TTextFace& face, QString text,
                              bool& hasPlaceholder) const;
  void Fit(TObjectInstance& object, const QString& text);
  void Grow(TBandInstance& instance) const;
  int StoreImage(const QImage& image);
  int StoreBarcode(const QString& type, const QString& data, QString& error);

  // Pages.
  void StartPage();
  void FinishPage();
  void NewPage() {
    FinishPage();
    StartPage();
  }
  void PlaceBody(const TReportBand& band, TBandInstance* placed = nullptr);
  void PlaceAtBottom(const TReportBand& band);
  void Place(TBandInstance instance);
  void Emit(const TBandInstance& instance, int top);
  void EmitText(const TObjectInstance& object, std::uint32_t row, int left, int top);
  TPreparedItem Item(TPreparedItemKind kind, const TObjectInstance& object, std::uint32_t row,
                     int x, int y, int w, int h) const;
  int FindCut(const TBandInstance& instance, int available) const;
  void CutAt(TBandInstance& instance, int cut, bool force, TBandInstance& rest) const;
  size_t FittingLines(const TObjectInstance& object, int cut) const;
  double TextWidth(const TObjectInstance& object, const QString& text) const;
  void ApplyPageCount();

  // Keeping bands together.
  void BeginKeep();
  void EndKeep();
  bool RollBackKeep(int pendingHeight);

  const TReportLayoutInput& m_in;
  const TReportDefinition& m_def;
  TPreparedReport& m_out;
  QStringList& m_problems;
  TLayoutValues m_values;
  TDateTime m_today;
  TReportTextTemplate::TOptions m_textOptions;

  std::unordered_map<const TReportObject*, TObjectPrep> m_prep;
  // Text faces by their style (a style is one font at one size in one
  // colour).
  std::unordered_map<int, std::unique_ptr<TTextFace>> m_faces;
  QHash<const TReportBand*, int> m_bandIndex;
  QHash<QString, int> m_styleIndex;
  QHash<qint64, int> m_imageIndex;
  QHash<QString, int> m_barcodeIndex;
  QSet<QString> m_problemSet;

  const TReportBand* m_title = nullptr;
  const TReportBand* m_pageHeader = nullptr;
  const TReportBand* m_pageFooter = nullptr;
  const TReportBand* m_summary = nullptr;

  int m_page = -1;
  int m_y = 0;
  int m_bodyTop = 0;     // below the page header and repeated headers
  int m_bodyBottom = 0;  // above the page footer
  bool m_pageHasBody = false;
  std::optional<TBandInstance> m_footer;
  std::vector<TBandInstance> m_repeatHeaders;
  std::vector<int> m_lineNumbers;
  std::vector<TFixup> m_fixups;
  long long m_rowCount = 0;

  struct TKeep {
    int depth = 0;
    int armDepth = 0;  // the depth whose group set the mark
    bool live = false;  // still on the page where it began, and may move
    int page = 0;
    int y = 0;
    size_t items = 0;
    size_t texts = 0;
    size_t fixups = 0;
    std::vector<TBandInstance> placed;
  } m_keep;
  int m_pendingKeepWithNext = 0;
};

TReportValue TLayoutValues::Lookup(const QString& name, bool direct) {
  TReportValue value;
  if (m_engine.EngineValue(name, direct, value)) {
    return value;
  }
  const auto cached = m_cache.constFind(name);
  if (cached != m_cache.constEnd()) {
    return *cached;
  }
  m_engine.ProgramValue(name, value);
  m_cache.insert(name, value);
  return value;
}

bool TLayoutEngine::EngineValue(const QString& name, bool direct, TReportValue& value) const {
  if (name == QLatin1String("DATE")) {
    value.SetDate(m_today);
  } else if (name == QLatin1String("PAGE#")) {
    if (direct) {
      value.SetText(QString(kPageNumberMark));
    } else {
      value.SetInteger(m_page + 1);
    }
  } else if (name == QLatin1String("TOTALPAGES")) {
    value.SetText(QString(kPageCountMark));
  } else if (name == QLatin1String("LINE#")) {
    value.SetInteger(m_lineNumbers.empty() ? 0 : m_lineNumbers.back());
  } else {
    return false;
  }
  return true;
}

// Preparation -----------------------------------------------------------------

void TLayoutEngine::Problem(const QString& text) {
  if (m_problemSet.contains(text) || m_problems.size() >= kMaxProblems) {
    return;
  }
  m_problemSet.insert(text);
  m_problems.append(text);
}

int TLayoutEngine::AddStyle(const QString& key, const TPreparedStyle& style) {
  const auto found = m_styleIndex.constFind(key);
  if (found != m_styleIndex.constEnd()) {
    return *found;
  }
  const int index = static_cast<int>(m_out.styles.size());
  if (index > 0xFFFF) {
    throw EReportLayoutError(RptTr("Raportissa on liikaa eri tyylejä"));
  }
  m_out.styles.push_back(style);
  m_styleIndex.insert(key, index);
  return index;
}

int TLayoutEngine::TextStyle(const TReportFontSpec& font, const QColor& color, double ascent) {
  TPreparedStyle style;
  style.font = font;
  style.color = color;
  style.ascent = ascent;
  const QString key = QStringLiteral("t|%1|%2|%3%4%5|%6")
                          .arg(font.family)
                          .arg(font.size)
                          .arg(int(font.bold))
                          .arg(int(font.italic))
                          .arg(int(font.underline))
                          .arg(color.name(QColor::HexArgb));
  return AddStyle(key, style);
}

int TLayoutEngine::LineStyle(const QColor& color, int width) {
  TPreparedStyle style;
  style.color = color;
  style.lineWidth = width;
  return AddStyle(QStringLiteral("l|%1|%2").arg(color.name(QColor::HexArgb)).arg(width), style);
}

const TTextFace* TLayoutEngine::Face(const TReportObject& object, double size) {
  TReportFontSpec sized = object.font;
  sized.size = size;
  auto face = std::make_unique<TTextFace>();
  face->font = ReportFont(sized);
  face->metrics = std::make_unique<QFontMetricsF>(face->font, MeasureDevice());
  face->size = size;
  face->lineHeight = MeasureToUnits(face->metrics->lineSpacing());
  face->ascent = MeasureToUnits(face->metrics->ascent());
  face->style = TextStyle(sized, object.color, face->ascent);
  std::unique_ptr<TTextFace>& slot = m_faces[face->style];
  if (!slot) {
    slot = std::move(face);
  }
  return slot.get();
}

void TLayoutEngine::PrepareObject(const TReportObject& object) {
  TObjectPrep prep;
  if (object.kind == okText || object.kind == okBarcode) {
    prep.text = TReportTextTemplate(object.text);
    prep.face = Face(object, object.font.size);
  }
  if (object.background.isValid() && object.background.alpha() > 0) {
    prep.fillStyle = LineStyle(object.background, 0);
  }
  if (object.frameSides != 0) {
    prep.frameStyle = LineStyle(object.frameColor, object.frameWidth);
  }
  if (object.kind == okLine || object.kind == okRectangle || object.kind == okBarcode) {
    prep.lineStyle = LineStyle(object.color, object.lineWidth);
  }
  m_prep.emplace(&object, std::move(prep));
}

void TLayoutEngine::Prepare() {
  m_textOptions.markMissing = m_in.markMissing;
  m_out.Clear();
  m_out.title = m_def.title;
  m_out.pageWidth = m_def.page.Width();
  m_out.pageHeight = m_def.page.Height();
  int index = 0;
  ForEachBand(m_def.bands, [&](const TReportBand& band, int) {
    m_bandIndex.insert(&band, index++);
    for (const auto& object : band.objects) {
      PrepareObject(object);
    }
    if (band.type == btData && !band.dataset.isEmpty() &&
        !m_in.datasets.contains(band.dataset)) {
      Problem(QString(RptTr("Tietojoukkoa \"%1\" ei ole; kaista ei tulostu")).arg(band.dataset));
    }
  });
  for (const auto& band : m_def.bands) {
    const TReportBand** slot = band.type == btReportTitle     ? &m_title
                               : band.type == btPageHeader    ? &m_pageHeader
                               : band.type == btPageFooter    ? &m_pageFooter
                               : band.type == btReportSummary ? &m_summary
                                                              : nullptr;
    if (slot != nullptr && *slot == nullptr) {
      *slot = &band;
    }
  }
}

void TLayoutEngine::Run() {
  Prepare();
  StartPage();
  if (m_title != nullptr) {
    PlaceBody(*m_title);
  }
  for (const auto& band : m_def.bands) {
    if (band.type == btData) {
      RunData(band);
    }
  }
  if (m_summary != nullptr) {
    if (m_summary->atBottom) {
      PlaceAtBottom(*m_summary);
    } else {
      PlaceBody(*m_summary);
    }
  }
  while (m_keep.depth > 0) {
    EndKeep();
  }
  FinishPage();
  ApplyPageCount();
}

// Data --------------------------------------------------------------------------

void TLayoutEngine::RunData(const TReportBand& band) {
  const TReportDataset* dataset = nullptr;
  if (!band.dataset.isEmpty()) {
    const auto found = m_in.datasets.constFind(band.dataset);
    if (found == m_in.datasets.constEnd()) {
      return;
    }
    dataset = &*found;
    if (dataset->first) {
      dataset->first();
    }
    if (!dataset->eof || dataset->eof()) {
      return;
    }
  }
  const size_t repeatMark = m_repeatHeaders.size();
  for (const auto& child : band.children) {
    if (child.type == btHeader) {
      TBandInstance placed;
      PlaceBody(child, &placed);
      if (child.repeatOnEveryPage) {
        m_repeatHeaders.push_back(std::move(placed));
      }
    }
  }
  m_lineNumbers.push_back(0);
  for (;;) {
    ++m_lineNumbers.back();
    if (++m_rowCount > m_in.maxRows) {
      throw EReportLayoutError(
          QString(RptTr("Raportissa on liikaa rivejä (yli %1)")).arg(m_in.maxRows));
    }
    if (band.keepTogether) {
      BeginKeep();
    }
    PlaceBody(band);
    for (const auto& child : band.children) {
      if (child.type == btData) {
        RunData(child);
      }
    }
    if (band.keepTogether) {
      EndKeep();
    }
    if (dataset == nullptr) {
      break;
    }
    if (dataset->next) {
      dataset->next();
    }
    if (dataset->eof()) {
      break;
    }
  }
  m_lineNumbers.pop_back();
  m_repeatHeaders.resize(repeatMark);
  for (const auto& child : band.children) {
    if (child.type == btFooter) {
      PlaceBody(child);
    }
  }
}

TBandInstance TLayoutEngine::Evaluate(const TReportBand& band) {
  TBandInstance instance;
  instance.band = &band;
  instance.row = static_cast<std::uint32_t>(m_out.rows.size());
  m_out.rows.push_back({band.type, m_bandIndex.value(&band)});
  m_values.Reset();
  instance.height = band.height;
  instance.objects.reserve(band.objects.size());
  std::uint16_t index = 0;
  for (const auto& def : band.objects) {
    TObjectInstance object;
    object.def = &def;
    object.prep = &m_prep.at(&def);
    object.face = object.prep->face;
    object.index = index++;
    object.x = def.x;
    object.y = def.y;
    object.w = def.width;
    object.h = def.height;
    object.designTop = object.Top();
    object.designBottom = object.Bottom();
    QImage picture = def.picture;
    if (m_in.hook) {
      TReportObjectOutput output(def, def.picture);
      m_in.hook(output);
      object.visible = output.Visible();
      picture = output.Picture();
    }
    if (!object.visible) {
      instance.objects.push_back(std::move(object));
      continue;
    }
    switch (def.kind) {
      case okText: {
        QStringList errors;
        const QString text = object.prep->text.Evaluate(m_values, m_textOptions, &errors);
        for (const QString& error : errors) {
          Problem(QStringLiteral("%1: %2").arg(def.name.isEmpty() ? band.name : def.name, error));
        }
        Measure(object, text);
        break;
      }
      case okPicture:
        if (!picture.isNull()) {
          object.image = StoreImage(picture);
        }
        break;
      case okBarcode: {
        QStringList errors;
        const QString data = object.prep->text.Evaluate(m_values, m_textOptions, &errors);
        QString error;
        if (errors.isEmpty() && !data.isEmpty()) {
          object.barcode = StoreBarcode(def.barcodeType, data, error);
        }
        if (!errors.isEmpty()) {
          error = errors.front();
        }
        if (!error.isEmpty()) {
          object.failure = ExpressionErrorMarker(error);
          Problem(QStringLiteral("%1: %2").arg(def.name, error));
        }
        break;
      }
      case okLine:
      case okRectangle:
        break;
    }
    instance.objects.push_back(std::move(object));
  }
  Grow(instance);
  return instance;
}

void TLayoutEngine::Measure(TObjectInstance& object, const QString& text) {
  const TReportObject& def = *object.def;
  object.lines = Wrap(def, *object.face, text, object.hasPlaceholder);
  if (def.fit != tfOverflow) {
    Fit(object, text);
  }
  if (def.grow) {
    object.h = std::max(object.h, Ceil(object.ContentHeight(object.lines.size())));
  }
}

// The text's lines at the face, wrapped to the box's inner width when the
// object wraps; the paragraphs' line breaks are kept.
std::vector<TTextLine> TLayoutEngine::Wrap(const TReportObject& def, const TTextFace& face,
                                           QString text, bool& hasPlaceholder) const {
  std::vector<TTextLine> lines;
  if (text.isEmpty()) {
    return lines;
  }
  const double innerPixels = UnitsToMeasure(std::max(1, def.width - 2 * def.padding));
  const QStringList paragraphs =
      text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'))
          ? text.replace(QLatin1String("\r\n"), QLatin1String("\n"))
                .replace(QLatin1Char('\r'), QLatin1Char('\n'))
                .split(QLatin1Char('\n'))
          : QStringList{text};
  for (QString paragraph : paragraphs) {
    paragraph.replace(QLatin1Char('\t'), QLatin1Char(' '));
    const bool marks = paragraph.contains(kPageNumberMark) || paragraph.contains(kPageCountMark);
    hasPlaceholder = hasPlaceholder || marks;
    // Page marks are measured where they are placed; their lines do not
    // wrap.
    const double pixels = marks ? 0.0 : face.metrics->horizontalAdvance(paragraph);
    if (marks || !def.wordWrap || pixels <= innerPixels) {
      lines.push_back({paragraph, MeasureToUnits(pixels)});
      continue;
    }
    QTextLayout layout(paragraph, face.font, MeasureDevice());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setUseDesignMetrics(true);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLineWidth(innerPixels);
      QString part = paragraph.mid(line.textStart(), line.textLength());
      while (!part.isEmpty() && part.back().isSpace()) {
        part.chop(1);
      }
      lines.push_back({part, MeasureToUnits(line.naturalTextWidth())});
    }
    layout.endLayout();
  }
  return lines;
}

// A text that must stay inside its box: shrinking, it prints smaller until
// its lines fit the box's height (all of them, when the box does not grow)
// and each line its width, to the least size; what still does not fit is
// cut at the box, the last line shown or the cut line ending with an
// ellipsis. A box lower than one line still shows its first line.
void TLayoutEngine::Fit(TObjectInstance& object, const QString& text) {
  const TReportObject& def = *object.def;
  const double innerWidth = std::max(1, def.width - 2 * def.padding);
  const double innerHeight = def.height - 2.0 * def.padding;
  const bool shrink = def.fit == tfShrink;
  const double least = std::min(def.minSize, def.font.size);
  const auto fitsHeight = [&](const TObjectInstance& candidate) {
    return def.grow || static_cast<double>(candidate.lines.size()) * candidate.face->lineHeight <=
                           innerHeight + kFitTolerance;
  };
  double size = def.font.size;
  while (shrink && size > least && !fitsHeight(object)) {
    size = std::max(least, size - kShrinkStep);
    object.face = Face(def, size);
    object.lines = Wrap(def, *object.face, text, object.hasPlaceholder);
  }
  const auto widthAt = [](const TTextFace& face, const QString& line) {
    return MeasureToUnits(face.metrics->horizontalAdvance(line));
  };
  // Cuts the line to the width, ending it with an ellipsis; forced, the
  // ellipsis is added even when the line fits (lines were left out after
  // it).
  const auto cut = [&](TTextLine& line, const TTextFace& face, bool force) {
    const QString marked = force ? line.text + kEllipsis : line.text;
    line.text = widthAt(face, marked) <= innerWidth + kFitTolerance
                    ? marked
                    : face.metrics->elidedText(marked, Qt::ElideRight, UnitsToMeasure(innerWidth));
    line.width = widthAt(face, line.text);
  };
  if (!fitsHeight(object)) {
    const auto shown = std::max<size_t>(
        1, static_cast<size_t>((innerHeight + kFitTolerance) / object.face->lineHeight));
    if (object.lines.size() > shown) {
      object.lines.resize(shown);
      cut(object.lines.back(), *object.face, true);
    }
  }
  for (TTextLine& line : object.lines) {
    if (line.width <= innerWidth + kFitTolerance || line.text.contains(kPageNumberMark) ||
        line.text.contains(kPageCountMark)) {
      continue;
    }
    const TTextFace* face = object.face;
    if (shrink) {
      // The width is nearly proportional to the size: start from the size
      // that should just fit and step down from there.
      double lineSize =
          std::floor(face->size * innerWidth / line.width / kShrinkStep) * kShrinkStep;
      lineSize = std::clamp(lineSize, least, face->size);
      for (;;) {
        face = Face(def, lineSize);
        if (widthAt(*face, line.text) <= innerWidth + kFitTolerance || lineSize <= least) {
          break;
        }
        lineSize = std::max(least, lineSize - kShrinkStep);
      }
      line.face = face == object.face ? nullptr : face;
      line.width = widthAt(*face, line.text);
    }
    if (line.width > innerWidth + kFitTolerance) {
      cut(line, *face, false);
    }
  }
}

// Growing texts push down what lies below them: an object moves by the most
// that any object ending above its top has grown.
void TLayoutEngine::Grow(TBandInstance& instance) const {
  auto& objects = instance.objects;
  int growth = 0;
  int bottom = instance.band->height;
  bool grown = false;
  for (const auto& object : objects) {
    if (object.visible && object.Bottom() != object.designBottom) {
      grown = true;
    }
  }
  if (grown) {
    std::vector<size_t> order(objects.size());
    for (size_t i = 0; i < order.size(); ++i) {
      order[i] = i;
    }
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
      return objects[a].designTop < objects[b].designTop;
    });
    for (size_t i = 0; i < order.size(); ++i) {
      TObjectInstance& object = objects[order[i]];
      int shift = 0;
      for (size_t j = 0; j < i; ++j) {
        const TObjectInstance& above = objects[order[j]];
        if (above.visible && above.designBottom <= object.designTop) {
          shift = std::max(shift, above.Bottom() - above.designBottom);
        }
      }
      object.y += shift;
    }
  }
  for (const auto& object : objects) {
    if (object.visible) {
      growth = std::max(growth, object.Bottom() - object.designBottom);
      bottom = std::max(bottom, object.Bottom());
    }
  }
  instance.height = std::max(instance.band->height + growth, bottom);
  if (!grown) {
    return;
  }
  // Stretching objects keep their distance to the band's bottom edge.
  for (auto& object : objects) {
    if (object.def->stretch && object.visible && object.h >= 0) {
      const int target = instance.height - (instance.band->height - object.designBottom);
      if (target > object.Bottom()) {
        object.h = target - object.y;
      }
    }
  }
}

int TLayoutEngine::StoreImage(const QImage& image) {
  const auto found = m_imageIndex.constFind(image.cacheKey());
  if (found != m_imageIndex.constEnd()) {
    return *found;
  }
  const int index = static_cast<int>(m_out.images.size());
  m_out.images.push_back(image);
  m_imageIndex.insert(image.cacheKey(), index);
  return index;
}

int TLayoutEngine::StoreBarcode(const QString& type, const QString& data, QString& error) {
  const QString key = type + QLatin1Char('\n') + data;
  const auto found = m_barcodeIndex.constFind(key);
  if (found != m_barcodeIndex.constEnd()) {
    return *found;
  }
  TBarcodePattern pattern;
  if (!EncodeBarcode(type, data, pattern, error)) {
    return -1;
  }
  const int index = static_cast<int>(m_out.barcodes.size());
  m_out.barcodes.push_back(std::move(pattern));
  m_barcodeIndex.insert(key, index);
  return index;
}

// Pages -----------------------------------------------------------------------

void TLayoutEngine::StartPage() {
  if (static_cast<int>(m_out.pages.size()) >= m_in.maxPages) {
    throw EReportLayoutError(
        QString(RptTr("Raportissa on liikaa sivuja (yli %1)")).arg(m_in.maxPages));
  }
  m_out.pages.emplace_back();
  m_page = static_cast<int>(m_out.pages.size()) - 1;
  m_y = 0;
  m_pageHasBody = false;
  const bool first = m_page == 0;
  const int bodyHeight = m_def.page.BodyHeight();
  // The footer is measured first and its room kept free, so that nothing
  // placed later can overlap it.
  m_footer.reset();
  if (m_pageFooter != nullptr && (!first || m_pageFooter->printOnFirstPage)) {
    m_footer = Evaluate(*m_pageFooter);
  }
  m_bodyBottom = bodyHeight - (m_footer ? m_footer->height : 0);
  if (m_pageHeader != nullptr && (!first || m_pageHeader->printOnFirstPage)) {
    const TBandInstance header = Evaluate(*m_pageHeader);
    Emit(header, m_y);
    m_y += header.height;
  }
  if (m_bodyBottom - m_y < kMinBodyHeight) {
    throw EReportLayoutError(RptTr("Sivun ylä- ja alatunniste eivät jätä tilaa tiedoille"));
  }
  for (const auto& header : m_repeatHeaders) {
    if (m_y + header.height > m_bodyBottom - kMinBodyHeight) {
      break;
    }
    Emit(header, m_y);
    m_y += header.height;
  }
  m_bodyTop = m_y;
}

void TLayoutEngine::FinishPage() {
  if (m_footer) {
    Emit(*m_footer, m_bodyBottom);
  }
  // Finished pages are kept until the report goes; they hold no spare room.
  TPreparedPage& page = m_out.pages[static_cast<size_t>(m_page)];
  page.items.shrink_to_fit();
  page.texts.shrink_to_fit();
}

void TLayoutEngine::PlaceBody(const TReportBand& band, TBandInstance* placed) {
  if (band.startNewPage && m_pageHasBody) {
    m_keep.live = false;
    NewPage();
  }
  const bool keepWithNext = band.keepWithNext;
  if (keepWithNext) {
    BeginKeep();
    ++m_pendingKeepWithNext;
  }
  TBandInstance instance = Evaluate(band);
  if (placed != nullptr) {
    *placed = instance;
  }
  Place(std::move(instance));
  if (!keepWithNext) {
    while (m_pendingKeepWithNext > 0) {
      --m_pendingKeepWithNext;
      EndKeep();
    }
  }
}

void TLayoutEngine::PlaceAtBottom(const TReportBand& band) {
  // What the data placed stays on its page.
  m_keep.live = false;
  TBandInstance instance = Evaluate(band);
  if (m_pageHasBody && (band.startNewPage || instance.height > m_bodyBottom - m_y)) {
    NewPage();
  }
  m_y = std::max(m_y, m_bodyBottom - instance.height);
  Place(std::move(instance));
}

void TLayoutEngine::Place(TBandInstance instance) {
  for (;;) {
    const int available = m_bodyBottom - m_y;
    if (instance.height <= available) {
      if (m_keep.live) {
        m_keep.placed.push_back(instance);
      }
      Emit(instance, m_y);
      m_y += instance.height;
      m_pageHasBody = true;
      return;
    }
    if (RollBackKeep(instance.height)) {
      continue;
    }
    if (instance.band->allowSplit || !m_pageHasBody) {
      int cut = FindCut(instance, available);
      bool force = false;
      if (cut <= 0 && !m_pageHasBody) {
        // Nothing fits even on an empty page: cut where the page ends, so
        // that the band always moves on.
        cut = available;
        force = true;
      }
      if (cut > 0) {
        TBandInstance rest;
        CutAt(instance, cut, force, rest);
        m_keep.live = false;
        Emit(instance, m_y);
        m_y += instance.height;
        m_pageHasBody = true;
        if (!rest.HasVisibleObjects()) {
          return;
        }
        NewPage();
        instance = std::move(rest);
        continue;
      }
    }
    m_keep.live = false;
    NewPage();
  }
}

size_t TLayoutEngine::FittingLines(const TObjectInstance& object, int cut) const {
  size_t count = 0;
  while (count < object.lines.size() &&
         object.LineTop(count) + object.face->lineHeight <= cut + 0.5) {
    ++count;
  }
  return count;
}

// The lowest cut at or above available that splits no picture, barcode or
// text line; 0 or less when nothing of the band fits.
int TLayoutEngine::FindCut(const TBandInstance& instance, int available) const {
  int cut = available;
  bool changed = true;
  while (changed && cut > 0) {
    changed = false;
    for (const auto& object : instance.objects) {
      if (!object.visible || object.Top() >= cut || object.Bottom() <= cut) {
        continue;
      }
      int candidate = cut;
      switch (object.def->kind) {
        case okText:
          if (FittingLines(object, cut) == 0 && !object.lines.empty()) {
            candidate = object.Top();
          }
          break;
        case okPicture:
        case okBarcode:
          candidate = object.Top();
          break;
        case okLine:
        case okRectangle:
          break;
      }
      if (candidate < cut) {
        cut = candidate;
        changed = true;
      }
    }
  }
  return cut;
}

void TLayoutEngine::CutAt(TBandInstance& instance, int cut, bool force,
                          TBandInstance& rest) const {
  rest.band = instance.band;
  rest.row = instance.row;
  std::vector<TObjectInstance> first;
  int restBottom = instance.height - cut;
  // A split text's remaining lines start at the top of the new part and may
  // need more room than the box had left below the cut: what lay below the
  // text moves down by as much.
  struct TPush {
    int from = 0;
    int extra = 0;
  };
  std::vector<TPush> pushes;
  std::vector<size_t> tails;
  for (auto& object : instance.objects) {
    if (!object.visible) {
      continue;
    }
    const int top = object.Top();
    const int bottom = object.Bottom();
    if (bottom <= cut) {
      first.push_back(object);
      continue;
    }
    if (top >= cut) {
      object.y -= cut;
      restBottom = std::max(restBottom, object.Bottom());
      rest.objects.push_back(object);
      continue;
    }
    TObjectInstance head = object;
    TObjectInstance tail = object;
    head.h = cut - top;
    tail.y = 0;
    tail.h = bottom - cut;
    bool keepTail = true;
    switch (object.def->kind) {
      case okText: {
        size_t count = FittingLines(object, cut);
        if (force && count == 0) {
          count = std::min<size_t>(1, object.lines.size());
        }
        head.lines.assign(object.lines.begin(), object.lines.begin() + static_cast<long>(count));
        tail.lines.assign(object.lines.begin() + static_cast<long>(count), object.lines.end());
        // Both parts start at their first line; the remainder's box holds
        // the lines left.
        head.continued = true;
        tail.continued = true;
        const int needed = Ceil(tail.ContentHeight(tail.lines.size()));
        if (needed > tail.h) {
          pushes.push_back({tail.h, needed - tail.h});
          tail.h = needed;
        }
        keepTail = !tail.lines.empty();
        break;
      }
      case okPicture:
      case okBarcode:
        // Only when forced: the picture shrinks to the room left.
        keepTail = false;
        break;
      case okRectangle:
        break;
      case okLine: {
        // Split the segment where it crosses the cut.
        const double x1 = object.x;
        const double y1 = object.y;
        const double x2 = object.x + object.w;
        const double y2 = object.y + object.h;
        const double t = (cut - y1) / (y2 - y1);
        const int xm = Round(x1 + t * (x2 - x1));
        if (y1 < y2) {
          head.h = cut - object.y;
          head.w = xm - object.x;
          tail.x = xm;
          tail.y = 0;
          tail.w = Round(x2) - xm;
          tail.h = Round(y2) - cut;
        } else {
          // Drawn upwards: the end point is in the head part.
          head.x = xm;
          head.y = cut;
          head.w = Round(x2) - xm;
          head.h = Round(y2) - cut;
          tail.x = object.x;
          tail.y = object.y - cut;
          tail.w = xm - object.x;
          tail.h = -tail.y;
        }
        break;
      }
    }
    first.push_back(head);
    if (keepTail) {
      restBottom = std::max(restBottom, tail.Bottom());
      tails.push_back(rest.objects.size());
      rest.objects.push_back(tail);
    }
  }
  if (!pushes.empty()) {
    for (size_t i = 0; i < rest.objects.size(); ++i) {
      if (std::find(tails.begin(), tails.end(), i) != tails.end()) {
        continue;
      }
      TObjectInstance& object = rest.objects[i];
      int shift = 0;
      for (const TPush& push : pushes) {
        if (object.Top() >= push.from) {
          shift = std::max(shift, push.extra);
        }
      }
      object.y += shift;
      restBottom = std::max(restBottom, object.Bottom());
    }
  }
  instance.objects = std::move(first);
  instance.height = cut;
  rest.height = std::max(0, restBottom);
}

TPreparedItem TLayoutEngine::Item(TPreparedItemKind kind, const TObjectInstance& object,
                                  std::uint32_t row, int x, int y, int w, int h) const {
  TPreparedItem item;
  item.kind = kind;
  item.x = x;
  item.y = y;
  item.w = w;
  item.h = h;
  item.row = row;
  item.object = object.index;
  return item;
}

double TLayoutEngine::TextWidth(const TObjectInstance& object, const QString& text) const {
  return MeasureToUnits(object.face->metrics->horizontalAdvance(text));
}

void TLayoutEngine::EmitText(const TObjectInstance& object, std::uint32_t row, int left,
                             int top) {
  TPreparedPage& page = m_out.pages[static_cast<size_t>(m_page)];
  const TReportObject& def = *object.def;
  const int boxLeft = left + def.padding;
  const int boxWidth = def.width - 2 * def.padding;
  const QString pageNumber = QString::number(m_page + 1);
  for (size_t i = 0; i < object.lines.size(); ++i) {
    QString text = object.lines[i].text;
    double width = object.lines[i].width;
    const TTextFace& face = object.lines[i].face ? *object.lines[i].face : *object.face;
    bool countMark = false;
    if (object.hasPlaceholder) {
      text.replace(kPageNumberMark, pageNumber);
      countMark = text.contains(kPageCountMark);
      width = TextWidth(object, QString(text).replace(kPageCountMark, QStringLiteral("0")));
    }
    if (text.isEmpty()) {
      continue;
    }
    const double offset = AlignOffset(def.align, boxWidth - width);
    // A smaller line keeps the object's baseline.
    const double lineTop = top - object.y + object.LineTop(i) + object.face->ascent - face.ascent;
    TPreparedItem item = Item(pkText, object, row, Round(boxLeft + std::max(0.0, offset)),
                              Round(lineTop), Round(width), Round(face.lineHeight));
    if (def.align != haLeft && offset < 0) {
      item.x = Round(boxLeft + offset);
    }
    item.style = static_cast<std::uint16_t>(face.style);
    item.ref = static_cast<std::int32_t>(page.texts.size());
    if (countMark) {
      m_fixups.push_back({static_cast<size_t>(m_page), page.items.size(), boxLeft, boxWidth,
                          def.align, face.style});
    }
    page.texts.push_back(std::move(text));
    page.items.push_back(item);
  }
}

void TLayoutEngine::Emit(const TBandInstance& instance, int top) {
  TPreparedPage& page = m_out.pages[static_cast<size_t>(m_page)];
  const int originX = m_def.page.marginLeft;
  const int originY = m_def.page.marginTop + top;
  for (const auto& object : instance.objects) {
    if (!object.visible) {
      continue;
    }
    const TObjectPrep& prep = *object.prep;
    const int x = originX + object.x;
    const int y = originY + object.y;
    const auto push = [&](TPreparedItem item, int style, std::int32_t ref = 0) {
      item.row = instance.row;
      item.style = static_cast<std::uint16_t>(style);
      item.ref = ref;
      page.items.push_back(item);
    };
    if (object.def->kind == okLine) {
      push(Item(pkLine, object, 0, x, y, object.w, object.h), prep.lineStyle);
      continue;
    }
    if (prep.fillStyle >= 0) {
      push(Item(pkFill, object, 0, x, y, object.w, object.h), prep.fillStyle);
    }
    switch (object.def->kind) {
      case okText:
        EmitText(object, instance.row, x, y);
        break;
      case okPicture:
        if (object.image >= 0) {
          TPreparedItem item = Item(pkImage, object, 0, x, y, object.w, object.h);
          item.flags = static_cast<std::uint8_t>(object.def->scale);
          push(item, 0, object.image);
        }
        break;
      case okRectangle:
        push(Item(pkFrame, object, 0, x, y, object.w, object.h), prep.lineStyle, fsAll);
        break;
      case okBarcode:
        if (object.barcode >= 0) {
          int barHeight = object.h;
          // A two-dimensional code carries no line of text under it.
          if (object.def->barcodeShowText &&
              !m_out.barcodes[static_cast<size_t>(object.barcode)].IsTwoDimensional()) {
            const int textHeight = Round(prep.face->lineHeight);
            barHeight = std::max(1, object.h - textHeight);
            const QString& text = m_out.barcodes[static_cast<size_t>(object.barcode)].text;
            const double width = TextWidth(object, text);
            TPreparedItem item =
                Item(pkText, object, 0, Round(x + (object.w - width) / 2.0), y + barHeight,
                     Round(width), textHeight);
            item.ref = static_cast<std::int32_t>(page.texts.size());
            page.texts.push_back(text);
            push(item, prep.face->style, item.ref);
          }
          push(Item(pkBarcode, object, 0, x, y, object.w, barHeight), prep.lineStyle,
               object.barcode);
        } else if (!object.failure.isEmpty()) {
          TObjectInstance marker = object;
          marker.lines = {{object.failure, TextWidth(object, object.failure)}};
          EmitText(marker, instance.row, x, y);
        }
        break;
      case okLine:
        break;
    }
    if (prep.frameStyle >= 0) {
      push(Item(pkFrame, object, 0, x, y, object.w, object.h), prep.frameStyle,
           object.def->frameSides);
    }
  }
}

void TLayoutEngine::ApplyPageCount() {
  const QString count = QString::number(m_out.pages.size());
  for (const TFixup& fixup : m_fixups) {
    TPreparedPage& page = m_out.pages[fixup.page];
    TPreparedItem& item = page.items[fixup.item];
    QString& text = page.texts[static_cast<size_t>(item.ref)];
    text.replace(kPageCountMark, count);
    const TPreparedStyle& style = m_out.styles[static_cast<size_t>(fixup.style)];
    const QFontMetricsF metrics(ReportFont(style.font), MeasureDevice());
    const double width = MeasureToUnits(metrics.horizontalAdvance(text));
    item.x = Round(fixup.boxLeft + AlignOffset(fixup.align, fixup.boxWidth - width));
    item.w = Round(width);
  }
}

// Keeping together ------------------------------------------------------------
//
// A keep group marks where it began on its page. When a band of the group
// does not fit and the group did not begin at the top of the page, what the
// group placed is taken off the page and placed again on a new one, unless
// what it placed with that band would not fit on a new page either. A group
// that has once moved or spread over a page break stays where it is.

void TLayoutEngine::BeginKeep() {
  ++m_keep.depth;
  if (m_keep.live) {
    return;
  }
  // An inner group whose outer one can no longer move takes over the mark.
  m_keep.armDepth = m_keep.depth;
  const TPreparedPage& page = m_out.pages[static_cast<size_t>(m_page)];
  m_keep.live = true;
  m_keep.page = m_page;
  m_keep.y = m_y;
  m_keep.items = page.items.size();
  m_keep.texts = page.texts.size();
  m_keep.fixups = m_fixups.size();
  m_keep.placed.clear();
}

void TLayoutEngine::EndKeep() {
  if (m_keep.depth == 0) {
    return;
  }
  if (m_keep.depth-- == m_keep.armDepth) {
    m_keep.live = false;
    m_keep.placed.clear();
  }
}

bool TLayoutEngine::RollBackKeep(int pendingHeight) {
  // A group that would not fit on a fresh page either stays where it is:
  // moving it would only leave this page empty below the group's start.
  const bool fitsFreshPage = m_y - m_keep.y + pendingHeight <= m_bodyBottom - m_bodyTop;
  if (!m_keep.live || m_keep.page != m_page || m_keep.y <= m_bodyTop || !fitsFreshPage) {
    m_keep.live = false;
    return false;
  }
  m_keep.live = false;
  TPreparedPage& page = m_out.pages[static_cast<size_t>(m_page)];
  page.items.resize(m_keep.items);
  page.texts.resize(m_keep.texts);
  m_fixups.resize(m_keep.fixups);
  m_y = m_keep.y;
  std::vector<TBandInstance> placed = std::move(m_keep.placed);
  m_keep.placed.clear();
  NewPage();
  for (auto& instance : placed) {
    // A header that repeats on every page has just been printed by the new
    // page.
    const bool repeated = std::any_of(
        m_repeatHeaders.begin(), m_repeatHeaders.end(),
        [&](const TBandInstance& header) { return header.row == instance.row; });
    if (!repeated) {
      Place(std::move(instance));
    }
  }
  return true;
}

}  // namespace

void LayoutReport(const TReportLayoutInput& input, TPreparedReport& output,
                  QStringList& problems) {
  RegisterReportFonts();
  TLayoutEngine engine(input, output, problems);
  engine.Run();
}
