#include "foundation/Clock.h"
#include "reportengine/Report.h"
#include "reportengine/ReportLayout.h"
#include "reportengine/ReportXml.h"
#include "tests/reportengine/ReportTestData.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

std::string S(const QString& text) { return text.toStdString(); }

// The default page: A4 with 15 mm margins leaves 267 mm for bands.
constexpr int kTop = 150;
constexpr int kBody = 2670;

QString RowText(int row) { return QStringLiteral("Rivi %1").arg(row); }

// A report whose data band prints "Rivi n" for each row of "Rows".
struct TListReport {
  TReport report;
  TTestData data;
  TReportDefinition definition;

  explicit TListReport(int rows, int bandHeight) {
    data.Add(report, QStringLiteral("Rows"), rows);
    report.SetValueHandler([this](const QString& name, TReportValue& value) {
      if (name == QLatin1String("Row")) {
        value.SetInteger(data.Cursor(QStringLiteral("Rows")) + 1);
      }
    });
    TReportBand band = MakeBand(btData, bandHeight, QStringLiteral("Rows"));
    band.objects.push_back(
        MakeText(QStringLiteral("RowText"), 0, 0, 1000, 50, QStringLiteral("Rivi [Row]")));
    definition.bands.push_back(band);
  }

  const TPreparedReport& Prepare() {
    report.SetDefinition(definition);
    EXPECT_TRUE(report.Prepare()) << S(report.PrepareError());
    return report.Prepared();
  }
};

// The page each "Rivi n" landed on, in order.
std::vector<int> RowPages(const TPreparedReport& prepared, int rows) {
  std::vector<int> pages;
  for (int row = 1; row <= rows; ++row) {
    for (int page = 0; page < prepared.PageCount(); ++page) {
      if (FindText(prepared, page, RowText(row)) != nullptr) {
        pages.push_back(page);
        break;
      }
    }
  }
  return pages;
}

// Every item of every page lies inside the page's printing area and above
// the footer's top edge (when a footer is given).
void ExpectInsideBody(const TPreparedReport& prepared, int footerTop = kTop + kBody) {
  for (int page = 0; page < prepared.PageCount(); ++page) {
    for (const auto& item : prepared.pages[static_cast<size_t>(page)].items) {
      if (item.row < prepared.rows.size() &&
          prepared.rows[item.row].type == btPageFooter) {
        continue;
      }
      EXPECT_GE(item.y, kTop) << "page " << page;
      EXPECT_LE(item.y + item.h, footerTop) << "page " << page;
    }
  }
}

// A band that does not fit moves whole to the next page; rows fill pages in
// order and no empty page is left at the end, even when the last row fills
// the page exactly.
TEST(ReportLayout, BandsMoveToNextPage) {
  struct {
    int rows;
    int height;
    int pages;
  } cases[] = {{10, 500, 2}, {5, 534, 1}, {6, 534, 2}, {0, 500, 1}, {12, 445, 2}};
  for (const auto& c : cases) {
    TListReport list(c.rows, c.height);
    const TPreparedReport& prepared = list.Prepare();
    EXPECT_EQ(prepared.PageCount(), c.pages) << c.rows << " x " << c.height;
    const std::vector<int> pages = RowPages(prepared, c.rows);
    ASSERT_EQ(static_cast<int>(pages.size()), c.rows);
    const int perPage = kBody / c.height;
    for (int row = 0; row < c.rows; ++row) {
      EXPECT_EQ(pages[static_cast<size_t>(row)], row / perPage) << "row " << row;
    }
    ExpectInsideBody(prepared);
    if (c.rows > perPage) {
      // The first row of the second page starts at the top of its body.
      const TPreparedItem* first = FindText(prepared, 1, RowText(perPage + 1));
      ASSERT_NE(first, nullptr);
      EXPECT_LT(first->y - kTop, 20);
    }
  }
}

