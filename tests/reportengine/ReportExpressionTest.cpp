/*
 * Tests TReportTextTemplate evaluation against a hash-backed value source, and TDecimal parsing
 * and division. Eval builds a fresh source of fixed sample values for each call and passes the
 * missing-name option and an optional error list. The tables expect Finnish number and date
 * output, the default locale of the tests. The last test switches the default locale to English
 * and C, then restores the default it started with. TMapSource counts its lookups so a test can
 * show that plain text never queries values.
 */
#include "reportengine/ReportExpression.h"

#include <QHash>
#include <QLocale>

#include <gtest/gtest.h>

namespace {

std::string S(const QString& text) {
  return text.toStdString();
}

// A name not in the hash yields a default TReportValue, which the tests treat as a missing value.
class TMapSource : public TReportValueSource {
public:
  TReportValue Lookup(const QString& name, bool) override {
    ++lookups;
    return values.value(name);
  }
  QHash<QString, TReportValue> values;
  int lookups = 0;
};

// Money is text with a decimal comma, to check that text reads as a number; Word is text that does
// not.
TMapSource Values() {
  TMapSource source;
  source.values.insert(QStringLiteral("Cents"), TReportValue::Integer(4550));
  source.values.insert(QStringLiteral("Count"), TReportValue::Integer(3));
  source.values.insert(QStringLiteral("Name"), TReportValue::Text(QStringLiteral("Virtanen")));
  source.values.insert(QStringLiteral("Money"), TReportValue::Text(QStringLiteral("45,00")));
  source.values.insert(QStringLiteral("Word"), TReportValue::Text(QStringLiteral("abc")));
  source.values.insert(QStringLiteral("Deleted"), TReportValue::Boolean(true));
  source.values.insert(QStringLiteral("Day"), TReportValue::Date(TDateTime::FromDate(2024, 3, 5)));
  return source;
}

// Errors are collected only when a list is given; markMissing selects the designer's behaviour of
// printing unknown names as written.
QString Eval(const QString& text, bool markMissing = false, QStringList* errors = nullptr) {
  TMapSource source = Values();
  TReportTextTemplate::TOptions options;
  options.markMissing = markMissing;
  return TReportTextTemplate(text).Evaluate(source, options, errors);
}

// What texts print, under the Finnish locale of the tests.
TEST(ReportExpression, Table) {
  // FORMAT's grouping under the Finnish locale separates thousands with no-break spaces.
  const QString nbsp(QChar(0xA0));
  // The results show decimal rather than binary arithmetic: 0.1 + 0.2 prints 0,3, FORMAT(2.675, 2)
  // rounds up to 2,68, and -0.5 rounds away from zero to -1. Division keeps ten decimals and drops
  // trailing zeros, so 1 / 3 prints 0,3333333333 and 7 / 2 prints 3,5.
  const struct {
    const char* text;
    QString expected;
  } cases[] = {
      {"Sivu [Count]", QStringLiteral("Sivu 3")},
      {"[Name], [Name]", QStringLiteral("Virtanen, Virtanen")},
      {"[[Cents] / 100] euroa", QStringLiteral("45,5 euroa")},
      {"[Cents / 100]", QStringLiteral("45,5")},
      {"[FORMAT([Cents] / 100, 2)]", QStringLiteral("45,50")},
      {"[FORMAT(1234567.891, 2, TRUE)]",
       QStringLiteral("1") + nbsp + QStringLiteral("234") + nbsp + QStringLiteral("567,89")},
      {"[FORMAT(2.675, 2)]", QStringLiteral("2,68")},
      {"[FORMAT(-0.5, 0)]", QStringLiteral("-1")},
      {"[0.1 + 0.2]", QStringLiteral("0,3")},
      {"[1 + 2 * 3]", QStringLiteral("7")},
      {"[(1 + 2) * 3]", QStringLiteral("9")},
      {"[7 / 2]", QStringLiteral("3,5")},
      {"[10 / 4 * 2]", QStringLiteral("5")},
      {"[1 / 3]", QStringLiteral("0,3333333333")},
      {"[7 DIV 2] [7 mod 2]", QStringLiteral("3 1")},
      {"[-[Count] + 1]", QStringLiteral("-2")},
      {"[[Money] + 1]", QStringLiteral("46")},
      {"['a' & 1 & [Name]]", QStringLiteral("a1Virtanen")},
      {"['a' + \"b\"]", QStringLiteral("ab")},
      {"['It''s']", QStringLiteral("It's")},
      {"[IF([Count] > 1, 'monta', 'yksi')]", QStringLiteral("monta")},
      {"[IF([Missing] = '', 'tyhjä', 'ei')]", QStringLiteral("tyhjä")},
      {"[IF(10 > 9, 'x', 'y')][IF('10' > '9', 'x', 'y')]", QStringLiteral("xy")},
      {"[IF([Money] = 45, 'x', 'y')]", QStringLiteral("x")},
      {"[IF(NOT [Deleted] OR [Count] <> 3, 'x', 'y')]", QStringLiteral("y")},
      {"[IF([Count] >= 3 AND [Count] <= 3, 'x', 'y')]", QStringLiteral("x")},
      {"[Deleted] [NOT [Deleted]]", QStringLiteral("Kyllä Ei")},
      {"[Day] [FORMATDATE([Day], 'yyyy')]", QStringLiteral("5.3.2024 2024")},
      {"[UPPER([Name])] [LOWER('ÄB')] [LEN(TRIM('  ab '))]", QStringLiteral("VIRTANEN äb 2")},
      {"[ROUND(2.5)] [ROUND(1.234, 2)] [ABS(-4)]", QStringLiteral("3 1,23 4")},
      {"[ISEMPTY([Missing])] [STR(12)]", QStringLiteral("Kyllä 12")},
      {"[Missing]|[[Missing] / 100]|[FORMAT([Missing], 2)]", QStringLiteral("||")},
      {"\\[ei\\] \\\\ [Count]", QStringLiteral("[ei] \\ 3")},
      {"C:\\temp ] ok", QStringLiteral("C:\\temp ] ok")},
      {"[IF(TRUE, '[x]', '')]", QStringLiteral("[x]")},
      {"", QString()},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(S(Eval(QString::fromUtf8(c.text))), S(c.expected)) << c.text;
  }
}

// A failing part prints a visible marker in its place, the rest still
// prints, and the reason is listed.
TEST(ReportExpression, ErrorsShowAsMarkers) {
  // Each case breaks only the bracketed part between "a" and "b", so the test can check that the
  // text around the marker survives.
  const struct {
    const char* text;
    const char* reason;
  } cases[] = {
      {"a [1 / 0] b", "jako nollalla"},
      {"a [[Count] MOD 0] b", "jako nollalla"},
      {"a [1 +] b", "loppuu kesken"},
      {"a [(1 + 2] b", "puuttuu \")\""},
      {"a [FOO(1)] b", "tuntematon funktio FOO"},
      {"a [IF(1, 2)] b", "väärä määrä"},
      {"a [[Word] * 2] b", "\"abc\" ei ole luku"},
      {"a [9223372036854775807 * 10] b", "liian suuri"},
      {"a ['auki] b", "teksti jää auki"},
      {"a [1 $ 2] b", "tuntematon merkki"},
      {"a [FORMAT(1, 20)] b", "kokonaislukua"},
  };
  for (const auto& c : cases) {
    QStringList errors;
    const QString result = Eval(QString::fromUtf8(c.text), false, &errors);
    // The marker replaces only the bracketed part and is itself bracketed, starting with the error
    // text.
    EXPECT_TRUE(result.startsWith(QStringLiteral("a [#VIRHE: "))) << c.text << " " << S(result);
    EXPECT_TRUE(result.endsWith(QStringLiteral("] b"))) << c.text << " " << S(result);
    ASSERT_EQ(errors.size(), 1) << c.text;
    EXPECT_TRUE(errors[0].contains(QString::fromUtf8(c.reason))) << c.text << " " << S(errors[0]);
  }
  QStringList errors;
  // A bracket never closed still yields a marker and exactly one error instead of printing the raw
  // text.
  const QString unclosed = Eval(QStringLiteral("alku [Name"), false, &errors);
  EXPECT_TRUE(unclosed.startsWith(QStringLiteral("alku [#VIRHE: "))) << S(unclosed);
  EXPECT_EQ(errors.size(), 1);
  // A chain of operators deeper than the engine evaluates is such a part.
  errors.clear();
  // 300 chained additions go beyond the engine's nesting limit; the 200 below stay within it and
  // evaluate to 201.
  const QString chain =
      Eval(QStringLiteral("a [1") + QStringLiteral(" + 1").repeated(300) + QStringLiteral("] b"),
           false, &errors);
  EXPECT_TRUE(chain.startsWith(QStringLiteral("a [#VIRHE: lauseke on sisäkkäin liian syvä")))
      << S(chain);
  EXPECT_EQ(errors.size(), 1);
  EXPECT_EQ(
      S(Eval(QStringLiteral("[1") + QStringLiteral(" + 1").repeated(200) + QStringLiteral("]"))),
      "201");
}

// A name without a value prints empty for customers and as itself in the
// designer's preview.
TEST(ReportExpression, MissingValues) {
  EXPECT_EQ(S(Eval(QStringLiteral("a[Missing]b"))), "ab");
  EXPECT_EQ(S(Eval(QStringLiteral("a[Missing]b"), true)), "a[Missing]b");
  EXPECT_EQ(S(Eval(QStringLiteral("[Name]"), true)), "Virtanen");
}

// The texts' names are listed for the designer; plain text asks nothing.
TEST(ReportExpression, NamesAndPlainText) {
  // Names lists only top-level bracketed names; A, nested inside an expression, is not listed.
  const TReportTextTemplate text(QStringLiteral("[CompanyIdPrefix][CompanyId] [[A] + 1]"));
  EXPECT_EQ(S(text.Names().join(QLatin1Char(','))), "CompanyIdPrefix,CompanyId");
  EXPECT_FALSE(text.IsPlain());
  TMapSource source;
  EXPECT_EQ(S(TReportTextTemplate(QStringLiteral("Lasku")).Evaluate(source, {})), "Lasku");
  EXPECT_TRUE(TReportTextTemplate(QStringLiteral("Lasku")).IsPlain());
  // Zero lookups proves that evaluating plain text never queried the source.
  EXPECT_EQ(source.lookups, 0);
}

// Decimal numbers read with either separator and blanks between thousands,
// and refuse anything else.
TEST(ReportExpression, DecimalParsing) {
  // The shortest column is the parsed value printed with a point and without trailing zeros.
  // Rounding to the kept decimals can turn a tiny value into 0.
  const struct {
    const char* text;
    bool ok;
    const char* shortest;
  } cases[] = {
      {"12", true, "12"},
      {"-12,50", true, "-12.5"},
      {"12.5", true, "12.5"},
      {"1 234,5", true, "1234.5"},
      {"+3", true, "3"},
      {"", false, ""},
      {"abc", false, ""},
      {"1,2,3", false, ""},
      {"1e5", false, ""},
      {",5", true, "0.5"},
      // Far more decimals than are kept: rounded, also to zero.
      {"0,123456789049", true, "0.123456789"},
      {"0,00000000005000000000000000000000000000001", true, "0.0000000001"},
      {"0,00000000000000000000000000000000000000000000000000000000001", true, "0"},
  };
  for (const auto& c : cases) {
    TDecimal value;
    EXPECT_EQ(TDecimal::Parse(QString::fromUtf8(c.text), value), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(S(value.ToText(QLatin1Char('.'))), c.shortest) << c.text;
    }
  }
  // 2 / 3 shown to four places rounds the last digit up: 0,6667.
  TDecimal third;
  ASSERT_EQ(TDecimal::Divide(TDecimal::FromInteger(2), TDecimal::FromInteger(3), third),
            TDecimal::dsOk);
  EXPECT_EQ(S(third.ToFixed(4, QLatin1Char(','))), "0,6667");
  TDecimal result;
  // The default TDecimal acts as zero here, so dividing by it reports division by zero.
  EXPECT_EQ(TDecimal::Divide(TDecimal::FromInteger(1), TDecimal(), result),
            TDecimal::dsDivisionByZero);
}

// Amounts computed in templates read the program's grouped amounts in every
// locale, and FORMAT groups digits as the program's amounts are grouped: a
// comma in English (and in the C locale of a command run from cron), none
// in a locale whose number options leave the groups out.
TEST(ReportExpression, GroupedAmountsInOtherLocales) {
  // Saves the current default locale so the loop's changes can be undone.
  const QLocale finnish;
  const struct {
    QLocale locale;
    const char* amount;
    const char* sum;
  } cases[] = {
      {QLocale(QLocale::English, QLocale::UnitedStates), "1,784.10", "1,785.10"},
      {QLocale::c(), "1784.10", "1785.10"},
  };
  for (const auto& c : cases) {
    // Sets the process-wide default, which the template reads both when parsing the grouped amount
    // and when formatting the sum.
    QLocale::setDefault(c.locale);
    TMapSource source;
    source.values.insert(QStringLiteral("Amount"), TReportValue::Text(QString::fromUtf8(c.amount)));
    EXPECT_EQ(S(TReportTextTemplate(QStringLiteral("[FORMAT([Amount] + 1, 2, TRUE)]"))
                    .Evaluate(source, {}, nullptr)),
              c.sum)
        << S(c.locale.name());
  }
  // Restores the default locale for the tests that follow; EXPECT failures do not stop the loop,
  // so this line is always reached.
  QLocale::setDefault(finnish);
}

}  // namespace
