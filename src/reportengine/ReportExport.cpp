/*
 * Writes a prepared report out as PDF, plain text, HTML or CSV, each format a filter object held
 * in one process-wide registry. The PDF filter paints every page through the report renderer onto
 * a PDF writer. The text and HTML filters build the whole file as a string and hand it to
 * WriteText. The CSV filter regroups the text items of data and header bands into rows. Every
 * filter reports failure by throwing EKuvoError through CannotWrite, and all output goes through
 * QSaveFile, so the target is replaced only when commit succeeds; lookups by name, caption or
 * extension walk the registry in registration order and return the first match.
 */
#include "reportengine/ReportExport.h"

#include "foundation/KuvoError.h"
#include "reportengine/ReportFonts.h"
#include "reportengine/ReportRender.h"
#include "reportengine/ReportTexts.h"

#include <QBuffer>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include <map>

namespace {

// Never returns: callers rely on the throw to skip commit, so QSaveFile's destructor discards the
// temporary file and the earlier file stays.
[[noreturn]] void CannotWrite(const QString& fileName, const QString& reason) {
  throw EKuvoError(QString(RptTr("Tiedostoon %1 ei voi kirjoittaa (%2)")).arg(fileName, reason));
}

// Text files go through a save file, so that a failed export never leaves a
// half-written file in place of an earlier one.
void WriteText(const QString& fileName, const QByteArray& bytes) {
  QSaveFile file(fileName);
  // Comparing write's count catches a short write; commit moves the temporary file over the
  // target, and every failure takes its reason from the same file object.
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
    CannotWrite(fileName, file.errorString());
  }
}

// Converts model units to a CSS length in millimetres with two decimals; for example 2.5 ×
// kUnitsPerMm units gives "2.50mm".
QString Mm(double units) { return QString::number(units / kUnitsPerMm, 'f', 2) + QLatin1String("mm"); }

QString HtmlEscape(const QString& text) { return text.toHtmlEscaped(); }

class TPdfFilter : public TReportExportFilter {
public:
  QString Name() const override { return QStringLiteral("PDF"); }
  QString Caption() const override { return QStringLiteral("Adobe Acrobat PDF "); }
  QString Mask() const override { return QStringLiteral("*.pdf"); }

  // Paints into a QSaveFile as well, so a failed export leaves any earlier file in place; fonts
  // are registered first so the painter finds the report's families.
  void Export(const TPreparedReport& report, const QString& fileName) const override {
    RegisterReportFonts();
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
      CannotWrite(fileName, file.errorString());
    }
    QPdfWriter writer(&file);
    const double width = report.pageWidth / static_cast<double>(kUnitsPerMm);
    const double height = report.pageHeight / static_cast<double>(kUnitsPerMm);
    // The size is always given with the shorter side as width and the orientation turns it, so a
    // 297 × 210 mm report becomes a landscape page with zero margins; FuzzyMatch lets a size close
    // to a standard one take that standard size.
    const QPageSize size(QSizeF(std::min(width, height), std::max(width, height)),
                         QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch);
    writer.setPageLayout(QPageLayout(size,
                                     width > height ? QPageLayout::Landscape
                                                    : QPageLayout::Portrait,
                                     QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    // With the writer at R dots per inch, scale maps each model unit to R / kUnitsPerInch device
    // dots for the renderer.
    writer.setResolution(static_cast<int>(kMeasureDpi));
    writer.setTitle(report.title);
    writer.setCreator(QStringLiteral("Kuvo"));
    QPainter painter;
    if (!painter.begin(&writer)) {
      CannotWrite(fileName, RptTr("tiedostoa ei voi avata"));
    }
    TReportPainter renderer(report);
    const double scale = writer.resolution() / kUnitsPerInch;
    // The writer already holds a first page once the painter begins, so newPage is called only
    // between pages; calling it for page 0 would leave a blank first page.
    for (int page = 0; page < report.PageCount(); ++page) {
      if (page > 0) {
        writer.newPage();
      }
      renderer.Render(painter, page, scale);
    }
    // The painter must end before commit so the writer finishes the document before the file
    // replaces the target.
    if (!painter.end() || !file.commit()) {
      CannotWrite(fileName, file.errorString());
    }
  }
};

class TTextFilter : public TReportExportFilter {
public:
  QString Name() const override { return QStringLiteral("TXT"); }
  QString Caption() const override { return RptTr("Tekstitiedosto"); }
  QString Mask() const override { return QStringLiteral("*.txt"); }