// A growing text taller than the room left splits at a line and continues
// on the next pages; every line prints once, in order, nothing below the
// page body.
TEST(ReportLayout, LongTextSplitsAtLines) {
  for (const bool allowSplit : {true, false}) {
    TReport report;
    TReportDefinition definition;
    TReportBand title = MakeBand(btReportTitle, 2000);
    title.objects.push_back(MakeText(QStringLiteral("Top"), 0, 0, 500, 50, QStringLiteral("Alku")));
    definition.bands.push_back(title);
    QStringList lines;
    for (int i = 1; i <= 150; ++i) {
      lines.append(QStringLiteral("Rivi %1").arg(i));
    }
    TReportBand band = MakeBand(btData, 100);
    band.allowSplit = allowSplit;
    band.objects.push_back(
        MakeText(QStringLiteral("Long"), 0, 0, 1000, 50, lines.join(QLatin1Char('\n')), true));
    band.objects.push_back(
        MakeText(QStringLiteral("After"), 0, 50, 1000, 50, QStringLiteral("Loppu")));
    definition.bands.push_back(band);
    report.SetDefinition(definition);
    ASSERT_TRUE(report.Prepare());
    const TPreparedReport& prepared = report.Prepared();
    ASSERT_GE(prepared.PageCount(), 3);
    QStringList printed;
    for (int page = 0; page < prepared.PageCount(); ++page) {
      printed += PageTexts(prepared, page);
    }
    QStringList expected = QStringList{QStringLiteral("Alku")} + lines;
    expected.append(QStringLiteral("Loppu"));
    EXPECT_EQ(S(printed.join(QLatin1Char('|'))), S(expected.join(QLatin1Char('|'))));
    ExpectInsideBody(prepared);
    // Split at once below the title, or moved to a fresh page first.
    EXPECT_EQ(FindText(prepared, 0, QStringLiteral("Rivi 1")) != nullptr, allowSplit);
    // What follows the text comes right below its last line.
    const int last = prepared.PageCount() - 1;
    const TPreparedItem* after = FindText(prepared, last, QStringLiteral("Loppu"));
    const TPreparedItem* lastLine = FindText(prepared, last, QStringLiteral("Rivi 150"));
    ASSERT_NE(after, nullptr);
    ASSERT_NE(lastLine, nullptr);
    EXPECT_GE(after->y, lastLine->y + lastLine->h);
    EXPECT_LT(after->y, lastLine->y + lastLine->h + 30);
  }
}

// Page header and footer print on every page; the footer's room is kept
// free so no band overlaps it, and page numbers and the page count are
// filled in.
TEST(ReportLayout, HeadersAndFootersOnEveryPage) {
  TListReport list(100, 100);
  TReportBand header = MakeBand(btPageHeader, 150);
  header.objects.push_back(MakeText(QStringLiteral("H"), 0, 0, 1000, 50, QStringLiteral("Otsikko")));
  TReportBand footer = MakeBand(btPageFooter, 200);
  TReportObject number = MakeText(QStringLiteral("F"), 0, 100, 1800, 50,
                                  QStringLiteral("Sivu [PAGE#] / [TOTALPAGES]"));
  number.align = haRight;
  footer.objects.push_back(number);
  list.definition.bands.insert(list.definition.bands.begin(), header);
  list.definition.bands.push_back(footer);
  const TPreparedReport& prepared = list.Prepare();
  // (2670 - 150 - 200) / 100 = 23 rows a page.
  ASSERT_EQ(prepared.PageCount(), 5);
  const int footerTop = kTop + kBody - 200;
  ExpectInsideBody(prepared, footerTop);
  for (int page = 0; page < prepared.PageCount(); ++page) {
    const QStringList texts = PageTexts(prepared, page);
    EXPECT_EQ(S(texts.front()), "Otsikko");
    const QString pageText = QStringLiteral("Sivu %1 / 5").arg(page + 1);
    const TPreparedItem* item = FindText(prepared, page, pageText);
    ASSERT_NE(item, nullptr) << S(texts.join(QLatin1Char('|')));
    EXPECT_EQ(item->y, footerTop + 100 + 5);
    // Right-aligned after the count was filled in.
    EXPECT_NEAR(item->x + item->w, 150 + 1800 - 5, 2);
  }
  EXPECT_EQ(RowPages(prepared, 100)[23], 1);
}

