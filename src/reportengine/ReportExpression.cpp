/*
 * Compiles and evaluates the small expression language of report text templates. A template is cut
 * into literal, name, expression and error segments; each bracket that is not a plain name is
 * tokenized by TParser and parsed by recursive descent into a tree of TExpressionNode, which
 * Evaluate walks against a TReportValueSource. Failures are thrown internally as TEvalFailure and
 * caught only in TReportExpression::Compile and TReportExpression::Evaluate, which turn them into
 * error texts that the template shows inline as markers. The parser bounds both its own recursion
 * and the tree's height by kMaxExpressionNesting, which keeps evaluation and freeing within that
 * depth.
 */
#include "reportengine/ReportExpression.h"

#include "reportengine/ReportTexts.h"

#include <QLocale>

namespace {

// Operators of unary and binary nodes: opDiv and opMod are the DIV and MOD keywords, opConcat is
// "&", opNegate a leading minus.
enum TOp {
  opNone,
  opAdd,
  opSubtract,
  opMultiply,
  opDivide,
  opDiv,
  opMod,
  opConcat,
  opEqual,
  opNotEqual,
  opLess,
  opGreater,
  opLessEqual,
  opGreaterEqual,
  opAnd,
  opOr,
  opNot,
  opNegate,
};

enum TFunction {
  fnIf,
  fnFormat,
  fnFormatDate,
  fnRound,
  fnAbs,
  fnUpper,
  fnLower,
  fnTrim,
  fnLen,
  fnIsEmpty,
  fnStr,
};

struct TFunctionDef {
  const char* name;
  TFunction function;
  int minArgs;
  int maxArgs;
};

// Function table matched by upper-cased name, so calls work in any letter case; IF and IIF are the
// same function, and a call's argument count must fall within minArgs..maxArgs, checked after its
// arguments are parsed.
constexpr TFunctionDef kFunctions[] = {
    {"IF", fnIf, 3, 3},           {"IIF", fnIf, 3, 3},
    {"FORMAT", fnFormat, 2, 3},   {"FORMATDATE", fnFormatDate, 2, 2},
    {"ROUND", fnRound, 1, 2},     {"ABS", fnAbs, 1, 1},
    {"UPPER", fnUpper, 1, 1},     {"LOWER", fnLower, 1, 1},
    {"TRIM", fnTrim, 1, 1},       {"LEN", fnLen, 1, 1},
    {"ISEMPTY", fnIsEmpty, 1, 1}, {"STR", fnStr, 1, 1},
};

// A failure while compiling or evaluating; caught at the expression's
// edge. tooDeep marks an expression past kMaxExpressionNesting.
struct TEvalFailure {
  QString reason;
  bool tooDeep = false;
};

// Throws; every caller relies on it not returning.
[[noreturn]] void EvalFail(const QString& reason) {
  throw TEvalFailure{reason};
}

[[noreturn]] void NestingFail() {
  throw TEvalFailure{
      QString(RptTr("lauseke on sisäkkäin liian syvä (yli %1 tasoa)")).arg(kMaxExpressionNesting),
      true};
}

bool IsNameStart(QChar c) {
  return c.isLetter() || c == QLatin1Char('_');
}
// A name may continue with "#" and "." besides letters, digits and underscore, so "Client.Name"
// and "PAGE#" each read as one name.
bool IsNameChar(QChar c) {
  return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('#') ||
         c == QLatin1Char('.');
}

// A bracket that holds only a name: "Name", "PAGE#", "Client.Name".
bool IsPlainName(const QString& text) {
  if (text.isEmpty() || !IsNameStart(text.front())) {
    return false;
  }
  for (const QChar c : text) {
    if (!IsNameChar(c)) {
      return false;
    }
  }
  return true;
}

// The index of the "]" that closes the "[" at open, skipping quoted texts
// and nested brackets; -1 when there is none.
qsizetype MatchingBracket(const QString& text, qsizetype open, bool quotes = true) {
  // Scanning starts at open itself, so its "[" raises depth to 1. Inside a quote every character,
  // brackets included, is skipped until the same quote mark closes it; with quotes false, quote
  // marks are ordinary characters. For "[a ']' b]" the quoted "]" is passed over and the last one
  // returned.
  int depth = 0;
  QChar quote;
  for (qsizetype i = open; i < text.size(); ++i) {
    const QChar c = text.at(i);
    if (!quote.isNull()) {
      if (c == quote) {
        quote = QChar();
      }
    } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
      if (quotes) {
        quote = c;
      }
    } else if (c == QLatin1Char('[')) {
      ++depth;
    } else if (c == QLatin1Char(']')) {
      if (--depth == 0) {
        return i;
      }
    }
  }
  return -1;
}

}  // namespace