  // Pages are separated by a form feed with none after the last, and the text is stored as UTF-8
  // without a byte order mark.
  void Export(const TPreparedReport& report, const QString& fileName) const override {
    QString text;
    for (int page = 0; page < report.PageCount(); ++page) {
      if (page > 0) {
        text += QLatin1Char('\f');
      }
      text += report.PageText(page);
    }
    WriteText(fileName, text.toUtf8());
  }
};

class THtmlFilter : public TReportExportFilter {
public:
  QString Name() const override { return QStringLiteral("HTML"); }
  QString Caption() const override { return RptTr("HTML-tiedosto"); }
  QString Mask() const override { return QStringLiteral("*.html"); }

  // Each page becomes a div of the report's page size holding an SVG for graphics and absolutely
  // placed paragraphs for texts; the break-after rules start each page on a new sheet when
  // printed.
  void Export(const TPreparedReport& report, const QString& fileName) const override {
    QString html;
    html += QStringLiteral(
                "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>") +
            HtmlEscape(report.title) +
            QStringLiteral(
                "</title>\n<style>\n"
                "body{background:#e0e0e0;margin:0;padding:8mm 0}\n"
                ".page{position:relative;margin:0 auto 8mm;background:#fff;color:#000;"
                "overflow:hidden;break-after:page;page-break-after:always}\n"
                ".page:last-child{break-after:auto;page-break-after:auto}\n"
                ".page svg{position:absolute;left:0;top:0}\n"
                ".t{position:absolute;white-space:pre;margin:0}\n"
                "@media print{body{background:none;padding:0}.page{margin:0}}\n"
                "</style>\n</head>\n<body>\n");
    for (int index = 0; index < report.PageCount(); ++index) {
      WritePage(report, index, html);
    }
    html += QStringLiteral("</body>\n</html>\n");
    WriteText(fileName, html.toUtf8());
  }

private:
  // Embeds the image as a PNG data URL, so the HTML file needs no side files.
  static QString ImageData(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64());
  }

