// Fuzz target: the text of a report object with bracketed names and
// expressions, compiled and evaluated against values of every kind.

#include "tests/fuzz/FuzzSupport.h"

#include "reportengine/ReportExpression.h"

namespace {

// Gives one value of each kind by name: integer, decimal, text, boolean and date. Any other name
// yields a default TReportValue, and the bool argument is ignored.
class TValues final : public TReportValueSource {
public:
  TReportValue Lookup(const QString& name, bool) override {
    if (name == QLatin1String("Count")) {
      return TReportValue::Integer(3);
    }
    if (name == QLatin1String("Big")) {
      // The largest qint64, so arithmetic in an expression can go past the integer range.
      return TReportValue::Integer(9223372036854775807LL);
    }
    if (name == QLatin1String("Sum")) {
      return TReportValue::Decimal(TDecimal(123456, 2));
    }
    if (name == QLatin1String("Word")) {
      // Non-ASCII letters and a comma test text handling during evaluation.
      return TReportValue::Text(QStringLiteral("Äijälä 1,5"));
    }
    if (name == QLatin1String("Flag")) {
      return TReportValue::Boolean(true);
    }
    if (name == QLatin1String("Day")) {
      return TReportValue::Date(TDateTime::FromDate(2026, 3, 5));
    }
    return TReportValue();
  }
};

}  // namespace

// Each input is read both as a text template with bracketed names and as a single compiled
// expression.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString text = FuzzText(data, size);
  TValues values;
  QStringList errors;
  const TReportTextTemplate compiled(text);
  (void)compiled.Names();
  (void)compiled.Evaluate(values, {}, &errors);
  QString error;
  if (const auto expression = TReportExpression::Compile(text, error)) {
    TReportValue result;
    // The result is only turned into display text when evaluation succeeds.
    if (expression->Evaluate(values, result, error)) {
      (void)result.DisplayText();
    }
  }
  return 0;
}