struct TExpressionNode {
  enum TType { ntLiteral, ntName, ntUnary, ntBinary, ntCall };
  TType type = ntLiteral;
  // The levels of the tree from here down (1 for a leaf): evaluation and
  // freeing recurse this deep.
  int height = 1;
  // literal serves ntLiteral, name ntName, op ntUnary and ntBinary, function ntCall; args holds
  // one operand, two operands or the call's arguments.
  TReportValue literal;
  QString name;
  TOp op = opNone;
  TFunction function = fnIf;
  std::vector<std::unique_ptr<TExpressionNode>> args;
};

namespace {

using TNodePtr = std::unique_ptr<TExpressionNode>;

struct TToken {
  enum TType {
    tkEnd,
    tkNumber,
    tkText,
    tkName,
    tkIdent,
    tkOp,
    tkOpen,
    tkClose,
    tkComma,
    tkBracket
  };
  TType type = tkEnd;
  // Digits of a number, a text with its quotes removed, a bracket's trimmed inside, a word, or the
  // first character of an operator.
  QString text;
  TOp op = opNone;
  qsizetype at = 0;
};

class TParser {
public:
  // depth: the nesting of the bracket this source came from.
  explicit TParser(const QString& source, int depth = 0) : m_source(source), m_depth(depth) {}

  // Reads the first token, parses the whole source as an OR expression and fails on anything left:
  // in "a = b = c" comparison stops after "a = b", and the second "=" is reported as unexpected.
  TNodePtr Parse() {
    Advance();
    TNodePtr root = ParseOr();
    if (m_token.type != TToken::tkEnd) {
      Fail(QString(RptTr("odottamaton \"%1\"")).arg(m_token.text));
    }
    return root;
  }

private:
  [[noreturn]] void Fail(const QString& reason) { EvalFail(reason); }