  // Two passes over the page's items: the first writes every non-text item into the SVG, the
  // second writes the texts after it, so they lie above the graphics.
  static void WritePage(const TPreparedReport& report, int index, QString& html) {
    const TPreparedPage& page = report.pages[static_cast<size_t>(index)];
    html += QStringLiteral("<div class=\"page\" style=\"width:%1;height:%2\">\n")
                .arg(Mm(report.pageWidth), Mm(report.pageHeight));
    // Graphics in one drawing in model units, texts above it as text.
    html += QStringLiteral(
                "<svg width=\"%1\" height=\"%2\" viewBox=\"0 0 %3 %4\" "
                "xmlns=\"http://www.w3.org/2000/svg\">\n")
                .arg(Mm(report.pageWidth), Mm(report.pageHeight))
                .arg(report.pageWidth)
                .arg(report.pageHeight);
    // Coordinates are written as raw model units; the viewBox maps them onto the millimetre size
    // given to the SVG.
    for (const auto& item : page.items) {
      const TPreparedStyle& style = report.styles[item.style];
      const QString color = style.color.name();
      switch (item.kind) {
        case pkFill:
          html += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\"%5\"/>\n")
                      .arg(item.x)
                      .arg(item.y)
                      .arg(item.w)
                      .arg(item.h)
                      .arg(color);
          break;
        case pkFrame: {
          const int x2 = item.x + item.w;
          const int y2 = item.y + item.h;
          const auto line = [&](int ax, int ay, int bx, int by) {
            html += QStringLiteral(
                        "<line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\" stroke=\"%5\" "
                        "stroke-width=\"%6\" stroke-linecap=\"square\"/>\n")
                        .arg(ax)
                        .arg(ay)
                        .arg(bx)
                        .arg(by)
                        .arg(color)
                        .arg(style.lineWidth);
          };
          // For a frame item.ref holds side flags; each set bit draws one side as its own line,
          // and the square caps extend each end by half the stroke width so adjoining sides meet
          // at the corners.
          if (item.ref & fsLeft) line(item.x, item.y, item.x, y2);
          if (item.ref & fsTop) line(item.x, item.y, x2, item.y);
          if (item.ref & fsRight) line(x2, item.y, x2, y2);
          if (item.ref & fsBottom) line(item.x, y2, x2, y2);
          break;
        }
        case pkLine:
          html += QStringLiteral(
                      "<line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\" stroke=\"%5\" "
                      "stroke-width=\"%6\" stroke-linecap=\"square\"/>\n")
                      .arg(item.x)
                      .arg(item.y)
                      .arg(item.x + item.w)
                      .arg(item.y + item.h)
                      .arg(color)
                      .arg(style.lineWidth);
          break;
        case pkImage: {
          // psStretch fills the box and may distort the image; any other flag keeps the aspect
          // ratio, fitted and centred in the box.
          const char* aspect = item.flags == psStretch ? "none" : "xMidYMid meet";
          html += QStringLiteral(
                      "<image x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" "
                      "preserveAspectRatio=\"%5\" href=\"%6\"/>\n")
                      .arg(item.x)
                      .arg(item.y)
                      .arg(item.w)
                      .arg(item.h)
                      .arg(QLatin1String(aspect))
                      .arg(ImageData(report.images[static_cast<size_t>(item.ref)]));
          break;
        }
        case pkBarcode: {
          const TBarcodePattern& pattern = report.barcodes[static_cast<size_t>(item.ref)];
          // Squares become module-sized rects and bars span the item's full height; with module 3,
          // a bar at left 10 and width 2 becomes a rect at item.x + 30, 6.00 units wide.
          const double module = pattern.ModuleSize(item.w, item.h);
          for (const QRectF& square : pattern.squares) {
            html += QStringLiteral(
                        "<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%3\" fill=\"%4\"/>\n")
                        .arg(item.x + square.left() * module, 0, 'f', 2)
                        .arg(item.y + square.top() * module, 0, 'f', 2)
                        .arg(module, 0, 'f', 2)
                        .arg(color);
          }
          for (const auto& [left, width] : pattern.bars) {
            html += QStringLiteral(
                        "<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\"%5\"/>\n")
                        .arg(item.x + left * module, 0, 'f', 2)
                        .arg(item.y)
                        .arg(width * module, 0, 'f', 2)
                        .arg(item.h)
                        .arg(color);
          }
          break;
        }
        case pkText:
          break;
      }
    }
    html += QStringLiteral("</svg>\n");
    for (const auto& item : page.items) {
      if (item.kind != pkText) {
        continue;
      }
      const TPreparedStyle& style = report.styles[item.style];
      // Position and line height come from the item's box in millimetres; the font size is in
      // points.
      QString css = QStringLiteral("left:%1;top:%2;line-height:%3;font-family:'%4';font-size:%5pt")
                        .arg(Mm(item.x), Mm(item.y), Mm(item.h), style.font.family)
                        .arg(style.font.size);
      if (style.font.bold) css += QStringLiteral(";font-weight:bold");
      if (style.font.italic) css += QStringLiteral(";font-style:italic");
      if (style.font.underline) css += QStringLiteral(";text-decoration:underline");
      // Colour is written only when it is not black.
      if (style.color != QColor(Qt::black)) css += QStringLiteral(";color:") + style.color.name();
      html += QStringLiteral("<p class=\"t\" style=\"%1\">%2</p>\n")
                  .arg(css, HtmlEscape(page.texts[static_cast<size_t>(item.ref)]));
    }
    html += QStringLiteral("</div>\n");
  }
};

class TCsvFilter : public TReportExportFilter {
public:
  QString Name() const override { return QStringLiteral("CSV"); }
  QString Caption() const override { return RptTr("CSV-tiedosto"); }
  QString Mask() const override { return QStringLiteral("*.csv"); }