// A page header or footer with printOnFirstPage off is left off page one.
TEST(ReportLayout, HeaderNotOnFirstPage) {
  TListReport list(40, 100);
  TReportBand header = MakeBand(btPageHeader, 100);
  header.printOnFirstPage = false;
  header.objects.push_back(MakeText(QStringLiteral("H"), 0, 0, 1000, 50, QStringLiteral("Jatkuu")));
  list.definition.bands.push_back(header);
  const TPreparedReport& prepared = list.Prepare();
  ASSERT_EQ(prepared.PageCount(), 2);
  EXPECT_EQ(FindText(prepared, 0, QStringLiteral("Jatkuu")), nullptr);
  EXPECT_NE(FindText(prepared, 1, QStringLiteral("Jatkuu")), nullptr);
}

// A nested detail dataset is started again for every master row, and its
// rows print under their own master.
TEST(ReportLayout, NestedDetailsRestartPerMaster) {
  TReport report;
  TTestData data;
  const std::vector<int> detailCounts{2, 0, 3};
  data.Add(report, QStringLiteral("Masters"), 3);
  data.Add(report, QStringLiteral("Details"), [&] {
    return detailCounts[static_cast<size_t>(data.Cursor(QStringLiteral("Masters")))];
  });
  data.Add(report, QStringLiteral("Subs"), 2);
  report.SetValueHandler([&](const QString& name, TReportValue& value) {
    if (name == QLatin1String("M")) {
      value.SetInteger(data.Cursor(QStringLiteral("Masters")) + 1);
    } else if (name == QLatin1String("D")) {
      value.SetInteger(data.Cursor(QStringLiteral("Details")) + 1);
    } else if (name == QLatin1String("S")) {
      value.SetInteger(data.Cursor(QStringLiteral("Subs")) + 1);
    }
  });
  TReportDefinition definition;
  TReportBand master = MakeBand(btData, 60, QStringLiteral("Masters"));
  master.objects.push_back(MakeText(QStringLiteral("M"), 0, 0, 500, 50, QStringLiteral("M[M]")));
  TReportBand detail = MakeBand(btData, 60, QStringLiteral("Details"));
  detail.objects.push_back(
      MakeText(QStringLiteral("D"), 0, 0, 500, 50, QStringLiteral("D[M].[D]/[LINE#]")));
  TReportBand sub = MakeBand(btData, 60, QStringLiteral("Subs"));
  sub.objects.push_back(MakeText(QStringLiteral("S"), 0, 0, 500, 50, QStringLiteral("S[D].[S]")));
  TReportBand detailHeader = MakeBand(btHeader, 60);
  detailHeader.objects.push_back(MakeText(QStringLiteral("DH"), 0, 0, 500, 50, QStringLiteral("DH")));
  TReportBand detailFooter = MakeBand(btFooter, 60);
  detailFooter.objects.push_back(MakeText(QStringLiteral("DF"), 0, 0, 500, 50, QStringLiteral("DF")));
  detail.children = {detailHeader, sub, detailFooter};
  master.children = {detail};
  definition.bands.push_back(master);
  report.SetDefinition(definition);
  ASSERT_TRUE(report.Prepare());
  EXPECT_EQ(S(PageTexts(report.Prepared(), 0).join(QLatin1Char(' '))),
            "M1 DH D1.1/1 S1.1 S1.2 D1.2/2 S2.1 S2.2 DF M2 "
            "M3 DH D3.1/1 S1.1 S1.2 D3.2/2 S2.1 S2.2 D3.3/3 S3.1 S3.2 DF");
  EXPECT_EQ(data.Table(QStringLiteral("Details")).firsts, 3);
  EXPECT_EQ(data.Table(QStringLiteral("Subs")).firsts, 5);
}