  // Skips white space and reads one token into m_token, moving m_pos past it; at the end of the
  // source it leaves a tkEnd token.
  void Advance() {
    const QString& s = m_source;
    qsizetype& i = m_pos;
    while (i < s.size() && s.at(i).isSpace()) {
      ++i;
    }
    m_token = TToken();
    m_token.at = i;
    if (i >= s.size()) {
      return;
    }
    const QChar c = s.at(i);
    if (c.isDigit()) {
      const qsizetype start = i;
      while (i < s.size() && s.at(i).isDigit()) {
        ++i;
      }
      // A fraction is read only when a digit follows the dot, so "1." ends the number at "1" and
      // the lone dot then fails as an unknown character.
      if (i + 1 < s.size() && s.at(i) == QLatin1Char('.') && s.at(i + 1).isDigit()) {
        ++i;
        while (i < s.size() && s.at(i).isDigit()) {
          ++i;
        }
      }
      m_token.type = TToken::tkNumber;
      m_token.text = s.mid(start, i - start);
      return;
    }
    if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
      QString text;
      ++i;
      for (;;) {
        if (i >= s.size()) {
          Fail(RptTr("teksti jää auki"));
        }
        if (s.at(i) == c) {
          // A doubled quote mark inside a text stands for one: 'it''s' reads as it's.
          if (i + 1 < s.size() && s.at(i + 1) == c) {
            text += c;
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        text += s.at(i++);
      }
      m_token.type = TToken::tkText;
      m_token.text = text;
      return;
    }
    if (c == QLatin1Char('[')) {
      // The whole bracket, nested brackets and quotes included, becomes one token; its inside is
      // parsed later in ParsePrimary.
      const qsizetype close = MatchingBracket(s, i);
      if (close < 0) {
        Fail(RptTr("hakasulje jää auki"));
      }
      m_token.type = TToken::tkBracket;
      m_token.text = s.mid(i + 1, close - i - 1).trimmed();
      i = close + 1;
      return;
    }
    if (IsNameStart(c)) {
      const qsizetype start = i;
      while (i < s.size() && IsNameChar(s.at(i))) {
        ++i;
      }
      m_token.text = s.mid(start, i - start);
      // Word operators are recognised in any letter case; other words become identifiers for
      // ParseIdentifier.
      const QString upper = m_token.text.toUpper();
      m_token.type = TToken::tkOp;
      if (upper == QLatin1String("AND")) {
        m_token.op = opAnd;
      } else if (upper == QLatin1String("OR")) {
        m_token.op = opOr;
      } else if (upper == QLatin1String("NOT")) {
        m_token.op = opNot;
      } else if (upper == QLatin1String("DIV")) {
        m_token.op = opDiv;
      } else if (upper == QLatin1String("MOD")) {
        m_token.op = opMod;
      } else {
        m_token.type = TToken::tkIdent;
      }
      return;
    }
    ++i;
    m_token.text = c;
    m_token.type = TToken::tkOp;
    const QChar next = i < s.size() ? s.at(i) : QChar();
    switch (c.unicode()) {
      case '+':
        m_token.op = opAdd;
        return;
      case '-':
        m_token.op = opSubtract;
        return;
      case '*':
        m_token.op = opMultiply;
        return;
      case '/':
        m_token.op = opDivide;
        return;
      case '&':
        m_token.op = opConcat;
        return;
      case '=':
        m_token.op = opEqual;
        return;
      case '!':
        if (next == QLatin1Char('=')) {
          ++i;
          m_token.op = opNotEqual;
          return;
        }
        break;
      case '<':
        if (next == QLatin1Char('>')) {
          ++i;
          m_token.op = opNotEqual;
        } else if (next == QLatin1Char('=')) {
          ++i;
          m_token.op = opLessEqual;
        } else {
          m_token.op = opLess;
        }
        return;
      case '>':
        if (next == QLatin1Char('=')) {
          ++i;
          m_token.op = opGreaterEqual;
        } else {
          m_token.op = opGreater;
        }
        return;
      case '(':
        m_token.type = TToken::tkOpen;
        return;
      case ')':
        m_token.type = TToken::tkClose;
        return;
      case ',':
      // A semicolon separates arguments just as a comma does.
      case ';':
        m_token.type = TToken::tkComma;
        return;
      default:
        break;
    }
    // Reached for "!" without "=" and for every character no case accepts.
    Fail(QString(RptTr("tuntematon merkki \"%1\"")).arg(c));
  }

  bool AtOp(TOp op) const { return m_token.type == TToken::tkOp && m_token.op == op; }

  // Counts one level of the parser's recursion (a parenthesis, a bracket,
  // a NOT or a sign) for its lifetime.
  class TLevel {
  public:
    // Raises the shared depth counter and fails once it passes the limit; the destructor lowers it
    // again, also while a failure unwinds.
    explicit TLevel(int& depth) : m_depth(depth) {
      if (++m_depth > kMaxExpressionNesting) {
        NestingFail();
      }
    }
    ~TLevel() { --m_depth; }
    TLevel(const TLevel&) = delete;
    TLevel& operator=(const TLevel&) = delete;

  private:
    int& m_depth;
  };

  // The node's height from its arguments; a chain of operators deeper
  // than the limit fails.
  static TNodePtr WithHeight(TNodePtr node) {
    // Parse recursion misses long flat chains such as 1+1+1+…, which loop rather than recurse but
    // build a left-leaning tree; the height check catches them, each node sitting one level above
    // its deepest argument.
    for (const auto& arg : node->args) {
      node->height = std::max(node->height, arg->height + 1);
    }
    if (node->height > kMaxExpressionNesting) {
      NestingFail();
    }
    return node;
  }

  static TNodePtr Binary(TOp op, TNodePtr left, TNodePtr right) {
    auto node = std::make_unique<TExpressionNode>();
    node->type = TExpressionNode::ntBinary;
    node->op = op;
    node->args.push_back(std::move(left));
    node->args.push_back(std::move(right));
    return WithHeight(std::move(node));
  }

  static TNodePtr Unary(TOp op, TNodePtr operand) {
    auto node = std::make_unique<TExpressionNode>();
    node->type = TExpressionNode::ntUnary;
    node->op = op;
    node->args.push_back(std::move(operand));
    return WithHeight(std::move(node));
  }

  // Precedence from loosest: OR, AND, NOT, one comparison, "&", "+" and "-", then "*", "/", DIV
  // and MOD, then a sign and primaries, so "1 + 2 & 3" concatenates the sum with 3. Each ParseOr
  // holds a level, so the top level, every parenthesis and every function argument count toward
  // the limit.
  TNodePtr ParseOr() {
    const TLevel level(m_depth);
    TNodePtr left = ParseAnd();
    while (AtOp(opOr)) {
      Advance();
      left = Binary(opOr, std::move(left), ParseAnd());
    }
    return left;
  }

  TNodePtr ParseAnd() {
    TNodePtr left = ParseNot();
    while (AtOp(opAnd)) {
      Advance();
      left = Binary(opAnd, std::move(left), ParseNot());
    }
    return left;
  }

  TNodePtr ParseNot() {
    if (AtOp(opNot)) {
      const TLevel level(m_depth);
      Advance();
      return Unary(opNot, ParseNot());
    }
    return ParseComparison();
  }

  TNodePtr ParseComparison() {
    TNodePtr left = ParseConcat();
    // At most one comparison is taken, so comparisons do not chain.
    if (m_token.type == TToken::tkOp &&
        (m_token.op == opEqual || m_token.op == opNotEqual || m_token.op == opLess ||
         m_token.op == opGreater || m_token.op == opLessEqual || m_token.op == opGreaterEqual)) {
      const TOp op = m_token.op;
      Advance();
      left = Binary(op, std::move(left), ParseConcat());
    }
    return left;
  }

  TNodePtr ParseConcat() {
    TNodePtr left = ParseAdditive();
    while (AtOp(opConcat)) {
      Advance();
      left = Binary(opConcat, std::move(left), ParseAdditive());
    }
    return left;
  }

  TNodePtr ParseAdditive() {
    TNodePtr left = ParseMultiplicative();
    while (AtOp(opAdd) || AtOp(opSubtract)) {
      const TOp op = m_token.op;
      Advance();
      left = Binary(op, std::move(left), ParseMultiplicative());
    }
    return left;
  }

  TNodePtr ParseMultiplicative() {
    TNodePtr left = ParseUnary();
    while (AtOp(opMultiply) || AtOp(opDivide) || AtOp(opDiv) || AtOp(opMod)) {
      const TOp op = m_token.op;
      Advance();
      left = Binary(op, std::move(left), ParseUnary());
    }
    return left;
  }

  TNodePtr ParseUnary() {
    // A unary plus returns its operand and adds no node; a minus wraps it in an opNegate node, and
    // each repeated sign recurses as one more level.
    if (AtOp(opSubtract) || AtOp(opAdd)) {
      const TLevel level(m_depth);
      const bool negate = AtOp(opSubtract);
      Advance();
      TNodePtr operand = ParseUnary();
      return negate ? Unary(opNegate, std::move(operand)) : std::move(operand);
    }
    return ParsePrimary();
  }

  TNodePtr ParsePrimary() {
    auto node = std::make_unique<TExpressionNode>();
    switch (m_token.type) {
      case TToken::tkNumber: {
        TDecimal number;
        if (!TDecimal::Parse(m_token.text, number)) {
          Fail(QString(RptTr("liian suuri luku %1")).arg(m_token.text));
        }
        qint64 integer = 0;
        // A literal with a dot stays decimal even when whole, so 2.0 keeps decimal kind while 2
        // becomes an integer once IsInteger reports it fits.
        if (!m_token.text.contains(QLatin1Char('.')) && number.IsInteger(&integer)) {
          node->literal.SetInteger(integer);
        } else {
          node->literal.SetDecimal(number);
        }
        Advance();
        return node;
      }
      case TToken::tkText:
        node->literal.SetText(m_token.text);
        Advance();
        return node;
      case TToken::tkBracket: {
        const QString inner = m_token.text;
        Advance();
        if (IsPlainName(inner)) {
          node->type = TExpressionNode::ntName;
          node->name = inner;
          return node;
        }
        // Any other bracket is parsed as a nested expression one level deeper, whose own Parse
        // demands that the whole inside be consumed.
        TParser nested(inner, m_depth + 1);
        return nested.Parse();
      }
      // Parentheses add no node; the inner tree is returned as it is.
      case TToken::tkOpen: {
        Advance();
        TNodePtr inner = ParseOr();
        Expect(TToken::tkClose, QStringLiteral(")"));
        return inner;
      }
      case TToken::tkIdent:
        return ParseIdentifier();
      case TToken::tkEnd:
        // Fail does not return, so this case never reaches the default.
        Fail(RptTr("lauseke loppuu kesken"));
      default:
        break;
    }
    Fail(QString(RptTr("odottamaton \"%1\"")).arg(m_token.text));
  }

  TNodePtr ParseIdentifier() {
    auto node = std::make_unique<TExpressionNode>();
    const QString name = m_token.text;
    const QString upper = name.toUpper();
    Advance();
    // TRUE, FALSE and NULL are literals only when no "(" follows; any other word is a name looked
    // up at evaluation.
    if (m_token.type != TToken::tkOpen) {
      if (upper == QLatin1String("TRUE") || upper == QLatin1String("FALSE")) {
        node->literal.SetBoolean(upper == QLatin1String("TRUE"));
      } else if (upper == QLatin1String("NULL")) {
        node->literal.Clear();
      } else {
        node->type = TExpressionNode::ntName;
        node->name = name;
      }
      return node;
    }
    const TFunctionDef* def = nullptr;
    // The scan has no break, so a later entry with the same name would win; the table's names are
    // distinct.
    for (const auto& candidate : kFunctions) {
      if (upper == QLatin1String(candidate.name)) {
        def = &candidate;
      }
    }
    if (def == nullptr) {
      Fail(QString(RptTr("tuntematon funktio %1")).arg(name));
    }
    node->type = TExpressionNode::ntCall;
    node->function = def->function;
    Advance();
    // An immediate ")" gives a call without arguments, which then fails the count check, as no
    // function takes fewer than one.
    if (m_token.type != TToken::tkClose) {
      node->args.push_back(ParseOr());
      while (m_token.type == TToken::tkComma) {
        Advance();
        node->args.push_back(ParseOr());
      }
    }
    Expect(TToken::tkClose, QStringLiteral(")"));
    const int count = static_cast<int>(node->args.size());
    if (count < def->minArgs || count > def->maxArgs) {
      Fail(QString(RptTr("funktiolle %1 väärä määrä argumentteja")).arg(upper));
    }
    return WithHeight(std::move(node));
  }

  // Fails with the missing text when the current token is of another type, else consumes it.
  void Expect(TToken::TType type, const QString& text) {
    if (m_token.type != type) {
      Fail(QString(RptTr("puuttuu \"%1\"")).arg(text));
    }
    Advance();
  }

  const QString& m_source;
  int m_depth;
  qsizetype m_pos = 0;
  TToken m_token;
};

// Evaluation ------------------------------------------------------------------

// The value as a number; false for null (and empty text), which makes the
// whole computation null so that a missing value prints nothing.
bool ToNumber(const TReportValue& value, TDecimal& number) {
  // Booleans, dates and texts that do not read as numbers fail the evaluation instead of returning
  // false.
  switch (value.Kind()) {
    case TReportValue::rvNull:
      return false;
    case TReportValue::rvInteger:
      number = TDecimal::FromInteger(value.AsInteger());
      return true;
    case TReportValue::rvDecimal:
      number = value.AsDecimal();
      return true;
    case TReportValue::rvText:
      if (value.AsText().trimmed().isEmpty()) {
        return false;
      }
      if (TDecimal::ParseText(value.AsText(), number)) {
        return true;
      }
      EvalFail(QString(RptTr("\"%1\" ei ole luku")).arg(value.AsText()));
    case TReportValue::rvBoolean:
    case TReportValue::rvDate:
      break;
  }
  EvalFail(QString(RptTr("\"%1\" ei ole luku")).arg(value.DisplayText()));
}

bool IsNumeric(const TReportValue& value) {
  return value.Kind() == TReportValue::rvInteger || value.Kind() == TReportValue::rvDecimal;
}

// Booleans go through their integer value, numbers are true when not zero, dates when set, and
// texts when not empty, so a text of one blank is true.
bool Truth(const TReportValue& value) {
  switch (value.Kind()) {
    case TReportValue::rvNull:
      return false;
    case TReportValue::rvBoolean:
    case TReportValue::rvInteger:
      return value.AsInteger() != 0;
    case TReportValue::rvDecimal:
      return value.AsDecimal().Mantissa() != 0;
    case TReportValue::rvText:
      return !value.AsText().isEmpty();
    case TReportValue::rvDate:
      return value.AsDate().IsSet();
  }
  return false;
}

// Turns a failing status of a decimal operation into an evaluation failure; other statuses pass
// through.
void Check(TDecimal::TStatus status) {
  if (status == TDecimal::dsDivisionByZero) {
    EvalFail(RptTr("jako nollalla"));
  }
  if (status == TDecimal::dsOverflow) {
    EvalFail(RptTr("luku on liian suuri"));
  }
}

// A decimal result as an integer when it has no fraction and both operands
// were integers, so that 2 * 3 stays an integer.
TReportValue NumberResult(const TDecimal& number, bool integers) {
  // 2 * 3 gives integer 6, while 2.0 * 3 gives decimal 6, since the caller passes integers false
  // for it.
  qint64 integer = 0;
  if (integers && number.IsInteger(&integer)) {
    return TReportValue::Integer(integer);
  }
  return TReportValue::Decimal(number);
}

// The value as a number without failing: numbers, and texts that read as one.
bool NumberOf(const TReportValue& value, TDecimal& number) {
  if (IsNumeric(value)) {
    return ToNumber(value, number);
  }
  return value.Kind() == TReportValue::rvText && TDecimal::ParseText(value.AsText(), number);
}

int CompareValues(const TReportValue& a, const TReportValue& b) {
  TDecimal left;
  TDecimal right;
  // Numeric comparison needs one side numeric and both convertible: 10 against the text "9"
  // compares as numbers, while the texts "10" and "9" compare as text, with "10" first.
  if ((IsNumeric(a) || IsNumeric(b)) && NumberOf(a, left) && NumberOf(b, right)) {
    return left.Compare(right);
  }
  if (a.Kind() == TReportValue::rvDate && b.Kind() == TReportValue::rvDate) {
    return a.AsDate() < b.AsDate() ? -1 : (b.AsDate() < a.AsDate() ? 1 : 0);
  }
  if (a.Kind() == TReportValue::rvBoolean && b.Kind() == TReportValue::rvBoolean) {
    return static_cast<int>(a.AsBoolean()) - static_cast<int>(b.AsBoolean());
  }
  // Otherwise display texts compare with QString::compare, which is case-sensitive.
  return a.DisplayText().compare(b.DisplayText());
}

TReportValue Evaluate(const TExpressionNode& node, TReportValueSource& source);

TReportValue EvaluateBinary(const TExpressionNode& node, TReportValueSource& source) {
  const TOp op = node.op;
  // AND and OR use C++ short-circuiting, so the right side is neither evaluated nor able to fail
  // when the left decides the result.
  if (op == opAnd) {
    return TReportValue::Boolean(Truth(Evaluate(*node.args[0], source)) &&
                                 Truth(Evaluate(*node.args[1], source)));
  }
  if (op == opOr) {
    return TReportValue::Boolean(Truth(Evaluate(*node.args[0], source)) ||
                                 Truth(Evaluate(*node.args[1], source)));
  }
  const TReportValue left = Evaluate(*node.args[0], source);
  const TReportValue right = Evaluate(*node.args[1], source);
  switch (op) {
    case opConcat:
      return TReportValue::Text(left.DisplayText() + right.DisplayText());
    case opEqual:
    case opNotEqual: {
      bool equal = false;
      // Null equals only a value whose display text is empty, so NULL = '' is true; ordering
      // comparisons with null are always false.
      if (left.IsNull() || right.IsNull()) {
        equal = left.DisplayText().isEmpty() && right.DisplayText().isEmpty();
      } else {
        equal = CompareValues(left, right) == 0;
      }
      return TReportValue::Boolean(op == opEqual ? equal : !equal);
    }
    case opLess:
    case opGreater:
    case opLessEqual:
    case opGreaterEqual: {
      if (left.IsNull() || right.IsNull()) {
        return TReportValue::Boolean(false);
      }
      const int order = CompareValues(left, right);
      const bool result = op == opLess        ? order < 0
                          : op == opGreater   ? order > 0
                          : op == opLessEqual ? order <= 0
                                              : order >= 0;
      return TReportValue::Boolean(result);
    }
    default:
      break;
  }
  // Two texts joined by "+" concatenate; a text with a number goes on to numeric conversion, so
  // '3' + 4 gives 7.
  if (op == opAdd && left.Kind() == TReportValue::rvText && right.Kind() == TReportValue::rvText) {
    return TReportValue::Text(left.AsText() + right.AsText());
  }
  TDecimal a;
  TDecimal b;
  const bool leftSet = ToNumber(left, a);
  const bool rightSet = ToNumber(right, b);
  // A null or blank operand makes the result null, so a missing value prints nothing instead of
  // failing.
  if (!leftSet || !rightSet) {
    return TReportValue();
  }
  // A decimal-kind operand forces a decimal result even at scale 0; texts count as integers when
  // they parse with scale 0.
  const bool integers = a.Scale() == 0 && b.Scale() == 0 &&
                        left.Kind() != TReportValue::rvDecimal &&
                        right.Kind() != TReportValue::rvDecimal;
  TDecimal result;
  switch (op) {
    case opAdd:
      Check(TDecimal::Add(a, b, result));
      return NumberResult(result, integers);
    case opSubtract:
      Check(TDecimal::Subtract(a, b, result));
      return NumberResult(result, integers);
    case opMultiply:
      Check(TDecimal::Multiply(a, b, result));
      return NumberResult(result, integers);
    case opDivide:
      // Division always gives a decimal, so 6 / 3 yields decimal 2, not an integer.
      Check(TDecimal::Divide(a, b, result));
      return TReportValue::Decimal(result);
    case opDiv:
    // DIV and MOD accept whole values of any kind and use C++ integer division, which truncates
    // toward zero: -7 DIV 2 is -3 and -7 MOD 2 is -1.
    case opMod: {
      qint64 x = 0;
      qint64 y = 0;
      if (!a.IsInteger(&x) || !b.IsInteger(&y)) {
        EvalFail(RptTr("DIV ja MOD vaativat kokonaisluvut"));
      }
      if (y == 0) {
        EvalFail(RptTr("jako nollalla"));
      }
      return TReportValue::Integer(op == opDiv ? x / y : x % y);
    }
    default:
      break;
  }
  return TReportValue();
}

int IntegerArgument(const TReportValue& value, int low, int high) {
  TDecimal number;
  qint64 integer = 0;
  // Null fails here as well, since ToNumber returns false for it; the value must be whole and
  // within low..high.
  if (!ToNumber(value, number) || !number.IsInteger(&integer) || integer < low || integer > high) {
    EvalFail(QString(RptTr("odotettiin kokonaislukua %1...%2")).arg(low).arg(high));
  }
  return static_cast<int>(integer);
}

TReportValue EvaluateCall(const TExpressionNode& node, TReportValueSource& source) {
  // Arguments are evaluated only when asked for, and afresh each time, so IF evaluates just the
  // chosen branch.
  const auto arg = [&](size_t index) { return Evaluate(*node.args[index], source); };
  switch (node.function) {
    case fnIf:
      return Truth(arg(0)) ? arg(1) : arg(2);
    case fnFormat: {
      TDecimal number;
      // FORMAT(value, decimals, grouping): a null value gives null before decimals is read;
      // decimals must lie in 0..kMaxScale and grouping is optional.
      if (!ToNumber(arg(0), number)) {
        return TReportValue();
      }
      const int decimals = IntegerArgument(arg(1), 0, TDecimal::kMaxScale);
      // Grouped as the program's other printed amounts: not in a locale
      // whose number options leave digit groups out (QLocale::c()).
      const QLocale locale;
      const bool grouping = node.args.size() > 2 && Truth(arg(2)) &&
                            !locale.numberOptions().testFlag(QLocale::OmitGroupSeparator);
      return TReportValue::Text(
          number.ToFixed(decimals, locale.decimalPoint().front(),
                         grouping ? locale.groupSeparator().front() : QChar()));
    }
    case fnFormatDate: {
      const TReportValue value = arg(0);
      TDateTime date;
      if (value.Kind() == TReportValue::rvDate) {
        date = value.AsDate();
      } else if (value.Kind() == TReportValue::rvText && !value.AsText().isEmpty()) {
        const QDate parsed = QLocale().toDate(value.AsText(), QLocale::ShortFormat);
        date = parsed.isValid() ? TDateTime::FromQDate(parsed) : DbToDate(value.AsText());
        if (!date.IsSet()) {
          EvalFail(QString(RptTr("\"%1\" ei ole päivämäärä")).arg(value.AsText()));
        }
      } else if (value.IsNull() || value.Kind() == TReportValue::rvText) {
        return TReportValue();
      } else {
        EvalFail(QString(RptTr("\"%1\" ei ole päivämäärä")).arg(value.DisplayText()));
      }
      // A date value that is not set gives an empty text rather than null.
      if (!date.IsSet()) {
        return TReportValue::Text(QString());
      }
      // The second argument's display text serves as the QLocale date-time pattern.
      return TReportValue::Text(QLocale().toString(date.ToQDateTime(), arg(1).DisplayText()));
    }
    case fnRound: {
      TDecimal number;
      if (!ToNumber(arg(0), number)) {
        return TReportValue();
      }
      const int decimals =
          node.args.size() > 1 ? IntegerArgument(arg(1), 0, TDecimal::kMaxScale) : 0;
      // With no second argument, or 0, a whole result becomes an integer: ROUND(7.25) gives
      // integer 7, while ROUND(7.25, 1) stays decimal.
      return NumberResult(number.Rounded(decimals), decimals == 0);
    }
    case fnAbs: {
      const TReportValue value = arg(0);
      TDecimal number;
      if (!ToNumber(value, number)) {
        return TReportValue();
      }
      // The scale is kept, so ABS(-2.50) gives 2.50; only an integer-kind input yields an integer.
      const TDecimal absolute(number.Mantissa() < 0 ? -number.Mantissa() : number.Mantissa(),
                              number.Scale());
      return NumberResult(absolute, value.Kind() == TReportValue::rvInteger);
    }
    case fnUpper:
      return TReportValue::Text(arg(0).DisplayText().toUpper());
    case fnLower:
      return TReportValue::Text(arg(0).DisplayText().toLower());
    case fnTrim:
      return TReportValue::Text(arg(0).DisplayText().trimmed());
    case fnLen:
      // Counts the UTF-16 code units of the display text.
      return TReportValue::Integer(arg(0).DisplayText().size());
    case fnIsEmpty:
      // Null and all-blank texts both count as empty.
      return TReportValue::Boolean(arg(0).DisplayText().trimmed().isEmpty());
    case fnStr:
      return TReportValue::Text(arg(0).DisplayText());
  }
  return TReportValue();
}

TReportValue Evaluate(const TExpressionNode& node, TReportValueSource& source) {
  switch (node.type) {
    case TExpressionNode::ntLiteral:
      return node.literal;
    case TExpressionNode::ntName:
      // Names in expressions are looked up with false as the second argument, template names with
      // true.
      return source.Lookup(node.name, false);
    case TExpressionNode::ntUnary: {
      const TReportValue operand = Evaluate(*node.args[0], source);
      if (node.op == opNot) {
        return TReportValue::Boolean(!Truth(operand));
      }
      TDecimal number;
      // A leading minus on null gives null; the result is decimal only for decimal input.
      if (!ToNumber(operand, number)) {
        return TReportValue();
      }
      return NumberResult(TDecimal(-number.Mantissa(), number.Scale()),
                          operand.Kind() != TReportValue::rvDecimal);
    }
    case TExpressionNode::ntBinary:
      return EvaluateBinary(node, source);
    case TExpressionNode::ntCall:
      return EvaluateCall(node, source);
  }
  return TReportValue();
}

}  // namespace

TReportValueSource::~TReportValueSource() = default;

TReportExpression::TReportExpression() = default;
TReportExpression::~TReportExpression() = default;

// Returns nullptr with error set when parsing fails; tooDeep, when given, tells whether the
// nesting limit was the cause.
std::shared_ptr<const TReportExpression> TReportExpression::Compile(const QString& source,
                                                                    QString& error, bool* tooDeep) {
  try {
    TParser parser(source);
    std::shared_ptr<TReportExpression> expression(new TReportExpression());
    expression->m_root = parser.Parse();
    return expression;
  } catch (const TEvalFailure& failure) {
    error = failure.reason;
    if (tooDeep != nullptr) {
      *tooDeep = failure.tooDeep;
    }
    return nullptr;
  }
}

// On failure result is cleared and error holds the reason; the compiled tree is untouched, so the
// expression can be evaluated again.
bool TReportExpression::Evaluate(TReportValueSource& source, TReportValue& result,
                                 QString& error) const {
  try {
    result = ::Evaluate(*m_root, source);
    return true;
  } catch (const TEvalFailure& failure) {
    error = failure.reason;
    result.Clear();
    return false;
  }
}

// Wraps the reason in "[#" and "]" after a translated error label, shown inline in the printed
// text.
QString ExpressionErrorMarker(const QString& reason) {
  return QStringLiteral("[#") + RptTr("VIRHE") + QStringLiteral(": ") + reason + QLatin1Char(']');
}

// TReportTextTemplate --------------------------------------------------------

TReportTextTemplate::TReportTextTemplate(const QString& content) {
  // Builds segments in one pass: literal text gathers until a bracket, where flush stores it; a
  // backslash before "[", "]" or "\" yields that character, and before anything else it is kept.
  QString literal;
  const auto flush = [&] {
    if (!literal.isEmpty()) {
      m_segments.push_back({TSegment::stLiteral, literal, nullptr});
      literal.clear();
    }
  };
  qsizetype i = 0;
  while (i < content.size()) {
    const QChar c = content.at(i);
    if (c == QLatin1Char('\\') && i + 1 < content.size() &&
        (content.at(i + 1) == QLatin1Char('[') || content.at(i + 1) == QLatin1Char(']') ||
         content.at(i + 1) == QLatin1Char('\\'))) {
      literal += content.at(i + 1);
      i += 2;
      continue;
    }
    if (c != QLatin1Char('[')) {
      literal += c;
      ++i;
      continue;
    }
    flush();
    // Any bracket, erroneous or not, marks the template as not plain.
    m_plain = false;
    qsizetype close = MatchingBracket(content, i);
    if (close < 0) {
      // An unclosed quote: the bracket ends at the next "]" and the
      // expression reports the quote.
      close = MatchingBracket(content, i, false);
    }
    // With no "]" at all, an error segment ends the template, and the content after the "[" is not
    // kept.
    if (close < 0) {
      m_segments.push_back({TSegment::stError, RptTr("hakasulje jää auki"), nullptr});
      break;
    }
    const QString inner = content.mid(i + 1, close - i - 1).trimmed();
    i = close + 1;
    // Plain names skip compilation and are resolved at evaluation through the source.
    if (IsPlainName(inner)) {
      m_segments.push_back({TSegment::stName, inner, nullptr});
      continue;
    }
    QString error;
    bool tooDeep = false;
    auto expression = TReportExpression::Compile(inner, error, &tooDeep);
    if (expression == nullptr) {
      m_segments.push_back({TSegment::stError, error, nullptr});
      // Only the first too-deep bracket is remembered, shortened to its first 40 characters.
      if (tooDeep && m_nestingError.isEmpty()) {
        m_nestingError = QLatin1Char('[') + inner.left(40) + QStringLiteral("...]: ") + error;
      }
    } else {
      m_segments.push_back({TSegment::stExpression, inner, expression});
    }
  }
  flush();
}

// Names in template order with duplicates kept; names inside expression brackets are not listed.
QStringList TReportTextTemplate::Names() const {
  QStringList names;
  for (const auto& segment : m_segments) {
    if (segment.type == TSegment::stName) {
      names.append(segment.text);
    }
  }
  return names;
}

QString TReportTextTemplate::Evaluate(TReportValueSource& source, const TOptions& options,
                                      QStringList* errors) const {
  // A template that is a single literal returns it without touching the source.
  if (m_segments.size() == 1 && m_segments.front().type == TSegment::stLiteral) {
    return m_segments.front().text;
  }
  QString result;
  for (const auto& segment : m_segments) {
    switch (segment.type) {
      case TSegment::stLiteral:
        result += segment.text;
        break;
      case TSegment::stName: {
        const TReportValue value = source.Lookup(segment.text, true);
        // With markMissing a null name prints as its bracket, so an unresolved field stays
        // visible; otherwise its display text is printed.
        if (value.IsNull() && options.markMissing) {
          result += QLatin1Char('[') + segment.text + QLatin1Char(']');
        } else {
          result += value.DisplayText();
        }
        break;
      }
      case TSegment::stExpression: {
        TReportValue value;
        QString error;
        if (segment.expression->Evaluate(source, value, error)) {
          result += value.DisplayText();
        } else {
          // A failure does not stop the template: the marker takes the value's place, and the
          // error is also listed with its bracket.
          result += ExpressionErrorMarker(error);
          if (errors != nullptr) {
            errors->append(QStringLiteral("[") + segment.text + QStringLiteral("]: ") + error);
          }
        }
        break;
      }
      case TSegment::stError:
        // Compile errors are reported again at each evaluation, listed without the bracket text.
        result += ExpressionErrorMarker(segment.text);
        if (errors != nullptr) {
          errors->append(segment.text);
        }
        break;
    }
  }
  return result;
}