  // One line per band instance of a data band or its header, in print
  // order; one field per text object, left to right, its lines joined by
  // a blank even when the text continues on the next page.
  void Export(const TPreparedReport& report, const QString& fileName) const override {
    // A cell keeps the x of the first fragment seen for its object; that x orders the row's
    // fields.
    struct TCell {
      int x = 0;
      QString text;
    };
    std::vector<std::uint32_t> order;
    // Rows are keyed by item.row and cells by item.object; order records each row's first
    // appearance, so output follows print order although the maps sort by id.
    std::map<std::uint32_t, std::map<std::uint16_t, TCell>> rows;
    for (const auto& page : report.pages) {
      for (const auto& item : page.items) {
        // Items whose row index lies outside report.rows are skipped, as are texts of bands other
        // than data and header.
        if (item.kind != pkText || item.row >= report.rows.size()) {
          continue;
        }
        const TReportBandType type = report.rows[item.row].type;
        if (type != btData && type != btHeader) {
          continue;
        }
        auto [row, created] = rows.try_emplace(item.row);
        if (created) {
          order.push_back(item.row);
        }
        // A further fragment of the same object, another line or its continuation on a later page,
        // is appended after a blank; x stays that of the first fragment.
        auto [cell, fresh] = row->second.try_emplace(item.object);
        if (fresh) {
          cell->second.x = item.x;
        } else {
          cell->second.text += QLatin1Char(' ');
        }
        cell->second.text += page.texts[static_cast<size_t>(item.ref)];
      }
    }
    QString csv;
    for (const std::uint32_t rowId : order) {
      std::vector<TCell> cells;
      for (const auto& [object, cell] : rows[rowId]) {
        cells.push_back(cell);
      }
      // stable_sort keeps the object-id order among cells with equal x.
      std::stable_sort(cells.begin(), cells.end(),
                       [](const TCell& a, const TCell& b) { return a.x < b.x; });
      QStringList fields;
      for (const auto& cell : cells) {
        fields.append(Quote(cell.text));
      }
      // Fields are separated by semicolons and rows end in CRLF; a row holds only its own cells,
      // with no empty fields for columns other rows have.
      csv += fields.join(QLatin1Char(';')) + QStringLiteral("\r\n");
    }
    // With a byte order mark, so that spreadsheets read UTF-8.
    WriteText(fileName, QByteArray("\xEF\xBB\xBF") + csv.toUtf8());
  }

private:
  // Quotes a field only when it holds a semicolon, quote or line break, doubling inner quotes:
  // a"b;c becomes "a""b;c".
  static QString Quote(const QString& text) {
    if (!text.contains(QLatin1Char(';')) && !text.contains(QLatin1Char('"')) &&
        !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r'))) {
      return text;
    }
    return QLatin1Char('"') + QString(text).replace(QLatin1String("\""), QLatin1String("\"\"")) +
           QLatin1Char('"');
  }
};

// Built on first use, so the built-in four always come first and RegisterReportExportFilter
// appends after them; returned filter pointers stay valid as the registry grows, since the
// unique_ptrs own the filters.
std::vector<std::unique_ptr<TReportExportFilter>>& Registry() {
  static std::vector<std::unique_ptr<TReportExportFilter>> filters = [] {
    std::vector<std::unique_ptr<TReportExportFilter>> list;
    list.push_back(std::make_unique<TPdfFilter>());
    list.push_back(std::make_unique<TTextFilter>());
    list.push_back(std::make_unique<THtmlFilter>());
    list.push_back(std::make_unique<TCsvFilter>());
    return list;
  }();
  return filters;
}

}  // namespace

TReportExportFilter::~TReportExportFilter() = default;

QString TReportExportFilter::DialogFilter() const {
  return Caption() + QStringLiteral(" (") + Mask() + QLatin1Char(')');
}

const std::vector<std::unique_ptr<TReportExportFilter>>& ReportExportFilters() {
  return Registry();
}

void RegisterReportExportFilter(std::unique_ptr<TReportExportFilter> filter) {
  Registry().push_back(std::move(filter));
}

const TReportExportFilter* FindReportExportFilter(const QString& name) {
  for (const auto& filter : Registry()) {
    // The trimmed comparison lets "Adobe Acrobat PDF" match the PDF caption despite its trailing
    // blank.
    if (name.compare(filter->Name(), Qt::CaseInsensitive) == 0 ||
        name == filter->DialogFilter() || name == filter->Caption() ||
        name.trimmed() == filter->Caption().trimmed()) {
      return filter.get();
    }
  }
  return nullptr;
}

const TReportExportFilter* ReportExportFilterForFile(const QString& fileName) {
  // suffix is the text after the last dot: "report.final.PDF" gives "PDF", matched
  // case-insensitively against "*.pdf"; a name without a dot gives "*.", which matches no built-in
  // mask.
  const QString suffix = QFileInfo(fileName).suffix();
  for (const auto& filter : Registry()) {
    if (filter->Mask().compare(QStringLiteral("*.") + suffix, Qt::CaseInsensitive) == 0) {
      return filter.get();
    }
  }
  return nullptr;
}

QStringList ReportExportDialogFilters() {
  QStringList filters;
  for (const auto& filter : Registry()) {
    filters.append(filter->DialogFilter());
  }
  return filters;
}