// A header left alone at the bottom of a page moves to the next page with
// its first row; a header that repeats prints again on every page its data
// continues on.
TEST(ReportLayout, HeaderOrphansAndRepeats) {
  for (const bool repeat : {false, true}) {
    TListReport list(30, 100);
    TReportBand title = MakeBand(btReportTitle, 2500);
    list.definition.bands.insert(list.definition.bands.begin(), title);
    TReportBand header = MakeBand(btHeader, 100);
    header.repeatOnEveryPage = repeat;
    header.objects.push_back(
        MakeText(QStringLiteral("H"), 0, 0, 500, 50, QStringLiteral("Sarakkeet")));
    list.definition.bands.back().children.push_back(header);
    const TPreparedReport& prepared = list.Prepare();
    // 2500 + 100 leaves 70 units: room for the header, not for a row.
    EXPECT_EQ(FindText(prepared, 0, QStringLiteral("Sarakkeet")), nullptr);
    ASSERT_GE(prepared.PageCount(), 3);
    const TPreparedItem* header1 = FindText(prepared, 1, QStringLiteral("Sarakkeet"));
    const TPreparedItem* row1 = FindText(prepared, 1, RowText(1));
    ASSERT_NE(header1, nullptr);
    ASSERT_NE(row1, nullptr);
    EXPECT_LT(header1->y, row1->y);
    EXPECT_EQ(FindText(prepared, 2, QStringLiteral("Sarakkeet")) != nullptr, repeat);
    EXPECT_EQ(PageTexts(prepared, 1).count(QStringLiteral("Sarakkeet")), 1);
    ExpectInsideBody(prepared);
  }
}

// Masters kept together with their details, after a title of the given
// height (none when 0); each master prints "M<n>", each detail "D<n>".
void KeepTogetherReport(TReport& report, TTestData& data, int masters,
                        const std::function<int()>& details, int titleHeight) {
  data.Add(report, QStringLiteral("Masters"), masters);
  data.Add(report, QStringLiteral("Details"), details);
  report.SetValueHandler([&data](const QString& name, TReportValue& value) {
    if (name == QLatin1String("M")) {
      value.SetInteger(data.Cursor(QStringLiteral("Masters")) + 1);
    }
  });
  TReportDefinition definition;
  if (titleHeight > 0) {
    TReportBand title = MakeBand(btReportTitle, titleHeight);
    title.objects.push_back(
        MakeText(QStringLiteral("T"), 0, 0, 500, titleHeight, QStringLiteral("Otsikko")));
    definition.bands.push_back(title);
  }
  TReportBand master = MakeBand(btData, 100, QStringLiteral("Masters"));
  master.keepTogether = true;
  master.objects.push_back(MakeText(QStringLiteral("M"), 0, 0, 500, 50, QStringLiteral("M[M]")));
  TReportBand detail = MakeBand(btData, 100, QStringLiteral("Details"));
  detail.objects.push_back(MakeText(QStringLiteral("D"), 0, 0, 500, 50, QStringLiteral("D[M]")));
  master.children.push_back(detail);
  definition.bands.push_back(master);
  report.SetDefinition(definition);
  ASSERT_TRUE(report.Prepare());
}

// A master row kept together with its details moves to the next page when
// they would not fit below it; a group taller than a page then flows on.
TEST(ReportLayout, KeepTogether) {
  TReport report;
  TTestData data;
  KeepTogetherReport(
      report, data, 3, [&] { return data.Cursor(QStringLiteral("Masters")) == 2 ? 40 : 8; }, 0);
  const TPreparedReport& prepared = report.Prepared();
  // 26 rows a page: M1 with 8 (9 rows) and M2 with 8 fit on page 1; M3
  // with 40 details does not fit below them and starts page 2.
  EXPECT_NE(FindText(prepared, 0, QStringLiteral("M2")), nullptr);
  EXPECT_EQ(FindText(prepared, 0, QStringLiteral("M3")), nullptr);
  EXPECT_EQ(PageTexts(prepared, 0).size(), 18);
  EXPECT_NE(FindText(prepared, 1, QStringLiteral("M3")), nullptr);
  EXPECT_EQ(PageTexts(prepared, 1).size(), 26);
  EXPECT_EQ(PageTexts(prepared, 2).size(), 15);
  EXPECT_EQ(prepared.PageCount(), 3);
}

