#pragma once

#include "reportengine/ReportValue.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// Where expressions get the values of names. direct is true for a name that
// fills a bracket on its own ("[PAGE#]"), false for a name inside a
// computation ("[[PAGE#] + 1]").
class TReportValueSource {
public:
  virtual ~TReportValueSource();
  virtual TReportValue Lookup(const QString& name, bool direct) = 0;
};

struct TExpressionNode;

// The deepest an expression may nest (parentheses, brackets, NOT and signs,
// operators applied to the results of operators). A deeper one does not
// compile: it could only come from a template made to exhaust the program.
inline constexpr int kMaxExpressionNesting = 256;

// One expression, compiled once: numbers (1, 2.5), texts ('a' or "a"), names
// ([Name] or Name), TRUE, FALSE, NULL; + - * / (decimal division), DIV, MOD,
// & (text concatenation; + also joins two texts), = <> < > <= >=, AND, OR,
// NOT, parentheses, and the functions IF, FORMAT, FORMATDATE, ROUND, ABS,
// UPPER, LOWER, TRIM, LEN, ISEMPTY, STR. Errors are Finnish texts.
class TReportExpression {
public:
  // nullptr with the reason in error when the text is not an expression;
  // tooDeep (when given) tells whether it nests past kMaxExpressionNesting.
  static std::shared_ptr<const TReportExpression> Compile(const QString& source, QString& error,
                                                          bool* tooDeep = nullptr);

  ~TReportExpression();

  // False with the reason in error when evaluation fails (division by zero,
  // a text where a number is needed, an overflow).
  bool Evaluate(TReportValueSource& source, TReportValue& result, QString& error) const;

private:
  TReportExpression();
  std::unique_ptr<TExpressionNode> m_root;
};

// What a text object prints, compiled once per object: literal pieces and
// bracketed parts. "[Name]" asks for a value by name, "[...]" with anything
// else evaluates an expression; a backslash makes the next "[", "]" or "\"
// literal.
class TReportTextTemplate {
public:
  TReportTextTemplate() = default;
  explicit TReportTextTemplate(const QString& content);

  // True when the content has no bracketed part.
  bool IsPlain() const { return m_plain; }
  // The first bracketed part that nests past kMaxExpressionNesting (its
  // start and the reason), or "": a template with one is refused on load.
  const QString& NestingError() const { return m_nestingError; }
  // The names the content asks for, in order (for the designer).
  QStringList Names() const;

  struct TOptions {
    // A name that gets no value prints as "[Name]" instead of nothing.
    bool markMissing = false;
  };

  // The printed text. A failing part prints as a visible marker and its
  // reason is appended to errors (when given).
  QString Evaluate(TReportValueSource& source, const TOptions& options,
                   QStringList* errors = nullptr) const;

private:
  struct TSegment {
    enum TType { stLiteral, stName, stExpression, stError };
    TType type = stLiteral;
    QString text;  // literal text, name, source of the expression or the error
    std::shared_ptr<const TReportExpression> expression;
  };

  std::vector<TSegment> m_segments;
  bool m_plain = true;
  QString m_nestingError;
};

// The marker printed in place of a part that failed.
QString ExpressionErrorMarker(const QString& reason);