// A group that would not fit on a fresh page either is not moved off the
// page it began on, which would leave that page all but empty.
TEST(ReportLayout, KeepTogetherTallerThanAPageStays) {
  TReport report;
  TTestData data;
  KeepTogetherReport(
      report, data, 1, [] { return 40; }, 50);
  const TPreparedReport& prepared = report.Prepared();
  EXPECT_NE(FindText(prepared, 0, QStringLiteral("M1")), nullptr);
  // The title, the master and 25 details.
  EXPECT_EQ(PageTexts(prepared, 0).size(), 27);
  EXPECT_EQ(prepared.PageCount(), 2);
}

// A growing text pushes down what lies below it and its band grows; what
// starts beside it stays, and a stretching frame reaches the band's bottom.
TEST(ReportLayout, GrowingTextPushesBelow) {
  TReport report;
  TReportDefinition definition;
  TReportBand band = MakeBand(btReportTitle, 200);
  band.objects.push_back(MakeText(QStringLiteral("Grow"), 0, 0, 300, 50,
                                  QStringLiteral("yksi\nkaksi\nkolme\nneljä\nviisi"), true));
  band.objects.push_back(MakeText(QStringLiteral("Below"), 0, 100, 300, 50, QStringLiteral("Alla")));
  band.objects.push_back(
      MakeText(QStringLiteral("Beside"), 400, 20, 300, 50, QStringLiteral("Vieressä")));
  TReportObject frame;
  frame.kind = okRectangle;
  frame.x = 800;
  frame.width = 100;
  frame.height = 200;
  frame.stretch = true;
  band.objects.push_back(frame);
  definition.bands.push_back(band);
  TReportBand next = MakeBand(btReportSummary, 50);
  next.objects.push_back(MakeText(QStringLiteral("Next"), 0, 0, 300, 50, QStringLiteral("Seuraava")));
  definition.bands.push_back(next);
  report.SetDefinition(definition);
  ASSERT_TRUE(report.Prepare());
  const TPreparedReport& prepared = report.Prepared();
  const TPreparedItem* last = FindText(prepared, 0, QStringLiteral("viisi"));
  const TPreparedItem* below = FindText(prepared, 0, QStringLiteral("Alla"));
  const TPreparedItem* beside = FindText(prepared, 0, QStringLiteral("Vieressä"));
  const TPreparedItem* following = FindText(prepared, 0, QStringLiteral("Seuraava"));
  ASSERT_TRUE(last && below && beside && following);
  const int textBottom = last->y + last->h + 5;  // with the padding
  const int growth = textBottom - (kTop + 50);
  ASSERT_GT(growth, 100);
  EXPECT_NEAR(below->y, kTop + 100 + growth + 5, 2);
  EXPECT_EQ(beside->y, kTop + 20 + 5);
  EXPECT_GE(following->y, kTop + 200 + growth);
  for (const auto& item : prepared.pages[0].items) {
    if (item.kind == pkFrame) {
      EXPECT_NEAR(item.h, 200 + growth, 2);
    }
  }
}

// Texts of fixed boxes stay inside them: a shrinking text prints smaller
// (never below its least size) until its lines fit the box, a line too
// wide shrinks on its own on the text's baseline, and what still does not
// fit is cut with an ellipsis; a clipped text is only cut. A text left to
// overflow runs over its box as before.
TEST(ReportLayout, TextFitsItsBox) {
  const QString sixLines = QStringLiteral("yksi\nkaksi\nkolme\nneljä\nviisi\nkuusi");
  const QString wideSecond = QStringLiteral("OP\nHandelsbanken Ålandsbanken Säästöpankki\nNordea");
  const QString manyLines =
      QString(QStringLiteral("rivi\n")).repeated(40) + QStringLiteral("viimeinen");
  const struct {
    const char* name;
    QString text;
    TTextFit fit;
    bool wrap;
    bool grow;
    int height;
    int lines;           // printed lines
    bool smaller;        // some line prints below the design size
    bool inside;         // every line inside the box
    const char* ending;  // the last printed line ends so
  } cases[] = {
      {"shrinks to show every line", sixLines, tfShrink, true, false, 200, 6, true, true, "kuusi"},
      {"a wide line shrinks alone", wideSecond, tfShrink, false, false, 150, 3, true, true,
       "Nordea"},
      {"cut below the least size", manyLines, tfShrink, true, false, 130, 0, true, true, "…"},
      {"clipped lines", sixLines, tfClip, true, false, 130, 2, false, true, "…"},
      {"clipped width", wideSecond, tfClip, false, false, 150, 3, false, true, "Nordea"},
      {"growing box fits the width", wideSecond, tfShrink, false, true, 50, 3, true, true,
       "Nordea"},
      {"overflow", sixLines, tfOverflow, true, false, 130, 6, false, false, "kuusi"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TReport report;
    TReportDefinition definition;
    TReportBand band = MakeBand(btReportTitle, 400);
    TReportObject object = MakeText(QStringLiteral("Box"), 100, 20, 400, c.height, c.text, c.grow);
    object.fit = c.fit;
    object.wordWrap = c.wrap;
    object.minSize = 6.0;
    band.objects.push_back(object);
    definition.bands.push_back(band);
    report.SetDefinition(definition);
    ASSERT_TRUE(report.Prepare());
    const TPreparedReport& prepared = report.Prepared();
    const TPreparedPage& page = prepared.pages[0];
    const QRect box(kTop + 100, kTop + 20, 400, c.height);
    std::vector<const TPreparedItem*> lines;
    for (const auto& item : page.items) {
      if (item.kind == pkText) {
        lines.push_back(&item);
      }
    }
    ASSERT_FALSE(lines.empty());
    if (c.lines > 0) {
      EXPECT_EQ(lines.size(), static_cast<size_t>(c.lines));
    }
    const double design = object.font.size;
    bool smaller = false;
    bool inside = true;
    const int boxBottom = box.top() + (c.grow ? 400 : c.height) + 1;
    const double ascent = prepared.styles[lines.front()->style].ascent;
    for (const TPreparedItem* line : lines) {
      const TPreparedStyle& style = prepared.styles[line->style];
      EXPECT_GE(style.font.size, object.minSize);
      smaller = smaller || style.font.size < design;
      inside = inside && line->x >= box.left() + 5 && line->x + line->w <= box.left() + 395 &&
               line->y >= box.top() && line->y + line->h <= boxBottom;
    }
    EXPECT_EQ(smaller, c.smaller);
    EXPECT_EQ(inside, c.inside);
    EXPECT_TRUE(
        page.texts[static_cast<size_t>(lines.back()->ref)].endsWith(QString::fromUtf8(c.ending)))
        << S(page.texts[static_cast<size_t>(lines.back()->ref)]);
    if (!c.wrap) {
      // Lines of one text keep one baseline pitch whatever their size.
      const TPreparedItem& first = *lines[0];
      const TPreparedItem& third = *lines[2];
      const double firstBase = first.y + ascent;
      const double secondBase = lines[1]->y + prepared.styles[lines[1]->style].ascent;
      const double thirdBase = third.y + prepared.styles[third.style].ascent;
      EXPECT_NEAR(secondBase - firstBase, thirdBase - secondBase, 1.0);
    }
  }
}

// Bands that start a new page do so unless the page is still empty.
TEST(ReportLayout, StartNewPage) {
  TListReport list(3, 100);
  list.definition.bands.back().startNewPage = true;
  const TPreparedReport& prepared = list.Prepare();
  EXPECT_EQ(prepared.PageCount(), 3);
  EXPECT_EQ(RowPages(prepared, 3), (std::vector<int>{0, 1, 2}));
}

// A summary marked atBottom (a payment form) stands at the foot of the page
// where the data ends, or of the next page when the data leaves no room for
// it; the attribute survives the XML form.
TEST(ReportLayout, SummaryAtBottom) {
  struct {
    int rows;
    int summaryPage;
  } cases[] = {{3, 0}, {20, 1}, {0, 0}};
  for (const auto& c : cases) {
    TListReport list(c.rows, 100);
    TReportBand summary = MakeBand(btReportSummary, 1000);
    summary.atBottom = true;
    summary.objects.push_back(
        MakeText(QStringLiteral("Form"), 0, 0, 1000, 50, QStringLiteral("Tilisiirto")));
    list.definition.bands.push_back(summary);
    list.definition = ReadReportXml(WriteReportXml(list.definition), nullptr);
    ASSERT_TRUE(list.definition.bands.back().atBottom);
    const TPreparedReport& prepared = list.Prepare();
    EXPECT_EQ(prepared.PageCount(), c.summaryPage + 1) << c.rows;
    const TPreparedItem* form = FindText(prepared, c.summaryPage, QStringLiteral("Tilisiirto"));
    ASSERT_NE(form, nullptr) << c.rows;
    // The form's top edge is its band's height above the body's bottom.
    EXPECT_NEAR(form->y, kTop + kBody - 1000 + 5, 2) << c.rows;
    EXPECT_EQ(RowPages(prepared, c.rows).size(), static_cast<size_t>(c.rows));
  }
}

// A picture never splits: it moves to the next page, and one taller than
// the room of an empty page shrinks to fit instead of looping.
TEST(ReportLayout, PicturesMoveOrShrink) {
  TReport report;
  TReportDefinition definition;
  TReportBand header = MakeBand(btPageHeader, 600);
  definition.bands.push_back(header);
  TReportBand band = MakeBand(btData, 2500);
  TReportObject picture;
  picture.kind = okPicture;
  picture.name = QStringLiteral("Image");
  picture.width = 1000;
  picture.height = 2500;
  picture.picture = QImage(10, 20, QImage::Format_RGB32);
  picture.picture.fill(Qt::red);
  band.objects.push_back(picture);
  definition.bands.push_back(band);
  report.SetDefinition(definition);
  ASSERT_TRUE(report.Prepare());
  const TPreparedReport& prepared = report.Prepared();
  ASSERT_EQ(prepared.PageCount(), 1);
  int images = 0;
  for (const auto& item : prepared.pages[0].items) {
    if (item.kind == pkImage) {
      ++images;
      EXPECT_EQ(item.h, kBody - 600);
    }
  }
  EXPECT_EQ(images, 1);
}

// The object hook may load, clear or hide per output; the definition keeps
// its own picture.
TEST(ReportLayout, ObjectHook) {
  TReport report;
  TTestData data;
  data.Add(report, QStringLiteral("Visits"), 3);
  QImage blue(4, 4, QImage::Format_RGB32);
  blue.fill(Qt::blue);
  QStringList seen;
  report.SetObjectHook([&](TReportObjectOutput& object) {
    seen.append(object.Name());
    const int visit = data.Cursor(QStringLiteral("Visits"));
    if (object.Name() == QLatin1String("BodyImage")) {
      if (visit == 0) {
        object.SetPicture(blue);
      } else if (visit == 1) {
        object.ClearPicture();
      }
    }
    if (object.Name() == QLatin1String("Label") && visit == 2) {
      object.SetVisible(false);
    }
  });
  TReportDefinition definition;
  TReportBand band = MakeBand(btData, 300, QStringLiteral("Visits"));
  TReportObject picture;
  picture.kind = okPicture;
  picture.name = QStringLiteral("BodyImage");
  picture.width = 200;
  picture.height = 200;
  picture.picture = QImage(2, 2, QImage::Format_RGB32);
  picture.picture.fill(Qt::green);
  band.objects.push_back(picture);
  band.objects.push_back(MakeText(QStringLiteral("Label"), 300, 0, 500, 50, QStringLiteral("Kuva")));
  definition.bands.push_back(band);
  report.SetDefinition(definition);
  ASSERT_TRUE(report.Prepare());
  const TPreparedReport& prepared = report.Prepared();
  std::vector<QRgb> colors;
  for (const auto& item : prepared.pages[0].items) {
    if (item.kind == pkImage) {
      colors.push_back(prepared.images[static_cast<size_t>(item.ref)].pixel(0, 0));
    }
  }
  EXPECT_EQ(colors, (std::vector<QRgb>{QColor(Qt::blue).rgb(), QColor(Qt::green).rgb()}));
  EXPECT_EQ(PageTexts(prepared, 0).size(), 2);
  EXPECT_EQ(seen.size(), 6);
  EXPECT_FALSE(report.Definition().bands[0].objects[0].picture.isNull());
}

// Values print empty when missing (or as their names in the designer's
// preview), expression errors print a marker and are listed, and [DATE] is
// the day of printing.
TEST(ReportLayout, ValuesAndErrors) {
  TClockGuard clock(TDateTime::FromDateTime(2024, 5, 17, 10, 30, 0));
  TReport report;
  TReportDefinition definition;
  TReportBand band = MakeBand(btReportTitle, 300);
  band.objects.push_back(MakeText(QStringLiteral("A"), 0, 0, 1500, 50,
                                  QStringLiteral("Päivä [DATE], nimi [Nobody].")));
  band.objects.push_back(MakeText(QStringLiteral("B"), 0, 100, 1500, 50, QStringLiteral("[1 / 0]")));
  definition.bands.push_back(band);
  definition.bands.push_back(MakeBand(btData, 100, QStringLiteral("NoSuchData")));
  report.SetDefinition(definition);
  ASSERT_TRUE(report.Prepare());
  EXPECT_NE(FindText(report.Prepared(), 0, QStringLiteral("Päivä 17.5.2024, nimi .")), nullptr);
  EXPECT_NE(FindText(report.Prepared(), 0, QStringLiteral("[#VIRHE: jako nollalla]")), nullptr);
  const QStringList problems = report.PrepareProblems();
  ASSERT_EQ(problems.size(), 2) << S(problems.join(QLatin1Char('\n')));
  EXPECT_TRUE(problems[0].contains(QStringLiteral("NoSuchData")));
  EXPECT_TRUE(problems[1].startsWith(QStringLiteral("B: ")));

  report.SetMarkMissingValues(true);
  ASSERT_TRUE(report.Prepare());
  EXPECT_NE(FindText(report.Prepared(), 0, QStringLiteral("Päivä 17.5.2024, nimi [Nobody].")),
            nullptr);
}

// A dataset that never ends fails the preparation with a reason instead of
// running on; so do header and footer that leave no room. Exceptions from
// the program's callbacks reach the caller.
TEST(ReportLayout, FailuresEndPreparation) {
  {
    TListReport list(1, 100);
    TReportDataset endless;
    endless.first = [] {};
    endless.next = [] {};
    endless.eof = [] { return false; };
    list.report.SetDataset(QStringLiteral("Rows"), endless);
    list.report.SetLimits(50, 2000000);
    list.report.SetDefinition(list.definition);
    EXPECT_FALSE(list.report.Prepare());
    EXPECT_TRUE(list.report.PrepareError().contains(QStringLiteral("50"))) << S(list.report.PrepareError());
    EXPECT_EQ(list.report.Prepared().PageCount(), 0);
    // Zero-height rows make no pages; the row limit stops them.
    list.definition.bands.back().height = 0;
    list.definition.bands.back().objects.clear();
    list.report.SetDefinition(list.definition);
    list.report.SetLimits(50, 1000);
    EXPECT_FALSE(list.report.Prepare());
  }
  {
    TListReport list(1, 100);
    list.definition.bands.push_back(MakeBand(btPageHeader, 1400));
    list.definition.bands.push_back(MakeBand(btPageFooter, 1250));
    list.report.SetDefinition(list.definition);
    EXPECT_FALSE(list.report.Prepare());
  }
  {
    TListReport list(5, 100);
    list.report.SetValueHandler([](const QString&, TReportValue&) {
      throw EKuvoError(QStringLiteral("Database error"));
    });
    list.report.SetDefinition(list.definition);
    EXPECT_THROW(list.report.Prepare(), EKuvoError);
    EXPECT_EQ(list.report.Prepared().PageCount(), 0);
  }
}

// An empty report is one empty page.
TEST(ReportLayout, EmptyReport) {
  TReport report;
  ASSERT_TRUE(report.Prepare());
  EXPECT_EQ(report.Prepared().PageCount(), 1);
  EXPECT_TRUE(report.Prepared().pages[0].items.empty());
}

}  // namespace
